// A player's eyes and hands for the black-box tests: X pixels, XTest keys and clicks, the programs' processes.
#include "player.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

// Spawn walks this array to hand the inherited settings on to the programs it starts.
extern char** environ;

namespace fs = std::filesystem;

// One Xlib connection serves all the X functions below. ConnectToDisplay must have succeeded
// before they run, because they pass this pointer on without checking it for null.
static Display* display = nullptr;

// Windows come and go while the tree is walked; a request about one already gone is not fatal.
static int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// A second call keeps the connection already open. After a failed open the pointer is still null,
// so a later call tries again.
bool ConnectToDisplay() {
    if (!display) {
        display = XOpenDisplay(nullptr);
        // Xlib's default handler ends the process on a protocol error. With this one the failing
        // call just returns null or zero, which the callers check.
        XSetErrorHandler(IgnoreXError);
    }
    return display != nullptr;
}

void DisconnectFromDisplay() {
    if (display) XCloseDisplay(display);
    // Clearing the pointer makes a second call harmless and lets ConnectToDisplay open a new
    // connection.
    display = nullptr;
}

// Pixels are stored row by row: in a picture 640 wide, (3, 2) is at index 2 * 640 + 3 = 1283. A
// point outside gets a value whose top byte is set, which TakeScreenshot never stores, so searches
// may run off the edge without matching there.
Colour Screenshot::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;  // no colour the program draws
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

// The right and bottom edges are exclusive: {0, 390, 194, 406} covers 194 by 16 pixels. Parts of
// the area outside the picture add nothing for a colour that a screenshot can hold.
int Screenshot::Count(Colour colour, Rect area) const {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (At(x, y) == colour) ++count;
    return count;
}

// Reads from the root's top left corner, so screenshot coordinates are screen coordinates. The
// size must fit the root window, or the server refuses the request and the screenshot comes back
// without pixels.
Screenshot TakeScreenshot(int width, int height) {
    Screenshot shot;
    Window root = DefaultRootWindow(display);
    XImage* image =
        XGetImage(display, root, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long rgb = XGetPixel(image, x, y);  // 0xRRGGBB on the 24-bit Xvfb screen
            // Colours here keep red in the lowest byte, as a Windows COLORREF does, so the
            // channels swap places: the X pixel 0xFF8000 is stored as 0x0080FF.
            Colour red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
            shot.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                red | (green << 8) | (blue << 16);
        }
    }
    XDestroyImage(image);
    return shot;
}

// Writes a binary PPM, whose pixels are red, green and blue bytes in that order. Red is a Colour's
// lowest byte, so the bytes go out from the lowest up. A path that cannot be opened is not
// reported.
void SaveScreenshot(const Screenshot& shot, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << shot.width << ' ' << shot.height << "\n255\n";
    for (Colour colour : shot.pixels) {
        char rgb[3] = {static_cast<char>(colour & 0xFF), static_cast<char>((colour >> 8) & 0xFF),
                       static_cast<char>((colour >> 16) & 0xFF)};
        out.write(rgb, 3);
    }
}

// The UTF-8 _NET_WM_NAME comes first. The older WM_NAME is read only when that one is missing,
// empty or of another type. A window with neither gives an empty string.
std::string WindowTitle(unsigned long window) {
    static Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    static Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    std::string title;
    // The length is counted in units of four bytes, so up to 4096 bytes of title are read.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &remaining, &data) ==
            Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!title.empty()) return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// The mapped windows below this one, down to the given depth.
static void CollectMappedWindows(Window parentWindow, int depth, std::vector<Window>* windows) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    // This fails when the window has vanished since its parent was listed, and the walk goes on
    // without it.
    if (!XQueryTree(display, parentWindow, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes = {};
        // A window that is not viewable is skipped with everything inside it, since nothing below
        // it can be on the screen either.
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        windows->push_back(children[i]);
        // Depth 1 means direct children only. An outer window is listed before those inside it.
        if (depth > 1) CollectMappedWindows(children[i], depth - 1, windows);
    }
    if (children) XFree(children);
}

// The programs' own top-level windows: children of the root, or under a window manager inside its frames,
// which hold a program's window a level or two down.
static std::vector<Window> MappedTopLevelWindows() {
    std::vector<Window> windows;
    // Three levels reach a window held in a container inside a window manager's frame: frame,
    // container, window.
    CollectMappedWindows(DefaultRootWindow(display), 3, &windows);
    return windows;
}

// The whole title must match. If several windows share it, the first in the walk wins: siblings
// come from the bottom of the stack up, and a frame before its contents.
std::optional<unsigned long> FindWindowByTitle(const std::string& title) {
    for (Window window : MappedTopLevelWindows())
        if (WindowTitle(window) == title) return window;
    return std::nullopt;
}

std::optional<Rect> WindowRectByTitle(const std::string& title) {
    std::optional<unsigned long> window = FindWindowByTitle(title);
    XWindowAttributes attributes = {};
    if (!window || !XGetWindowAttributes(display, *window, &attributes)) return std::nullopt;
    // The position in the attributes is relative to the parent, which may be a frame, so the
    // window's own corner is translated to root coordinates. A 200 by 300 window at (100, 50)
    // gives {100, 50, 300, 350}.
    int x = 0, y = 0;
    Window child;
    if (!XTranslateCoordinates(display, *window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) return std::nullopt;
    return Rect{x, y, x + attributes.width, y + attributes.height};
}

std::vector<std::string> VisibleWindowTitles() {
    std::vector<std::string> titles;
    for (Window window : MappedTopLevelWindows()) {
        std::string title = WindowTitle(window);
        if (!title.empty()) titles.push_back(title);
    }
    return titles;
}

// The answer need not be a window: X also reports None (0) and PointerRoot (1) this way.
unsigned long FocusedWindow() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

// Reads up to 1024 items of any type, but only from a property of 32-bit format. A missing
// property, a vanished window and another format all give an empty list.
std::vector<unsigned long> WindowProperty(unsigned long window, const char* name) {
    std::vector<unsigned long> items;
    Atom type;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &remaining, &data) == Success &&
        data) {
        // Xlib hands 32-bit items out as longs.
        if (format == 32)
            items.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
        XFree(data);
    }
    return items;
}

std::vector<unsigned long> RootProperty(const char* name) { return WindowProperty(DefaultRootWindow(display), name); }

std::vector<std::string> AtomNames(const std::vector<unsigned long>& atoms) {
    std::vector<std::string> names;
    for (unsigned long atom : atoms) {
        char* name = XGetAtomName(display, atom);
        // An atom the server does not know still gets an entry, an empty one, so names and atoms
        // keep the same positions.
        names.push_back(name ? name : "");
        if (name) XFree(name);
    }
    return names;
}

// The message goes to the root with the substructure masks, because that is where a window manager
// listens for requests about other clients' windows. Only the first data item is set, the rest
// stay zero. On return the server has the message, but the window manager may not have acted on it
// yet.
void AskWindowManager(unsigned long window, const char* message, long first) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

// The window must be viewable. Otherwise the server refuses, the error is ignored and the focus
// stays where it was.
void FocusWindow(unsigned long window) {
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

// The window belongs to this process's X connection, so to the program under test it is another
// client's. The caller must destroy it with DestroyOtherProgramsWindow, except after a result of
// 0, when it is already gone.
unsigned long MapOtherProgramsWindow() {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 700, 0, 60, 60, 0, 0, 0);
    XStoreName(display, window, "another program");
    XMapWindow(display, window);
    XSync(display, False);
    // The keyboard can go only to a viewable window; a window manager may take a while to show it.
    const bool shown = WaitUntil(
        [window] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
        },
        5);
    if (!shown) DestroyOtherProgramsWindow(window);
    return shown ? window : 0;
}

void DestroyOtherProgramsWindow(unsigned long window) {
    XDestroyWindow(display, window);
    XSync(display, False);
}

// With repeat on, the server turns a held key into a stream of presses. The setting belongs to the
// server, not to this connection.
void DisableKeyRepeat() {
    XAutoRepeatOff(display);
    XSync(display, False);
}

static void SendKey(const char* keysym, bool press) {
    // XTest presses physical keys, so the name is turned into a keysym and then into a key code of
    // the current keyboard map. The shift level is lost on the way: a capital letter needs its
    // modifier pressed by the caller.
    KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
    XTestFakeKeyEvent(display, code, press ? True : False, CurrentTime);
    XSync(display, False);
}

void PressKey(const char* keysym) { SendKey(keysym, true); }
void ReleaseKey(const char* keysym) { SendKey(keysym, false); }

void TapKey(const char* keysym) {
    PressKey(keysym);
    ReleaseKey(keysym);
}

// The modifier goes down first and up last, so the program sees it held for both halves of the
// tap.
void TapWithModifier(const char* modifier, const char* keysym) {
    PressKey(modifier);
    TapKey(keysym);
    ReleaseKey(modifier);
}

void ClickAt(Point screen) {
    // A button event carries no position and lands wherever the pointer is, so the move must come
    // first. Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(display, -1, screen.x, screen.y, CurrentTime);
    XSync(display, False);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

// The condition is tested before the clock, so it runs at least once even with zero seconds, and
// once more after the last sleep. The call can overrun by a sleep and the time the condition
// itself takes.
bool WaitUntil(const std::function<bool()>& condition, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Settle(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Unset and empty count the same. Nothing is enforced here: each caller decides whether null means
// a fallback or giving up.
static const char* RequiredEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Runs a program with arguments, its output going to the file, with the extra NAME=value settings added to this
// process's environment; returns its pid.
static pid_t Spawn(const std::vector<std::string>& command, const std::string& workDir, const std::string& output,
                   const std::vector<std::string>& extraEnvironment = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added. Standard error is duplicated from the output
    // file only after that is open, so both share one write position. The change of folder comes
    // last, so a relative output path is resolved from this process's folder.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> environment;
    for (const std::string& setting : extraEnvironment) environment.push_back(const_cast<char*>(setting.c_str()));
    for (char** inherited = environ; *inherited; ++inherited) {
        const std::string_view setting = *inherited;
        // Names are compared up to and including the equals sign: an extra "HOME=/x" replaces an
        // inherited "HOME=/root" but leaves "HOMEPAGE=y" alone. Without this the program would get
        // the same name twice.
        const bool replaced =
            std::any_of(extraEnvironment.begin(), extraEnvironment.end(), [&](const std::string& extra) {
                return setting.substr(0, setting.find('=') + 1) ==
                       std::string_view(extra).substr(0, extra.find('=') + 1);
            });
        if (!replaced) environment.push_back(*inherited);
    }
    environment.push_back(nullptr);
    pid_t pid = -1;
    // A bare name such as wine is looked up in PATH. The pid is unspecified after a failure, so it
    // is set back to -1, and callers test for a positive one.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A file that is missing or cannot be read gives an empty string.
static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Runs a command to its end; its output, and whether it ended at all (the exit status under Wine says little).
static bool RunToEnd(const std::vector<std::string>& command, std::string* output) {
    char pattern[] = "/tmp/gravola-run.XXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0) return false;
    // Only the unique name is needed, as Spawn opens the file itself.
    close(fd);
    pid_t pid = Spawn(command, "", pattern);
    // There is no time limit: the call lasts as long as the command does.
    if (pid > 0) waitpid(pid, nullptr, 0);
    if (output) *output = ReadFile(pattern);
    unlink(pattern);
    return pid > 0;
}

// The Windows exit code the inspector reported on its last "status N" line, or -1 when there is none. The
// exit status of Wine's process is not used: the wineserver kills with SIGKILL a process that has not left
// half a second after its Windows side ended, which a loaded machine sometimes makes it.
static int ReportedStatus(const std::string& output, std::string* rest = nullptr) {
    int status = -1;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        int value = 0;
        char end = 0;
        // The extra %c catches anything after the number. "status 0" converts one item and is the
        // report, while "status 0 of 3" converts two and counts as ordinary output.
        if (std::sscanf(line.c_str(), "status %d%c", &value, &end) == 1) {
            // What is left, without blank lines and ALSA's library messages, is joined with
            // newlines into the answer that Inspect returns.
            status = value;
        } else if (rest && !line.empty() && line.rfind("ALSA lib", 0) != 0) {
            *rest += (rest->empty() ? "" : "\n") + line;
        }
    }
    return status;
}

// Runs a Windows program through the inspector, which reports its exit code.
static std::vector<std::string> UnderInspector(const std::string& program, const std::vector<std::string>& arguments) {
    const char* inspector = RequiredEnvironment("GRAVOLA_INSPECT");
    // The result reads: wine, inspector, run, program, arguments. ReportedStatus later finds the
    // exit code in the output of this command.
    std::vector<std::string> command = {"wine", inspector ? inspector : "inspect.exe", "run", program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// Wine maps drive Z: to the root of the Unix file system.
static std::string WindowsPathOf(const std::string& unixPath) {
    // The path must be absolute: "/tmp/a/b.exe" becomes "Z:\tmp\a\b.exe".
    std::string path = "Z:" + unixPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

bool SetWindowsVersion(const std::string& version) {
    std::string output;
    return RunToEnd(UnderInspector("winecfg.exe", {"-v", version}), &output) && ReportedStatus(output) == 0;
}

// Call this before starting the program under test, because stopping the wineserver ends the Wine
// programs running on it. The -w run then waits until the server is really gone.
bool SetDesktopDpi(int dpi) {
    std::string output;
    const std::vector<std::string> add = {
        "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", std::to_string(dpi), "/f"};
    if (!RunToEnd(UnderInspector("reg.exe", add), &output) || ReportedStatus(output) != 0) return false;
    // Every process reads the DPI when it starts, the desktop's own too: a new wineserver starts them afresh.
    return RunToEnd({"wineserver", "-k"}, nullptr) && RunToEnd({"wineserver", "-w"}, nullptr);
}

// The log lies in workDir. HasExited reads a Wine program's exit code from it, and StopProgram
// deletes it with the folder, so read the output before stopping.
constexpr const char* kOutputFile = "output.log";

std::string MakeWorkDir(const std::string& iniContent) {
    // Inside a Wine session's scratch folder, the directory goes with the session even if this driver is killed.
    const char* scratch = RequiredEnvironment("GRAVOLA_SESSION_DIR");
    std::string pattern = std::string(scratch ? scratch : "/tmp") + "/gravola-play.XXXXXX";
    // mkdtemp fills in the X's in place, so pattern is the real path from here on. An empty result
    // tells both start functions to give up.
    if (!mkdtemp(pattern.data())) return "";
    if (const char* sounds = RequiredEnvironment("GRAVOLA_SOUNDS")) {
        for (const char* cue : {"aha.wav", "dn.wav", "down.wav", "end.wav"}) {
            // A cue that cannot be copied is simply absent, and the start goes on.
            std::error_code ignored;
            fs::copy_file(fs::path(sounds) / cue, fs::path(pattern) / cue, ignored);
        }
    }
    if (!iniContent.empty()) std::ofstream(pattern + "/gravola.ini", std::ios::binary) << iniContent;
    return pattern;
}

// The folder the program keeps its files in, with gravola.ini of this content unless it is empty.
static void SetFilesDir(Program& program, const std::string& iniContent) {
    const char* playerFolder = RequiredEnvironment("GRAVOLA_PLAYER_FOLDER");
    // Without a player folder the files live in workDir, where MakeWorkDir has already written
    // gravola.ini. A player folder gets its own copy, and with empty content whatever it holds
    // stays as it is.
    program.filesDir = playerFolder ? playerFolder : program.workDir;
    if (playerFolder && !iniContent.empty()) {
        std::error_code ignored;
        fs::create_directories(playerFolder, ignored);
        std::ofstream(program.filesDir + "/gravola.ini", std::ios::binary) << iniContent;
    }
}

Program StartWindowsProgram(const std::string& iniContent) {
    Program program;
    const char* exe = RequiredEnvironment("GRAVOLA_EXE");
    if (!exe || !RequiredEnvironment("GRAVOLA_INSPECT")) return program;
    program.workDir = MakeWorkDir(iniContent);
    if (program.workDir.empty()) return program;
    SetFilesDir(program, iniContent);
    // Through the inspector, which reports the exit code and whose end takes the program along.
    program.pid = Spawn(UnderInspector(WindowsPathOf(exe), {}), program.filesDir, program.workDir + "/" + kOutputFile);
    return program;
}

Program StartNativeProgram(const std::string& path, const std::string& iniContent, const std::string& soundServer) {
    Program program;
    // Makes HasExited take the exit code from waitpid instead of looking for a status line.
    program.underWine = false;
    program.workDir = MakeWorkDir(iniContent);
    if (program.workDir.empty()) return program;
    SetFilesDir(program, iniContent);
    // With no sound server named, SDL's dummy driver plays into nothing, so no audio device is
    // needed.
    const std::vector<std::string> sound =
        soundServer.empty() ? std::vector<std::string>{"SDL_AUDIODRIVER=dummy"}
                            : std::vector<std::string>{"SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=" + soundServer};
    std::vector<std::string> environment = {"SDL_VIDEODRIVER=x11"};
    environment.insert(environment.end(), sound.begin(), sound.end());
    // The folder changes before the program is looked up, so a relative path containing a slash
    // would be resolved from workDir.
    program.pid = Spawn({path}, program.workDir, program.workDir + "/" + kOutputFile, environment);
    return program;
}

// The caller owns the process and has to end and reap it. The result is -1 when it could not be
// started.
pid_t StartCommand(const std::vector<std::string>& command, const std::string& output,
                   const std::vector<std::string>& extraEnvironment) {
    return Spawn(command, "", output, extraEnvironment);
}

// The folder must exist already, since the process starts in it and its log is opened there.
pid_t StartWindowManager(const std::string& folder) {
    // In a folder of its own, so that no configuration of the machine's user changes what it does.
    return Spawn({"openbox", "--sm-disable"}, folder, folder + "/openbox.log",
                 {"HOME=" + folder, "XDG_CONFIG_HOME=" + folder + "/config", "XDG_CACHE_HOME=" + folder + "/cache"});
}

// A window manager runs once the root names a check window that names itself back.
bool WindowManagerRuns() {
    const std::vector<unsigned long> check = RootProperty("_NET_SUPPORTING_WM_CHECK");
    // A dead window manager can leave its property on the root. The window it names is then gone,
    // the second read is empty and the comparison fails.
    return !check.empty() && WindowProperty(check[0], "_NET_SUPPORTING_WM_CHECK") == check;
}

bool HasExited(Program& program) {
    // A child can be reaped only once, so the result is remembered and later calls never reach
    // waitpid again.
    if (program.exited) return true;
    if (program.pid <= 0) return false;
    int status = 0;
    // With WNOHANG waitpid returns 0 while the program still runs.
    if (waitpid(program.pid, &status, WNOHANG) != program.pid) return false;
    program.exited = true;
    // For a Wine program the code is -1 when no status line was logged. A native program killed by
    // a signal leaves exitCode untouched and sets exitSignal instead.
    if (program.underWine)
        program.exitCode = ReportedStatus(ProgramOutput(program));
    else if (WIFEXITED(status))
        program.exitCode = WEXITSTATUS(status);
    program.exitSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return true;
}

// Asks with SIGTERM, allows five seconds, then kills and waits so that no zombie remains. The
// folder goes last, because HasExited may still need the log in it.
void StopProgram(Program& program) {
    if (program.pid > 0 && !HasExited(program)) {
        kill(program.pid, SIGTERM);
        if (!WaitUntil([&] { return HasExited(program); }, 5)) {
            kill(program.pid, SIGKILL);
            waitpid(program.pid, nullptr, 0);
        }
    }
    if (!program.workDir.empty()) {
        std::error_code ignored;
        fs::remove_all(program.workDir, ignored);
    }
}

std::string ProgramOutput(const Program& program) { return ReadFile(program.workDir + "/" + kOutputFile); }

std::string ReadWorkFile(const Program& program, const std::string& name) {
    return ReadFile(program.filesDir + "/" + name);
}

std::string Inspect(const std::vector<std::string>& arguments) {
    const char* inspector = RequiredEnvironment("GRAVOLA_INSPECT");
    if (!inspector) return "";
    std::vector<std::string> command = {"wine", inspector};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::string output, answer;
    // An empty answer can mean no inspector, a failed run, a status other than 0, or a successful
    // run that printed nothing else.
    if (!RunToEnd(command, &output) || ReportedStatus(output, &answer) != 0) return "";
    return answer;
}

std::optional<Rect> InspectRect(const std::vector<std::string>& arguments) {
    int x, y, width, height;
    // The inspector gives position and size, the Rect holds edges: "10 20 300 400" becomes {10,
    // 20, 310, 420}. An empty answer converts nothing and gives no rectangle.
    if (std::sscanf(Inspect(arguments).c_str(), "%d %d %d %d", &x, &y, &width, &height) != 4) return std::nullopt;
    return Rect{x, y, x + width, y + height};
}

// The frame is grey along all four edges of (0, 0, 150, 300), and the cell inside its corner is not.
static bool IsWellFrameAt(const Screenshot& shot, int left, int top) {
    constexpr int kWidth = 150, kHeight = 300;
    for (int x = 0; x < kWidth; ++x)
        if (shot.At(left + x, top) != kFrameGrey || shot.At(left + x, top + kHeight - 1) != kFrameGrey) return false;
    for (int y = 0; y < kHeight; ++y)
        if (shot.At(left, top + y) != kFrameGrey || shot.At(left + kWidth - 1, top + y) != kFrameGrey) return false;
    // Without this test any solid grey area of at least 150 by 300 pixels would pass as a frame.
    return shot.At(left + 1, top + 1) != kFrameGrey;
}

// Scans row by row from the top and returns the first match. Two opposite corners are compared
// first, which spares most positions the walk along all four edges.
std::optional<Point> FindWellOrigin(const Screenshot& shot) {
    for (int y = 0; y + 300 <= shot.height; ++y)
        for (int x = 0; x + 150 <= shot.width; ++x)
            if (shot.At(x, y) == kFrameGrey && shot.At(x + 149, y + 299) == kFrameGrey && IsWellFrameAt(shot, x, y))
                return Point{x, y};
    return std::nullopt;
}

// Samples the middle of each 15-pixel cell: row 2, column 3 is read at origin + (52, 37). The well
// must lie inside the screenshot, because a point outside it is not black and would count as
// filled.
int FilledCellCount(const Screenshot& shot, Point origin) {
    int cells = 0;
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 10; ++column)
            if (shot.At(origin.x + column * 15 + 7, origin.y + row * 15 + 7) != kBlack) ++cells;
    return cells;
}
