// A private X server for tests that show real windows: Xvfb on a display number it picks itself.
#include "private_xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

// Finds Xvfb on the PATH, forks it and waits for the display number it writes into a pipe. That
// number becomes DISPLAY in this process's environment, so windows must be opened after the call.
// A failure comes back as text and leaves the environment and the caller's pid untouched.
std::string FindOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

std::string StartPrivateXvfb(int width, int height, pid_t* server) {
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) return "Xvfb is not installed (Debian package xvfb)";
    int numberPipe[2];
    if (pipe(numberPipe) != 0) return "no pipe for Xvfb's display number";
    const pid_t pid = fork();
    if (pid == 0) {
        // Survives the exec, and fires when the thread that forked ends, so that thread must
        // outlast the server's use.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(numberPipe[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        // The pipe's write end stays open across the exec, so Xvfb can be given its number.
        const std::string fd = std::to_string(numberPipe[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-br",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // With this copy open, the read below would never see the pipe end if Xvfb died.
    close(numberPipe[1]);
    std::string number;
    char digit;
    while (read(numberPipe[0], &digit, 1) == 1 && digit != '\n') number.push_back(digit);
    close(numberPipe[0]);
    if (number.empty()) return "Xvfb did not start";
    // "99\n" from the pipe gives ":99".
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (server != nullptr) *server = pid;
    return {};
}
