// The SDL backend's audio device through a private PulseAudio server: a cue cut by the next ends without a click,
// the device's rest leaves the main thread free, a cue that comes while it closes is heard whole, and sound comes
// back soon after the server restarts; and its tries at a device keep quiet only the audio libraries' lines.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backend.h"
#include "cue_recording.h"
#include "private_sound_server.h"
#include "private_xvfb.h"
#include "sdl/sdl_sound.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;

// A struck note that fades to nothing, as the game's cues do, loud enough that a cut in it would be heard.
Mono Note() {
    Mono note{{}, kRate};
    const int frames = kRate / 5;
    for (int index = 0; index < frames; ++index) {
        const double fade = 1.0 - static_cast<double>(index) / frames;
        note.samples.push_back(
            static_cast<std::int16_t>(16000 * fade * std::sin(2 * 3.14159265358979 * 660 * index / kRate)));
    }
    return note;
}

// What the audio device went through, in order, with what the test itself did between.
struct Journal {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> entries;
    bool holdCloses = false;  // a close waits, once begun, until the test lets it go on
    bool closeLetGo = false;
};
Journal journal;

void Log(const std::string& entry) {
    const std::lock_guard<std::mutex> held(journal.lock);
    journal.entries.push_back(entry);
    journal.changed.notify_all();
}

void Watch(SdlAudioEvent event) {
    const char* const names[] = {"opened", "missing", "closing", "closed"};
    Log(names[event]);
    if (event != AUDIO_EVENT_CLOSING) return;
    // Holds the close as a slow sound server would, so that a cue surely comes while it is under way. On the main
    // thread this would hold the test itself: it gives up after a while, and the order of events shows it.
    std::unique_lock<std::mutex> held(journal.lock);
    if (journal.holdCloses) journal.changed.wait_for(held, std::chrono::seconds(2), [] { return journal.closeLetGo; });
}

std::size_t Count(const std::string& entry) {
    const std::lock_guard<std::mutex> held(journal.lock);
    std::size_t count = 0;
    for (const std::string& each : journal.entries) count += each == entry;
    return count;
}

// Runs the backend as the program's message loop does, the device's rest included, for this long.
void Loop(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        BackendEvent event;
        while (BackendPollEvent(&event)) {}
        SdlAudioRestIfDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Loops until the entry has been noted count times, for at most this long.
bool LoopUntil(const std::string& entry, std::size_t count, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Count(entry) < count) {
        if (Clock::now() >= end) return false;
        Loop(0.01);
    }
    return true;
}

// Every sound the sink played since Record, heard against the note.
std::vector<HeardSound> Heard(PrivateSoundServer& sound) {
    sound.StopRecording();
    std::ifstream file(sound.Recording(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> interleaved(bytes.size() / 2);
    std::memcpy(interleaved.data(), bytes.data(), interleaved.size() * 2);
    return HearSounds(FirstChannel(interleaved, 2, kRate), {{"note", Note()}});
}

std::string Described(const std::vector<HeardSound>& heard) {
    std::string text;
    for (const HeardSound& sound : heard) {
        char line[200];
        std::snprintf(line, sizeof line, "  %.3f s: %s, %.1f %% heard, correlation %.4f, end step %d %s\n", sound.at,
                      sound.cue.c_str(), 100 * sound.heardShare, sound.correlation, sound.endJump,
                      FaultOf(sound).c_str());
        text += line;
    }
    return text.empty() ? "  nothing\n" : text;
}

class SdlAudioOnPulse : public testing::Test {
protected:
    static void SetUpTestSuite() {
        skipReason = StartPrivateXvfb(320, 240);
        if (!skipReason.empty()) return;
        char pattern[] = "/tmp/gravola-audio.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        sound.folder = pattern;
        ASSERT_TRUE(sound.Start()) << "no private PulseAudio server in " << sound.folder;
        setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        setenv("PULSE_SERVER", sound.address.c_str(), 1);
        ASSERT_TRUE(BackendStart());  // the backend's clock, which the device's rest goes by
        SdlAudioWatch(Watch);
        SdlAudioMayOpen();
        const Mono note = Note();
        noteSound = BackendLoadSound(note.samples.data(), note.samples.size(), kRate, 1);
        ASSERT_GE(noteSound, 0);
    }
    static void TearDownTestSuite() {
        sound.Stop();
        std::error_code ignored;
        if (!sound.folder.empty()) fs::remove_all(sound.folder, ignored);
    }
    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
    }

    static std::string skipReason;
    static PrivateSoundServer sound;
    static int noteSound;
};
std::string SdlAudioOnPulse::skipReason;
PrivateSoundServer SdlAudioOnPulse::sound;
int SdlAudioOnPulse::noteSound = -1;

// Points stderr at a file of its own for as long as it lives.
struct CapturedStderr {
    std::string path = testing::TempDir() + "gravola-audio-stderr.txt";
    int saved = -1;
    CapturedStderr() {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    std::string Text() const {
        std::fflush(stderr);
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    ~CapturedStderr() {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
};

// Waits for the journal to note the entry count times, for at most this long, without running the message loop.
bool NotedWithin(const std::string& entry, std::size_t count, double seconds) {
    std::unique_lock<std::mutex> held(journal.lock);
    return journal.changed.wait_for(held, std::chrono::duration<double>(seconds), [&] {
        std::size_t noted = 0;
        for (const std::string& each : journal.entries) noted += each == entry;
        return noted >= count;
    });
}

// The device is tried on the worker while the program goes on writing to stderr: ALSA's page of errors for a
// device it cannot find stays unseen, and a line the program writes while the worker waits on a sound server
// reaches stderr. The server is a socket that takes the connection and never answers until the test lets go.
TEST(SdlAudioTries, KeepQuietOnlyTheAudioLibrariesLines) {
    const std::string skipReason = StartPrivateXvfb(320, 240);
    if (!skipReason.empty()) GTEST_SKIP() << skipReason;
    ASSERT_TRUE(BackendStart());  // the backend's clock, which the retry after a missing device goes by
    SdlAudioWatch(Watch);
    SdlAudioMayOpen();
    const Mono note = Note();
    const int noteSound = BackendLoadSound(note.samples.data(), note.samples.size(), kRate, 1);
    ASSERT_GE(noteSound, 0);
    CapturedStderr captured;

    // ALSA with a configuration that names no device: it reports why on stderr, through its own error handler.
    const std::string emptyConfig = testing::TempDir() + "gravola-empty-alsa.conf";
    std::ofstream(emptyConfig).close();
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CONFIG_PATH", emptyConfig.c_str(), 1);
    ASSERT_TRUE(BackendPlayLoadedSound(noteSound));
    ASSERT_TRUE(NotedWithin("missing", 1, 10)) << "ALSA found a device in an empty configuration";
    EXPECT_EQ(captured.Text().find("ALSA lib"), std::string::npos) << "stderr: " << captured.Text();

    const std::string socketPath = testing::TempDir() + "gravola-stalled-pulse";
    unlink(socketPath.c_str());
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    setenv("PULSE_SERVER", ("unix:" + socketPath).c_str(), 1);
    // The next try comes at a sound once the last has been missing for a while; the connection waiting to be
    // taken shows the worker inside it.
    pollfd waiting{listener, POLLIN, 0};
    for (const auto end = Clock::now() + std::chrono::seconds(10); poll(&waiting, 1, 0) == 0;) {
        ASSERT_LT(Clock::now(), end) << "no try at a device reached the sound server";
        BackendPlayLoadedSound(noteSound);
        poll(&waiting, 1, 20);
    }
    std::fprintf(stderr, "gravola: a line of the program's own\n");
    close(accept(listener, nullptr, nullptr));
    close(listener);
    ASSERT_TRUE(NotedWithin("missing", 2, 10)) << "the try at the stalled sound server did not end";
    EXPECT_NE(captured.Text().find("gravola: a line of the program's own\n"), std::string::npos)
        << "stderr: " << captured.Text();
    unlink(socketPath.c_str());
}

TEST_F(SdlAudioOnPulse, EndsACueCutByTheNextWithoutAClick) {
    ASSERT_TRUE(sound.Record());
    ASSERT_TRUE(BackendPlayLoadedSound(noteSound));
    Loop(0.5);  // the device opened, and the note played out
    // Each cut comes at another point of the note's wave, loud: stopped dead, most would step by thousands.
    constexpr int kCuts = 5;
    for (int cut = 0; cut < kCuts; ++cut) {
        ASSERT_TRUE(BackendPlayLoadedSound(noteSound));
        Loop(0.05 + 0.007 * cut);
    }
    ASSERT_TRUE(BackendPlayLoadedSound(noteSound));
    Loop(0.6);
    const std::vector<HeardSound> heard = Heard(sound);
    ASSERT_EQ(heard.size(), kCuts + 2u) << "expected the note, then cut " << kCuts << " times, heard:\n"
                                        << Described(heard);
    for (std::size_t index = 0; index < heard.size(); ++index) {
        EXPECT_EQ(heard[index].cutByNext, index >= 1 && index <= kCuts) << "sound " << index;
        EXPECT_EQ(FaultOf(heard[index]), "") << "sound " << index << " of\n" << Described(heard);
    }
}

TEST_F(SdlAudioOnPulse, RestsWithoutWaitingForTheCloseAndPlaysWholeACueThatComesWhileItCloses) {
    ASSERT_TRUE(sound.Record());
    const std::size_t opens = Count("opened");
    ASSERT_TRUE(BackendPlayLoadedSound(noteSound));
    ASSERT_TRUE(LoopUntil("opened", opens + 1, 5)) << "the device did not open for the first cue";
    Loop(0.5);  // the note played out

    {
        const std::lock_guard<std::mutex> held(journal.lock);
        journal.holdCloses = true;
        journal.closeLetGo = false;
    }
    // The call in the message loop that lets the device rest, once its rest is due.
    const std::size_t closes = Count("closed");
    double restMilliseconds = 0;
    for (const Clock::time_point end = Clock::now() + std::chrono::seconds(5); Count("closing") < closes + 1;) {
        ASSERT_LT(Clock::now(), end) << "the device never rested";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const Clock::time_point before = Clock::now();
        SdlAudioRestIfDue();
        restMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
    }
    Log("rest returned");
    // A cue while the close is under way, then the close let go on.
    ASSERT_TRUE(BackendPlayLoadedSound(noteSound));
    {
        const std::lock_guard<std::mutex> held(journal.lock);
        journal.closeLetGo = true;
        journal.holdCloses = false;
        journal.changed.notify_all();
    }
    ASSERT_TRUE(LoopUntil("opened", opens + 2, 5)) << "the device did not open again for the cue during the close";
    Loop(0.6);

    std::vector<std::string> order;
    {
        const std::lock_guard<std::mutex> held(journal.lock);
        for (const std::string& entry : journal.entries)
            if (entry == "rest returned" || entry == "closed") order.push_back(entry);
    }
    EXPECT_EQ(std::vector<std::string>(order.end() - 2, order.end()),
              (std::vector<std::string>{"rest returned", "closed"}))
        << "the call that lets the device rest waited for its close (" << restMilliseconds << " ms)";
    const std::vector<HeardSound> heard = Heard(sound);
    ASSERT_EQ(heard.size(), 2u) << "expected the note twice, heard:\n" << Described(heard);
    for (const HeardSound& note : heard) EXPECT_EQ(FaultOf(note), "") << Described(heard);
}

TEST_F(SdlAudioOnPulse, PlaysWholeACueASecondAfterTheSoundServerCameBack) {
    ASSERT_TRUE(BackendPlayLoadedSound(noteSound));
    for (const auto end = Clock::now() + std::chrono::seconds(5); SdlAudioRestDeadline() == kBackendForever;) {
        ASSERT_LT(Clock::now(), end) << "the device did not open";
        Loop(0.01);
    }
    Loop(0.3);

    // The server goes away with the device open, and a cue comes while it is gone, which finds no device; then the
    // server comes back at the same address. The program's loop runs on all the while.
    sound.Stop();
    const std::size_t missing = Count("missing");
    ASSERT_TRUE(BackendPlayLoadedSound(noteSound) || Count("missing") > missing);
    ASSERT_TRUE(LoopUntil("missing", missing + 1, 5)) << "the device was still taken for open without its server";
    ASSERT_TRUE(sound.Start()) << "the sound server did not start again";
    ASSERT_TRUE(sound.Record());
    Loop(1);
    ASSERT_TRUE(BackendPlayLoadedSound(noteSound));
    Loop(0.8);
    const std::vector<HeardSound> heard = Heard(sound);
    ASSERT_EQ(heard.size(), 1u) << "expected the note played a second after the server came back, heard:\n"
                                << Described(heard);
    EXPECT_EQ(FaultOf(heard[0]), "") << Described(heard);
}

}  // namespace
