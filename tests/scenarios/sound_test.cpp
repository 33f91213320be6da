// Sound as a player hears it: the native program played through a private sound server, its output recorded and
// each cue heard whole, and no audio thread left waking once nothing plays.
#include "gravola_fixture.h"
#include "private_sound_server.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// The program's threads by name, with how often each was switched to since it began.
std::map<std::string, long> ThreadSwitches(pid_t pid) {
    std::map<std::string, long> switches;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        std::ifstream status(task.path() / "status");
        long count = 0;
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos) count += std::atol(line.c_str() + line.find(':') + 1);
        switches[name + " " + task.path().filename().string()] = count;
    }
    return switches;
}

bool HasAudioThread(pid_t pid) {
    for (const auto& [name, count] : ThreadSwitches(pid))
        if (name.rfind("SDLAudio", 0) == 0) return true;
    return false;
}

std::string RunChecker(const std::string& recording) {
    const std::string sounds = std::getenv("GRAVOLA_SOUNDS");
    std::string command = std::string(std::getenv("GRAVOLA_CUE_CHECK")) + " " + recording + " 44100 2";
    for (const char* cue : {"aha.wav", "dn.wav", "down.wav", "end.wav"}) command += " " + sounds + "/" + cue;
    command += " --expect aha.wav=1 dn.wav=2 2>&1; echo \"exit $?\"";
    std::string output;
    if (FILE* checker = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, checker)) > 0;) output.append(buffer, got);
        pclose(checker);
    }
    return output;
}

class SoundTest : public GravolaTest {};

TEST_F(SoundTest, EveryCueIsHeardWholeAndTheDeviceRestsWhenNothingPlays) {
    if (UnderWine()) GTEST_SKIP() << "the recording of a sound server is the native program's test";
    PrivateSoundServer sound;
    ASSERT_TRUE(sound.Start() && sound.Record()) << "no private PulseAudio server with a recorder in " << sound.folder;
    soundServer = sound.address;
    Start("win98");
    WaitForMainWindow();
    FocusOn(kMainTitle);

    // The start cue plays, then the device closes, and with it SDL's audio thread. The device opens once the first
    // picture is up, which a busy machine may let the window show before: the opening is waited for first.
    ASSERT_TRUE(WaitUntil([&] { return HasAudioThread(program.pid); }, 10))
        << "the audio device never opened for the start cue";
    EXPECT_TRUE(WaitUntil([&] { return !HasAudioThread(program.pid); }, 10))
        << "the audio device was still open 10 s after the start cue";
    // The sound server tells the program's client library that the stream went; once that is taken, all rests.
    Settle(0.5);
    const std::map<std::string, long> before = ThreadSwitches(program.pid);
    Settle(2);
    for (const auto& [thread, count] : ThreadSwitches(program.pid)) {
        // The main thread wakes for the game's tick; no other may wake while nothing plays.
        if (thread.rfind("gravola ", 0) == 0 || !before.count(thread)) continue;
        EXPECT_LE(count - before.at(thread), 2) << "the thread " << thread << " woke idle";
    }

    // Pieces dropped with Down held lock one after another, each with its cue, the device opening again for them.
    TapWithModifier("Alt_L", "g");
    TapKey("n");
    // Most often short of filling the well; should the game end meanwhile, its cue (1.3 s) is heard to its end.
    PressKey("Down");
    Settle(3);
    ReleaseKey("Down");
    // The device rests a second after the last it was given has played: with SDL's audio thread gone, every cue
    // the drop made has reached the server.
    EXPECT_TRUE(WaitUntil([&] { return !HasAudioThread(program.pid); }, 10))
        << "the audio device was still open 10 s after the drop";
    sound.StopRecording();
    const std::string verdict = RunChecker(sound.Recording());
    EXPECT_NE(verdict.find("exit 0"), std::string::npos) << "what was heard:\n" << verdict;
}

}  // namespace
