// The sound tests' private PulseAudio server and its recorder, started, restarted and stopped.
#include "private_sound_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs a PulseAudio daemon through a shell script and records its sink with parec, polling in 20
// ms steps for changes in either. Start reads two lines from the script, the address and then the
// daemon's pid; Record and Stop reach the server through that address. Both pids are -1 before a
// start and after a stop, so Stop may be called twice or without a Start.
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// True when a command of the shell's succeeds with output.
bool Answers(const std::string& command) {
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) return false;
    char line[256];
    const bool answered = std::fgets(line, sizeof line, output) != nullptr;
    pclose(output);
    return answered;
}

}  // namespace

bool PrivateSoundServer::Start() {
    // A later Start keeps the folder, so the script gets the same path again.
    if (folder.empty()) {
        char pattern[] = "/tmp/gravola-sound.XXXXXX";
        if (mkdtemp(pattern) == nullptr) return false;
        folder = pattern;
    }
    const char* script = std::getenv("GRAVOLA_PRIVATE_PULSE");
    if (script == nullptr) return false;
    FILE* started = popen(("bash " + std::string(script) + " " + folder).c_str(), "r");
    if (started == nullptr) return false;
    char line[512] = "";
    address.clear();
    if (std::fgets(line, sizeof line, started)) address = std::string(line, std::strcspn(line, "\n"));
    if (std::fgets(line, sizeof line, started)) server = std::atoi(line);
    return pclose(started) == 0 && !address.empty() && server > 0;
}

void PrivateSoundServer::Stop() {
    StopRecording();
    // A pid of -1 would make kill signal every process this one may signal.
    if (server <= 0) return;
    kill(server, SIGTERM);
    // The daemon was started apart from this process, by setsid: it is gone once its socket answers no more.
    const std::string ask = "PULSE_SERVER=" + address + " pactl info >/dev/null 2>&1";
    // At most 200 pauses of 20 ms, four seconds, plus the time the pactl calls take.
    for (int tries = 0; tries < 200 && std::system(ask.c_str()) == 0; ++tries) Pause();
    while (kill(server, 0) == 0) Pause();
    server = -1;
}

bool PrivateSoundServer::Record() {
    std::error_code error;
    fs::remove(Recording(), error);
    recorder = fork();
    if (recorder == 0) {
        const std::string log = folder + "/parec.log", file = Recording();
        if (std::freopen(log.c_str(), "w", stdout) == nullptr || std::freopen(log.c_str(), "a", stderr) == nullptr)
            _exit(126);
        setenv("PULSE_SERVER", address.c_str(), 1);
        execlp("parec", "parec", "--device=gravola_sink.monitor", "--format=s16le", "--rate=44100", "--channels=2",
               "--latency-msec=100", "--file-format=raw", file.c_str(), static_cast<char*>(nullptr));
        // Reached only when parec could not be run; _exit skips the exit handlers and buffered
        // output copied from the test process.
        _exit(127);
    }
    if (recorder < 0) return false;
    const std::string streams = "PULSE_SERVER=" + address + " pactl list short source-outputs 2>/dev/null";
    // pactl prints a line for each recording stream and nothing without one, so output means the
    // recorder has connected.
    for (int tries = 0; tries < 200 && !Answers(streams); ++tries) Pause();
    for (int tries = 0; tries < 250; ++tries) {
        if (fs::file_size(Recording(), error) > 0) return true;
        Pause();
    }
    return false;
}

void PrivateSoundServer::StopRecording() {
    if (recorder <= 0) return;
    kill(recorder, SIGINT);
    // Once this returns parec has ended and writes no more to the recording.
    waitpid(recorder, nullptr, 0);
    recorder = -1;
}

PrivateSoundServer::~PrivateSoundServer() {
    // Both processes must end before the folder they write into goes.
    Stop();
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(folder, ignored);
}
