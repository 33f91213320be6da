// Floods the native gravola on a private Xvfb with XTest input and measures how soon it answers a player after.
//
//   gravola_flood --native PROGRAM [--sounds DIR] [--keys N[,N...]] [--key KEYSYM] [--clicks N[,N...]]
//                 [--focus N[,N...]]   (defaults: 30000,100000 keys of Left, no clicks, no focus changes)
//
// For each count the program starts afresh, shows its window and takes the flood as fast as the X server hands it
// out: N presses and releases of the key, N clicks of the left button on the well, or N changes of the keyboard's
// window between the game's and another program's, ending on the game's. It is then asked for a new game (Alt+G, N)
// until a piece shows in the well: the time from the flood's end to that piece is its answer. Memory is the
// process's peak resident size (VmHWM) before the flood and after the answer.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "player.h"
#include "private_xvfb.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class FloodKind { keys, clicks, focus };

struct Flood {
    FloodKind kind;
    int count;
};

struct Options {
    std::string native;
    std::string key = "Left";
    std::vector<Flood> floods;
};

struct Figures {
    double floodSeconds = 0;    // sending the flood, until the X server had taken it all
    double answerSeconds = -1;  // from then until the new game's piece showed; -1 when it never did
    long hwmBeforeKilobytes = 0;
    long hwmAfterKilobytes = 0;
    std::string failure;
};

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

long PeakResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Sends the flood on a connection of its own, then waits until the server has done it all: presses and releases of
// the key, clicks at the point, or the keyboard moved between the two windows, the game's last.
double SendFlood(const Flood& flood, const std::string& keysym, Point clickAt, unsigned long game,
                 unsigned long other) {
    Display* flooder = XOpenDisplay(nullptr);
    if (!flooder) return -1;
    const KeyCode code = XKeysymToKeycode(flooder, XStringToKeysym(keysym.c_str()));
    if (flood.kind == FloodKind::clicks) {
        XTestFakeMotionEvent(flooder, -1, clickAt.x, clickAt.y, CurrentTime);
        XSync(flooder, False);
    }
    const Clock::time_point start = Clock::now();
    for (int each = 0; each < flood.count; ++each) {
        if (flood.kind == FloodKind::keys) {
            XTestFakeKeyEvent(flooder, code, True, CurrentTime);
            XTestFakeKeyEvent(flooder, code, False, CurrentTime);
        } else if (flood.kind == FloodKind::clicks) {
            XTestFakeButtonEvent(flooder, 1, True, CurrentTime);
            XTestFakeButtonEvent(flooder, 1, False, CurrentTime);
        } else {
            const bool toGame = (flood.count - 1 - each) % 2 == 0;
            XSetInputFocus(flooder, toGame ? game : other, RevertToPointerRoot, CurrentTime);
        }
        if (each % 1000 == 999) XFlush(flooder);
    }
    XSync(flooder, False);
    const double seconds = SecondsSince(start);
    XCloseDisplay(flooder);
    return seconds;
}

const char* FloodName(FloodKind kind) {
    return kind == FloodKind::keys ? "keys" : kind == FloodKind::clicks ? "clicks" : "focus changes";
}

Figures MeasureFlood(const Options& options, const Flood& flood) {
    Figures figures;
    Program program = StartNativeProgram(options.native, "");
    std::optional<Point> origin;
    WaitUntil([&] { return (origin = FindWellOrigin(TakeScreenshot())).has_value(); }, 30);
    const std::optional<unsigned long> window = FindWindowByTitle(kMainTitle);
    if (!origin || !window) {
        figures.failure = "no game window with its well appeared";
        StopProgram(program);
        return figures;
    }
    const unsigned long other = flood.kind == FloodKind::focus ? MapOtherProgramsWindow() : 0;
    if (flood.kind == FloodKind::focus && other == 0) {
        figures.failure = "no other program's window appeared";
        StopProgram(program);
        return figures;
    }
    FocusWindow(*window);
    Settle(1);
    figures.hwmBeforeKilobytes = PeakResidentKilobytes(program.pid);
    // The clicks land in the middle of the well, where they do nothing.
    const Point wellMiddle = {origin->x + 75, origin->y + 150};
    figures.floodSeconds = SendFlood(flood, options.key, wellMiddle, *window, other);
    const Clock::time_point floodEnd = Clock::now();
    // A request lost to a full queue is asked again, as a player would, after the menu is closed: the time is known
    // to a tenth of a second.
    while (figures.answerSeconds < 0 && SecondsSince(floodEnd) < 900 && !HasExited(program)) {
        TapKey("Escape");
        TapKey("Escape");
        TapWithModifier("Alt_L", "g");
        TapKey("n");
        const Clock::time_point asked = Clock::now();
        while (SecondsSince(asked) < 0.1) {
            if (FilledCellCount(TakeScreenshot(), *origin) == 4) {
                figures.answerSeconds = SecondsSince(floodEnd);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (figures.answerSeconds < 0) figures.failure = HasExited(program) ? "the program ended" : "no answer in 900 s";
    figures.hwmAfterKilobytes = PeakResidentKilobytes(program.pid);
    StopProgram(program);
    if (other != 0) DestroyOtherProgramsWindow(other);
    return figures;
}

double Megabytes(long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; }

bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--native") {
            options->native = std::filesystem::absolute(value);  // the program starts in a folder of its own
        } else if (name == "--sounds") {
            setenv("GRAVOLA_SOUNDS", value.c_str(), 1);
        } else if (name == "--key") {
            options->key = value;
        } else if (name == "--keys" || name == "--clicks" || name == "--focus") {
            const FloodKind kind = name == "--keys"     ? FloodKind::keys
                                   : name == "--clicks" ? FloodKind::clicks
                                                        : FloodKind::focus;
            std::stringstream list(value);
            for (std::string count; std::getline(list, count, ',');)
                if (std::atoi(count.c_str()) > 0) options->floods.push_back({kind, std::atoi(count.c_str())});
        } else {
            return false;
        }
    }
    if (options->floods.empty()) options->floods = {{FloodKind::keys, 30000}, {FloodKind::keys, 100000}};
    return !options->native.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: %s --native PROGRAM [--sounds DIR] [--keys N[,N...]] [--key KEYSYM] [--clicks N[,N...]] "
                     "[--focus N[,N...]]\n",
                     argv[0]);
        return 2;
    }
    if (const std::string why = StartPrivateXvfb(800, 600); !why.empty() || !ConnectToDisplay()) {
        std::fprintf(stderr, "gravola_flood: no X server: %s\n", why.empty() ? "cannot connect" : why.c_str());
        return 2;
    }
    std::printf("| %-21s | %-12s | %-16s | %-16s | %-16s | %-10s |\n", "flood", "flood, s", "answer after, s",
                "peak before, MB", "peak after, MB", "growth, MB");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(23, '-').c_str(), std::string(14, '-').c_str(),
                std::string(18, '-').c_str(), std::string(18, '-').c_str(), std::string(18, '-').c_str(),
                std::string(12, '-').c_str());
    bool allAnswered = true;
    for (const Flood& flood : options.floods) {
        const Figures figures = MeasureFlood(options, flood);
        std::printf("| %7d %-13s | %12.2f | %16.2f | %16.1f | %16.1f | %10.1f |%s%s\n", flood.count,
                    FloodName(flood.kind), figures.floodSeconds, figures.answerSeconds,
                    Megabytes(figures.hwmBeforeKilobytes), Megabytes(figures.hwmAfterKilobytes),
                    Megabytes(figures.hwmAfterKilobytes - figures.hwmBeforeKilobytes),
                    figures.failure.empty() ? "" : " failed: ", figures.failure.c_str());
        std::fflush(stdout);
        allAnswered = allAnswered && figures.failure.empty();
    }
    return allAnswered ? 0 : 1;
}
