// Measures the native gravola and gravola.exe under Wine on one X server: start-up to the first picture, CPU, memory;
// and the native program beside the floor, a minimal SDL2 program of the same window size.
//
//   gravola_measure --native PROGRAM [--wine-exe EXE] --sounds DIR [--floor PROGRAM] [--starts N] [--seconds S]
//                   [--sound-server ADDRESS]
//   (with a PulseAudio server's address, the native program is measured once more playing through it; without
//   --wine-exe only the native program and the floor are measured, on any X display)
//   gravola_measure --native PROGRAM --sounds DIR --scales 1,3 [--rounds N] [--seconds S]
//   (only the native program's CPU playing, and its X server's, each scale on a private Xvfb of a screen the
//   program takes that scale on, the scales' runs taken in turn)
//
// With --wine-exe, runs inside a Wine session (DISPLAY and WINEPREFIX set, the prefix booted and reporting a 9x
// version).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "player.h"
#include "private_xvfb.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kClientWidth = 194;
constexpr int kClientHeight = 406;

struct Options {
    std::string native, wineExe, sounds, soundServer, floor;
    int starts = 5;
    double seconds = 30;
    std::vector<int> scales;  // with --scales: the native program playing at each of them, and nothing else
    int rounds = 3;
};

enum class Kind { kNative, kNativeWithSound, kWineServerUp, kWineCold, kFloor };

constexpr const char* kFloorTitle = "gravola floor";

const char* TitleOf(Kind kind) { return kind == Kind::kFloor ? kFloorTitle : kMainTitle; }

struct Launch {
    Kind kind;
    std::string workDir;
    pid_t pid = -1;
};

Display* grabDisplay = nullptr;
// The whole-number scale the native program shows itself at on the display measured, and that display's X server
// when this process started it (-1: the Xvfb serving DISPLAY, found by its arguments).
int shownScale = 1;
pid_t ownXServer = -1;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// A digest of the client area's pixels, or 0 when the grab failed.
std::uint64_t ClientDigest(Point origin) {
    XImage* image = XGetImage(grabDisplay, DefaultRootWindow(grabDisplay), origin.x, origin.y, kClientWidth,
                              kClientHeight, AllPlanes, ZPixmap);
    if (!image) return 0;
    // Pixels of 32 bits in the machine's own order are read in place: XGetPixel for each would take a millisecond
    // or more, and the picture would be looked at that much less often.
    const int nativeOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    const bool inPlace = image->bits_per_pixel == 32 && image->byte_order == nativeOrder;
    std::uint64_t digest = 14695981039346656037ull;
    for (int y = 0; y < kClientHeight; ++y) {
        const char* row = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
        for (int x = 0; x < kClientWidth; ++x) {
            std::uint32_t pixel;
            if (inPlace)
                std::memcpy(&pixel, row + 4 * x, sizeof pixel);
            else
                pixel = static_cast<std::uint32_t>(XGetPixel(image, x, y));
            digest ^= pixel & 0xFFFFFF;
            digest *= 1099511628211ull;
        }
    }
    XDestroyImage(image);
    return digest == 0 ? 1 : digest;
}

Launch Start(Kind kind, const Options& options) {
    Launch launch{kind, MakeWorkDir("")};
    launch.pid = fork();
    if (launch.pid == 0) {
        if (chdir(launch.workDir.c_str()) != 0) _exit(126);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        if (kind == Kind::kNativeWithSound) {
            setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
            setenv("PULSE_SERVER", options.soundServer.c_str(), 1);
        }
        if (kind == Kind::kFloor) {
            execl(options.floor.c_str(), "gravola_floor", static_cast<char*>(nullptr));
        } else if (kind == Kind::kNative || kind == Kind::kNativeWithSound) {
            execl(options.native.c_str(), "gravola", static_cast<char*>(nullptr));
        } else {
            execlp("wine", "wine", options.wineExe.c_str(), static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    return launch;
}

void RunQuietly(const char* const* argv) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    if (pid > 0) waitpid(pid, nullptr, 0);
}

void Stop(Launch& launch) {
    if (launch.pid > 0) {
        kill(launch.pid, SIGTERM);
        waitpid(launch.pid, nullptr, 0);
        launch.pid = -1;
    }
    if (launch.kind == Kind::kWineCold) {
        const char* wait[] = {"wineserver", "-w", nullptr};
        RunQuietly(wait);  // until the server and its services have gone, so the next start boots them again
    }
    Sleep(0.3);  // the X server takes the window down
    std::error_code ignored;
    fs::remove_all(launch.workDir, ignored);
}

// The screen as the program draws its windows, one pixel of each shownScale square, as far as the main window reaches.
Screenshot ScreenAtOneX() {
    if (shownScale == 1) return TakeScreenshot();
    const std::optional<Rect> window = WindowRectByTitle(kMainTitle);
    if (!window) return {};
    if (window->right - window->left != kClientWidth * shownScale) {
        std::fprintf(stderr, "gravola_measure: the game window is %d pixels wide, not %d: another scale than %d\n",
                     window->right - window->left, kClientWidth * shownScale, shownScale);
        return {};
    }
    const Screenshot shot = TakeScreenshot(window->right, window->bottom);
    Screenshot small;
    small.width = shot.width / shownScale;
    small.height = shot.height / shownScale;
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x) small.pixels.push_back(shot.At(x * shownScale, y * shownScale));
    return small;
}

// Where the client area lies once the first picture is up: the well's frame marks its top-left corner; the floor's
// picture fills its window.
bool FindClientOrigin(Kind kind, Point* origin, double seconds) {
    return WaitUntil(
        [&] {
            if (kind == Kind::kFloor) {
                std::optional<Rect> window = WindowRectByTitle(kFloorTitle);
                if (window) *origin = {window->left, window->top};
                return window.has_value();
            }
            std::optional<Point> found = FindWellOrigin(ScreenAtOneX());
            if (found) *origin = *found;
            return found.has_value();
        },
        seconds);
}

// Seconds from exec until the client area first showed the picture it then kept for a second and a half.
double TimeToFirstPicture(Kind kind, const Options& options, Point origin) {
    struct Sample {
        double at;
        std::uint64_t digest;
    };
    std::vector<Sample> samples;
    const Clock::time_point start = Clock::now();
    Launch launch = Start(kind, options);
    double steadySince = 0;
    while (SecondsSince(start) < 30) {
        Sample sample{SecondsSince(start), ClientDigest(origin)};
        if (samples.empty() || samples.back().digest != sample.digest) steadySince = sample.at;
        samples.push_back(sample);
        if (FindWindowByTitle(TitleOf(kind)) && sample.at - steadySince > 1.5) break;
        Sleep(0.001);
    }
    Stop(launch);
    const std::uint64_t steady = samples.back().digest;
    for (const Sample& sample : samples)
        if (sample.digest == steady) return sample.at;
    return -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<pid_t> AllPids() {
    std::vector<pid_t> pids;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && std::all_of(name.begin(), name.end(), ::isdigit)) pids.push_back(std::stoi(name));
    }
    return pids;
}

pid_t ParentOf(pid_t pid) {
    const std::string stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    int parent = 0;
    if (close != std::string::npos) std::sscanf(stat.c_str() + close + 1, " %*c %d", &parent);
    return parent;
}

// The processes the program needs: the native program and its children, or every process of the Wine prefix
// (the program, the wineserver and the services it starts), found by the WINEPREFIX in their environment.
std::vector<pid_t> ProgramProcesses(const Launch& launch) {
    std::vector<pid_t> found;
    const std::vector<pid_t> pids = AllPids();
    if (launch.kind == Kind::kNative || launch.kind == Kind::kNativeWithSound || launch.kind == Kind::kFloor) {
        std::set<pid_t> family = {launch.pid};
        for (bool grew = true; grew;) {
            grew = false;
            for (pid_t pid : pids)
                if (!family.count(pid) && family.count(ParentOf(pid))) grew = family.insert(pid).second;
        }
        return {family.begin(), family.end()};
    }
    const char* prefix = std::getenv("WINEPREFIX");
    const std::string marker = std::string(1, '\0') + "WINEPREFIX=" + (prefix ? prefix : "") + '\0';
    for (pid_t pid : pids) {
        std::error_code error;
        const std::string exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
        if (error || exe.find("wine") == std::string::npos) continue;  // the loader, preloader or wineserver
        const std::string environment = '\0' + ReadWhole("/proc/" + std::to_string(pid) + "/environ") + '\0';
        if (environment.find(marker) != std::string::npos) found.push_back(pid);
    }
    return found;
}

// The X server serving DISPLAY: the Xvfb whose arguments name its display number, or the one this process started.
pid_t XServerProcess() {
    if (ownXServer > 0) return ownXServer;
    const char* display = std::getenv("DISPLAY");
    const std::string number = display ? display : "";
    for (pid_t pid : AllPids()) {
        const std::string command = ReadWhole("/proc/" + std::to_string(pid) + "/cmdline");
        if (command.rfind("Xvfb", 0) != 0 && command.find("/Xvfb") == std::string::npos) continue;
        std::stringstream arguments(command);
        for (std::string argument; std::getline(arguments, argument, '\0');)
            if (argument == number) return pid;
    }
    return -1;
}

// User plus system time of a whole process, all its threads, in clock ticks; -1 once it is gone.
long CpuTicks(pid_t pid) {
    const std::string stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    unsigned long user = 0, system = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) !=
        2)
        return -1;
    return static_cast<long>(user + system);
}

long StatusKilobytes(pid_t pid, const char* field) {
    std::istringstream status(ReadWhole("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

long PssKilobytes(pid_t pid) {
    std::istringstream rollup(ReadWhole("/proc/" + std::to_string(pid) + "/smaps_rollup"));
    for (std::string line; std::getline(rollup, line);)
        if (line.rfind("Pss:", 0) == 0) return std::atol(line.c_str() + 4);
    return 0;
}

struct Usage {
    double programCpuPercent = 0;
    double wakeUpsPerSecond = 0;  // context switches of all the program's threads
    double xServerCpuPercent = 0;
    // The same two from the scheduler's nanoseconds of each thread on a CPU, where the clock ticks above count
    // only a few dozen ticks of a program this quiet in a minute.
    double programRunPercent = 0;
    double xServerRunPercent = 0;
    long peakPssKilobytes = 0;
    std::set<std::string> names;
};

std::string NameOf(pid_t pid) {
    std::string name = ReadWhole("/proc/" + std::to_string(pid) + "/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

// Context switches so far, voluntary or not, of each thread of a process: how often each woke.
std::map<std::string, long> WakeUps(pid_t pid) {
    std::map<std::string, long> counts;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::istringstream status(ReadWhole(task.path().string() + "/status"));
        long count = 0;
        for (std::string line; std::getline(status, line);)
            if (line.find("ctxt_switches:") != std::string::npos) count += std::atol(line.c_str() + line.find(':') + 1);
        counts[task.path().string()] = count;
    }
    return counts;
}

// Nanoseconds on a CPU so far of each thread of a process, by thread.
std::map<std::string, long long> RunNanoseconds(pid_t pid) {
    std::map<std::string, long long> times;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        times[task.path().string()] = std::atoll(ReadWhole(task.path().string() + "/schedstat").c_str());
    return times;
}

// CPU of the program's processes over the window, in % of one core, and their wake-ups a second; each process is
// sampled twice a second, and one that starts meanwhile counts from zero. The action runs each second, for a few keys.
Usage MeasureWindow(const Launch& launch, double seconds, const std::function<void(int second)>& action) {
    std::map<pid_t, std::pair<long, long>> ticks;                // first and last reading
    std::map<std::string, std::pair<long, long>> wakeUps;        // by thread, so that one that ends keeps its count
    std::map<std::string, std::pair<long long, long long>> run;  // by thread, as wakeUps
    auto sample = [&](bool atStart) {
        long pss = 0;
        for (pid_t pid : ProgramProcesses(launch)) {
            const long now = CpuTicks(pid);
            if (now < 0) continue;
            auto [entry, fresh] = ticks.try_emplace(pid, atStart ? now : 0, now);
            entry->second.second = now;
            for (const auto& [thread, nanoseconds] : RunNanoseconds(pid)) {
                auto [runEntry, runFresh] = run.try_emplace(thread, atStart ? nanoseconds : 0, nanoseconds);
                runEntry->second.second = nanoseconds;
            }
            for (const auto& [thread, woken] : WakeUps(pid)) {
                auto [wakeEntry, wakeFresh] = wakeUps.try_emplace(thread, atStart ? woken : 0, woken);
                wakeEntry->second.second = woken;
            }
            pss += PssKilobytes(pid);
        }
        return pss;
    };
    Usage usage;
    const pid_t xServer = XServerProcess();
    const long xStart = CpuTicks(xServer);
    long long xRunStart = 0;
    for (const auto& [thread, nanoseconds] : RunNanoseconds(xServer)) xRunStart += nanoseconds;
    const Clock::time_point start = Clock::now();
    usage.peakPssKilobytes = sample(true);
    int nextSecond = 1;
    while (SecondsSince(start) < seconds) {
        Sleep(0.5);
        usage.peakPssKilobytes = std::max(usage.peakPssKilobytes, sample(false));
        if (SecondsSince(start) >= nextSecond) action(nextSecond++);
    }
    const double wall = SecondsSince(start);
    const double tick = 1.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    long used = 0;
    for (const auto& [pid, reading] : ticks) {
        used += reading.second - reading.first;
        usage.names.insert(NameOf(pid));
    }
    usage.programCpuPercent = 100.0 * static_cast<double>(used) * tick / wall;
    long woken = 0;
    for (const auto& [thread, reading] : wakeUps) woken += reading.second - reading.first;
    usage.wakeUpsPerSecond = static_cast<double>(woken) / wall;
    usage.xServerCpuPercent = 100.0 * static_cast<double>(CpuTicks(xServer) - xStart) * tick / wall;
    long long ran = 0, xRan = -xRunStart;
    for (const auto& [thread, reading] : run) ran += reading.second - reading.first;
    for (const auto& [thread, nanoseconds] : RunNanoseconds(xServer)) xRan += nanoseconds;
    usage.programRunPercent = 100.0 * static_cast<double>(ran) * 1e-9 / wall;
    usage.xServerRunPercent = 100.0 * static_cast<double>(xRan) * 1e-9 / wall;
    return usage;
}

struct Figures {
    std::vector<double> firstPictures;  // seconds, one a start
    Usage idle, playing;
    long peakHwmKilobytes = 0;
    bool played = false;
    std::string failure;
};

// A start to find the client area; false, with the failure said in figures, when no window with its well appeared.
bool WarmUp(Kind kind, const Options& options, Point* origin, Figures* figures) {
    Launch warmUp = Start(kind, options);
    const bool shown = FindClientOrigin(kind, origin, 60);
    Sleep(1);
    Stop(warmUp);
    if (!shown) figures->failure = "no game window with its well appeared";
    return shown;
}

// One run idle and one playing (the floor only idles; playingOnly leaves the idle run out), with the peak memory at
// their end.
void MeasureUsage(Kind kind, const Options& options, Figures* out, bool playingOnly = false) {
    Figures& figures = *out;
    Point origin{0, 0};
    Launch launch = Start(kind, options);
    if (!FindClientOrigin(kind, &origin, 60)) {
        Stop(launch);
        figures.failure = "the game window did not come back";
        return;
    }
    Sleep(3);  // past the start-up and the start cue, whose audio device rests a second after it, to the idle program
    if (!playingOnly) figures.idle = MeasureWindow(launch, options.seconds, [](int) {});
    if (kind == Kind::kFloor) {  // it has no game to play
        for (pid_t pid : ProgramProcesses(launch)) figures.peakHwmKilobytes += StatusKilobytes(pid, "VmHWM:");
        Stop(launch);
        return;
    }

    if (std::optional<unsigned long> window = FindWindowByTitle(kMainTitle)) FocusWindow(*window);
    TapWithModifier("Alt_L", "g");
    TapKey("n");
    figures.played = WaitUntil([&] { return FilledCellCount(ScreenAtOneX(), origin) == 4; }, 10);
    const char* keys[] = {"Left", "Right", "Up", "Left", "Right"};
    figures.playing = MeasureWindow(launch, options.seconds, [&](int second) {
        if (second % 6 == 0) TapKey(keys[(second / 6) % 5]);
    });
    for (pid_t pid : ProgramProcesses(launch)) figures.peakHwmKilobytes += StatusKilobytes(pid, "VmHWM:");
    Stop(launch);
}

// A start to find the client area, counted starts to the first picture, then one run idle and one playing.
Figures Measure(Kind kind, const Options& options, bool withUsage) {
    Figures figures;
    Point origin{0, 0};
    if (!WarmUp(kind, options, &origin, &figures)) return figures;
    for (int start = 0; start < options.starts; ++start)
        figures.firstPictures.push_back(TimeToFirstPicture(kind, options, origin));
    if (withUsage) MeasureUsage(kind, options, &figures);
    return figures;
}

// The native program and the floor measured as Measure does, their counted starts taken in turn: a machine busier
// for a while than before weighs on both alike, where one program's starts all after the other's met it alone.
void MeasureBesideTheFloor(const Options& options, Figures* native, Figures* floor) {
    Point nativeOrigin{0, 0}, floorOrigin{0, 0};
    if (!WarmUp(Kind::kNative, options, &nativeOrigin, native) || !WarmUp(Kind::kFloor, options, &floorOrigin, floor))
        return;
    for (int start = 0; start < options.starts; ++start) {
        native->firstPictures.push_back(TimeToFirstPicture(Kind::kNative, options, nativeOrigin));
        floor->firstPictures.push_back(TimeToFirstPicture(Kind::kFloor, options, floorOrigin));
    }
    MeasureUsage(Kind::kNative, options, native);
    MeasureUsage(Kind::kFloor, options, floor);
}

std::string Fixed(double value, const char* format) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Ratio(double native, double wine) { return wine > 0 ? Fixed(native / wine, "%.3f") : "-"; }

// A screen of each scale the backend takes for the game window (its 425 rows within two thirds of the height).
struct ScaledScreen {
    int scale, width, height;
};
constexpr ScaledScreen kScreens[] = {{1, 1920, 1080}, {2, 2560, 1600}, {3, 3840, 2160}, {4, 5120, 2880}};

struct PrivateScreen {
    int scale;
    std::string display;
    pid_t server;
    std::vector<Usage> runs;
};

// The native program playing at each scale on a private Xvfb of its own, the scales' runs in turn, round after
// round; the X servers all run from the start, so a run's machine differs from the next one's only by its screen.
int MeasurePlayingAtScales(const Options& options) {
    std::vector<PrivateScreen> screens;
    const char* audio = std::getenv("SDL_AUDIODRIVER");
    const std::string audioAsked = audio ? audio : "";
    for (int scale : options.scales) {
        const ScaledScreen* screen = std::find_if(std::begin(kScreens), std::end(kScreens),
                                                  [&](const ScaledScreen& each) { return each.scale == scale; });
        if (screen == std::end(kScreens)) {
            std::fprintf(stderr, "gravola_measure: no screen known for scale %d (1 to 4)\n", scale);
            return 2;
        }
        pid_t server = -1;
        if (const std::string why = StartPrivateXvfb(screen->width, screen->height, &server); !why.empty()) {
            std::fprintf(stderr, "gravola_measure: %s\n", why.c_str());
            return 2;
        }
        screens.push_back({scale, std::getenv("DISPLAY"), server, {}});
    }
    // As on the session's display: the private server's sound setting is not the program's.
    if (audioAsked.empty())
        unsetenv("SDL_AUDIODRIVER");
    else
        setenv("SDL_AUDIODRIVER", audioAsked.c_str(), 1);
    std::printf("Measuring the native program playing at scales");
    for (const PrivateScreen& screen : screens) std::printf(" %d", screen.scale);
    std::printf(", %d rounds of %.0f s each...\n", options.rounds, options.seconds);
    std::fflush(stdout);
    for (int round = 0; round < options.rounds; ++round) {
        for (PrivateScreen& screen : screens) {
            setenv("DISPLAY", screen.display.c_str(), 1);
            DisconnectFromDisplay();
            if (grabDisplay) XCloseDisplay(grabDisplay);
            if (!ConnectToDisplay() || !(grabDisplay = XOpenDisplay(nullptr))) {
                std::fprintf(stderr, "gravola_measure: the private X server %s does not answer\n",
                             screen.display.c_str());
                return 1;
            }
            shownScale = screen.scale;
            ownXServer = screen.server;
            Figures figures;
            MeasureUsage(Kind::kNative, options, &figures, true);
            if (!figures.failure.empty() || !figures.played) {
                std::printf("failed at %dx: %s\n", screen.scale,
                            figures.failure.empty() ? "New did not show a falling piece" : figures.failure.c_str());
                return 1;
            }
            screen.runs.push_back(figures.playing);
            std::printf("round %d, %dx: program %.3f %%, X server %.3f %% of a core (clock ticks: %.2f, %.2f)\n",
                        round + 1, screen.scale, figures.playing.programRunPercent, figures.playing.xServerRunPercent,
                        figures.playing.programCpuPercent, figures.playing.xServerCpuPercent);
            std::fflush(stdout);
        }
    }
    auto median = [](const std::vector<Usage>& runs, double Usage::*figure) {
        std::vector<double> values;
        for (const Usage& run : runs) values.push_back(run.*figure);
        return Median(values);
    };
    const double baseProgram = median(screens.front().runs, &Usage::programRunPercent);
    const double baseServer = median(screens.front().runs, &Usage::xServerRunPercent);
    std::printf("\n| scale | CPU playing, %% of a core, median of %d | over %dx | X server CPU playing | over %dx |\n",
                options.rounds, screens.front().scale, screens.front().scale);
    std::printf("|---|---|---|---|---|\n");
    for (const PrivateScreen& screen : screens) {
        const double program = median(screen.runs, &Usage::programRunPercent);
        const double server = median(screen.runs, &Usage::xServerRunPercent);
        std::printf("| %d | %.3f | %s | %.3f | %s |\n", screen.scale, program, Ratio(program, baseProgram).c_str(),
                    server, Ratio(server, baseServer).c_str());
    }
    return 0;
}

bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i], value = argv[i + 1];
        if (name == "--native")
            options->native = value;
        else if (name == "--wine-exe")
            options->wineExe = value;
        else if (name == "--sounds")
            options->sounds = value;
        else if (name == "--starts")
            options->starts = std::max(1, std::atoi(value.c_str()));
        else if (name == "--seconds")
            options->seconds = std::max(1.0, std::atof(value.c_str()));
        else if (name == "--sound-server")
            options->soundServer = value;
        else if (name == "--floor")
            options->floor = value;
        else if (name == "--rounds")
            options->rounds = std::max(1, std::atoi(value.c_str()));
        else if (name == "--scales") {
            std::stringstream list(value);
            for (std::string scale; std::getline(list, scale, ',');)
                options->scales.push_back(std::atoi(scale.c_str()));
        } else
            return false;
    }
    return !options->native.empty() && !options->sounds.empty();
}

std::string Milliseconds(const Figures& figures) {
    if (figures.firstPictures.empty()) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", 1000 * Median(figures.firstPictures));
    return text;
}

void PrintRow(const char* what, const std::string& native, const std::string& wine, const std::string& ratio) {
    std::printf("| %-44s | %12s | %12s | %10s |\n", what, native.c_str(), wine.c_str(), ratio.c_str());
}

std::string Megabytes(long kilobytes) { return Fixed(static_cast<double>(kilobytes) / 1024.0, "%.1f"); }

// A table's first row, its column names, and the rule under it.
void PrintHeader(const char* left, const char* right, const char* ratio) {
    PrintRow("measure", left, right, ratio);
    std::printf("|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(14, '-').c_str(),
                std::string(14, '-').c_str(), std::string(12, '-').c_str());
}

// A row of two figures in one format, with the left one over the right (or, as asked, the right over the left).
void PrintFigures(const char* what, double left, double right, const char* format, bool rightOverLeft = false) {
    PrintRow(what, Fixed(left, format), Fixed(right, format), rightOverLeft ? Ratio(right, left) : Ratio(left, right));
}

// A row of two memory figures given in kilobytes, shown in megabytes, with the left one over the right.
void PrintMegabytes(const char* what, long left, long right) {
    PrintRow(what, Megabytes(left), Megabytes(right), Ratio(static_cast<double>(left), static_cast<double>(right)));
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: %s --native PROGRAM [--wine-exe EXE] --sounds DIR [--floor PROGRAM] [--starts N] "
                     "[--seconds S] [--sound-server ADDRESS]\n       %s --native PROGRAM --sounds DIR --scales 1,3 "
                     "[--rounds N] [--seconds S]\n",
                     argv[0], argv[0]);
        return 2;
    }
    setenv("GRAVOLA_SOUNDS", options.sounds.c_str(), 1);  // the cues each start's working directory gets
    if (!options.scales.empty()) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        return MeasurePlayingAtScales(options);
    }
    if (!ConnectToDisplay() || !(grabDisplay = XOpenDisplay(nullptr))) {
        std::fprintf(stderr, "gravola_measure: no X display\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);

    const bool withWine = !options.wineExe.empty();
    Figures native, floor;
    if (options.floor.empty()) {
        std::printf("Measuring the native program...\n");
        std::fflush(stdout);
        native = Measure(Kind::kNative, options, true);
    } else {
        std::printf(
            "Measuring the native program and the floor, a minimal SDL2 program of the same window size, "
            "their starts in turn...\n");
        std::fflush(stdout);
        MeasureBesideTheFloor(options, &native, &floor);
    }
    if (!options.soundServer.empty()) std::printf("Measuring the native program with a sound device...\n");
    std::fflush(stdout);
    const Figures withSound = options.soundServer.empty() ? Figures{} : Measure(Kind::kNativeWithSound, options, true);
    Figures wine, wineCold;
    if (withWine) {
        // The wineserver stays up between the Wine starts of the first run; the second run lets it go each time.
        const char* persistent[] = {"wineserver", "-p", nullptr};
        RunQuietly(persistent);
        std::printf("Measuring gravola.exe under Wine, its wineserver already running...\n");
        std::fflush(stdout);
        wine = Measure(Kind::kWineServerUp, options, true);
        const char* kill[] = {"wineserver", "-k", nullptr};
        RunQuietly(kill);
        const char* wait[] = {"wineserver", "-w", nullptr};
        RunQuietly(wait);
        std::printf("Measuring gravola.exe under Wine, each start booting its wineserver...\n");
        std::fflush(stdout);
        wineCold = Measure(Kind::kWineCold, options, false);
    }

    for (const Figures* figures : std::initializer_list<const Figures*>{&native, &withSound, &wine, &wineCold, &floor})
        if (!figures->failure.empty()) std::printf("failed: %s\n", figures->failure.c_str());
    auto each = [](const Figures& figures) {
        std::string text;
        for (double seconds : figures.firstPictures) text += Fixed(1000 * seconds, " %.0f");
        return text;
    };
    std::printf("\nfirst-picture times of each start (ms): native%s; Wine, server up%s; Wine, cold%s; floor%s\n",
                each(native).c_str(), each(wine).c_str(), each(wineCold).c_str(), each(floor).c_str());
    std::printf("Wine processes counted: ");
    for (const std::string& name : wine.playing.names) std::printf("%s ", name.c_str());
    std::printf("\n");
    if (!native.played || (withWine && !wine.played))
        std::printf("warning: New did not show a falling piece on both\n");

    std::printf("\n");
    PrintHeader("native", "Wine", "native/Wine");
    const double nativeStart = native.firstPictures.empty() ? 0 : Median(native.firstPictures);
    const double wineStart = wine.firstPictures.empty() ? 0 : Median(wine.firstPictures);
    const double coldStart = wineCold.firstPictures.empty() ? 0 : Median(wineCold.firstPictures);
    PrintRow(("first picture, ms, median of " + std::to_string(options.starts) + " (server up)").c_str(),
             Milliseconds(native), Milliseconds(wine), Ratio(nativeStart, wineStart));
    PrintRow("first picture, ms, median (Wine booting its server)", Milliseconds(native), Milliseconds(wineCold),
             Ratio(nativeStart, coldStart));
    PrintFigures("CPU idle before New, % of a core", native.idle.programCpuPercent, wine.idle.programCpuPercent,
                 "%.2f");
    PrintFigures("CPU playing, % of a core", native.playing.programCpuPercent, wine.playing.programCpuPercent, "%.2f");
    PrintFigures("wake-ups a second idle before New, all threads", native.idle.wakeUpsPerSecond,
                 wine.idle.wakeUpsPerSecond, "%.1f");
    PrintRow("X server CPU idle, % of a core (not in the above)", Fixed(native.idle.xServerCpuPercent, "%.2f"),
             Fixed(wine.idle.xServerCpuPercent, "%.2f"), "");
    PrintRow("X server CPU playing, % of a core", Fixed(native.playing.xServerCpuPercent, "%.2f"),
             Fixed(wine.playing.xServerCpuPercent, "%.2f"), "");
    PrintMegabytes("peak memory, MB, sum of VmHWM", native.peakHwmKilobytes, wine.peakHwmKilobytes);
    const long nativePss = std::max(native.idle.peakPssKilobytes, native.playing.peakPssKilobytes);
    const long winePss = std::max(wine.idle.peakPssKilobytes, wine.playing.peakPssKilobytes);
    PrintMegabytes("peak memory, MB, sampled sum of PSS", nativePss, winePss);
    if (!options.soundServer.empty()) {
        std::printf("\nThe native program without a sound device and with one (a PulseAudio null sink):\n\n");
        PrintHeader("no device", "a device", "device/none");
        PrintFigures("CPU idle before New, % of a core", native.idle.programCpuPercent,
                     withSound.idle.programCpuPercent, "%.2f", true);
        PrintFigures("CPU playing, % of a core", native.playing.programCpuPercent, withSound.playing.programCpuPercent,
                     "%.2f", true);
        PrintFigures("wake-ups a second idle before New", native.idle.wakeUpsPerSecond, withSound.idle.wakeUpsPerSecond,
                     "%.1f", true);
        PrintFigures("wake-ups a second playing", native.playing.wakeUpsPerSecond, withSound.playing.wakeUpsPerSecond,
                     "%.1f", true);
    }
    if (!options.floor.empty()) {
        std::printf(
            "\nThe native program beside the floor, a minimal SDL2 program of the same window size showing "
            "one frame as the backend does, with the 18.2 Hz tick (no sound device):\n\n");
        PrintHeader("native", "floor", "native/floor");
        const double floorStart = floor.firstPictures.empty() ? 0 : Median(floor.firstPictures);
        PrintRow(("first picture, ms, median of " + std::to_string(options.starts)).c_str(), Milliseconds(native),
                 Milliseconds(floor), Ratio(nativeStart, floorStart));
        PrintFigures("CPU idle before New, % of a core", native.idle.programCpuPercent, floor.idle.programCpuPercent,
                     "%.2f");
        PrintFigures("wake-ups a second idle before New, all threads", native.idle.wakeUpsPerSecond,
                     floor.idle.wakeUpsPerSecond, "%.1f");
        PrintMegabytes("peak memory, MB, sum of VmHWM", native.peakHwmKilobytes, floor.peakHwmKilobytes);
        PrintMegabytes("peak memory, MB, sampled sum of PSS", nativePss, floor.idle.peakPssKilobytes);
    }
    return native.failure.empty() && withSound.failure.empty() && wine.failure.empty() && wineCold.failure.empty() &&
                   floor.failure.empty()
               ? 0
               : 1;
}
