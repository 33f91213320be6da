// Plays the native gravola on a private X server under a window manager and saves the README's pictures as PNGs,
// each cut to the frames of the windows it shows: the first picture, a game in progress and the Name dialog after it.
//
//   gravola_screenshots PROGRAM SOUNDS_DIR OUTPUT_DIR
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "desktop_settings.h"
#include "player.h"
#include "private_xvfb.h"
#include "screenshot_png.h"

// A namespace of its own, so that its names hide any the player may come to share.
namespace screenshots {

// Small enough that the centred Name dialog lies over the main window, as on the classic 640 x 480 desktop.
constexpr int kScreenWidth = 400;
constexpr int kScreenHeight = 480;

// This tool's own connection, for what the window manager says about the windows; the player keeps its own.
Display* display = nullptr;

// Windows come and go while they are looked at; a request about one already gone is not fatal.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The managed window with exactly this title, as the window manager lists its clients.
std::optional<Window> ClientByTitle(const std::string& title) {
    for (unsigned long client : RootProperty("_NET_CLIENT_LIST"))
        if (WindowTitle(client) == title) return client;
    return std::nullopt;
}

// The window's ancestor just below the root: the frame the window manager put it in, or itself when unframed.
std::optional<Window> TopLevelAncestor(Window window) {
    const Window root = DefaultRootWindow(display);
    while (true) {
        Window rootReturned, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &rootReturned, &parent, &children, &count)) return std::nullopt;
        if (children) XFree(children);
        if (parent == root) return window;
        window = parent;
    }
}

// Where the frame around the client lies on the screen, border included, once the window manager has framed it
// and shows it; nothing before.
std::optional<Rect> FrameRect(Window client) {
    XWindowAttributes clientAttributes = {};
    if (!XGetWindowAttributes(display, client, &clientAttributes) || clientAttributes.map_state != IsViewable)
        return std::nullopt;
    if (WindowProperty(client, "_NET_FRAME_EXTENTS").size() != 4) return std::nullopt;
    const std::optional<Window> frame = TopLevelAncestor(client);
    XWindowAttributes attributes = {};
    if (!frame || *frame == client || !XGetWindowAttributes(display, *frame, &attributes)) return std::nullopt;
    const int border = attributes.border_width;
    return Rect{attributes.x, attributes.y, attributes.x + attributes.width + 2 * border,
                attributes.y + attributes.height + 2 * border};
}

Window ActiveWindow() {
    const std::vector<unsigned long> active = RootProperty("_NET_ACTIVE_WINDOW");
    return active.empty() ? None : active.front();
}

// Asks the window manager to activate the window, as a pager would, and waits until it says it has.
bool Activate(Window window) {
    AskWindowManager(window, "_NET_ACTIVE_WINDOW", 2);
    return WaitUntil([&] { return ActiveWindow() == window; }, 5);
}

struct WindowManager {
    pid_t pid = -1;
    std::string folder;
};

std::string ReadLog(const WindowManager& manager) {
    std::ifstream log(manager.folder + "/openbox.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
}

// Starts openbox on DISPLAY with the settings written to a folder of its own, and none of this machine's or user's:
// its configuration, theme and fonts are all in that folder. It ends with this process.
std::optional<WindowManager> StartWindowManager() {
    WindowManager manager;
    char pattern[] = "/tmp/gravola-shots.XXXXXX";
    if (!mkdtemp(pattern)) return std::nullopt;
    manager.folder = pattern;
    if (!WriteDesktopSettings(manager.folder)) {
        std::error_code ignored;
        std::filesystem::remove_all(manager.folder, ignored);
        return std::nullopt;
    }
    const DesktopPaths paths = DesktopPathsIn(manager.folder);
    const std::string log = manager.folder + "/openbox.log";
    manager.pid = fork();
    if (manager.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(output, STDOUT_FILENO);
        dup2(output, STDERR_FILENO);
        setenv("HOME", manager.folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", paths.configHome.c_str(), 1);
        setenv("XDG_CONFIG_DIRS", paths.configHome.c_str(), 1);
        setenv("XDG_DATA_HOME", paths.dataHome.c_str(), 1);
        setenv("XDG_DATA_DIRS", paths.dataHome.c_str(), 1);
        setenv("XDG_CACHE_HOME", paths.cacheHome.c_str(), 1);
        setenv("FONTCONFIG_FILE", paths.fontConfig.c_str(), 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        execlp("openbox", "openbox", "--config-file", paths.openboxConfig.c_str(), "--sm-disable",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    if (manager.pid < 0) return std::nullopt;
    return manager;
}

void StopWindowManager(WindowManager& manager) {
    if (manager.pid > 0) {
        kill(manager.pid, SIGTERM);
        waitpid(manager.pid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(manager.folder, ignored);
}

// Cuts the screen to the rectangle around the frames, as far as they lie on it; only pixels inside one of them are
// shown.
CutOutPicture CutOut(const Screenshot& shot, const std::vector<Rect>& frames) {
    Rect bounds = frames.front();
    for (const Rect& frame : frames) {
        bounds = {std::min(bounds.left, frame.left), std::min(bounds.top, frame.top),
                  std::max(bounds.right, frame.right), std::max(bounds.bottom, frame.bottom)};
    }
    bounds = {std::max(bounds.left, 0), std::max(bounds.top, 0), std::min(bounds.right, shot.width),
              std::min(bounds.bottom, shot.height)};
    CutOutPicture picture;
    picture.width = bounds.right - bounds.left;
    picture.height = bounds.bottom - bounds.top;
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        for (int x = bounds.left; x < bounds.right; ++x) {
            picture.colours.push_back(shot.At(x, y));
            picture.shown.push_back(std::any_of(frames.begin(), frames.end(), [&](const Rect& frame) {
                return x >= frame.left && x < frame.right && y >= frame.top && y < frame.bottom;
            }));
        }
    }
    return picture;
}

// Saves the windows with these titles, the last one active, in their frames, once the window manager has framed
// them all.
bool SaveWindows(const std::string& path, const std::vector<std::string>& titles) {
    std::vector<Window> clients;
    for (const std::string& title : titles) {
        std::optional<Window> client;
        if (!WaitUntil([&] { return (client = ClientByTitle(title)).has_value() && FrameRect(*client); }, 10)) {
            std::fprintf(stderr, "gravola_screenshots: no framed window titled %s\n", title.c_str());
            return false;
        }
        clients.push_back(*client);
    }
    if (!Activate(clients.back())) {
        std::fprintf(stderr, "gravola_screenshots: the window manager did not activate %s\n", titles.back().c_str());
        return false;
    }
    // Time for the window manager to draw the frame as active and the program to repaint what it uncovered.
    Settle(0.5);
    std::vector<Rect> frames;
    for (Window client : clients) {
        const std::optional<Rect> frame = FrameRect(client);
        if (!frame) {
            std::fprintf(stderr, "gravola_screenshots: a window lost its frame before the picture\n");
            return false;
        }
        frames.push_back(*frame);
    }
    if (!WriteCutOutPng(path, CutOut(TakeScreenshot(kScreenWidth, kScreenHeight), frames))) {
        std::fprintf(stderr, "gravola_screenshots: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

// Cells of the well that are not black: the falling piece and the stack.
int FilledCells(Point origin) { return FilledCellCount(TakeScreenshot(kScreenWidth, kScreenHeight), origin); }

void HoldKey(const char* keysym, double seconds) {
    PressKey(keysym);
    Settle(seconds);
    ReleaseKey(keysym);
}

// A few pieces dropped to either side and turned, then one left falling in the upper well.
void PlaySomePieces(Point origin) {
    const struct {
        const char* shift;
        int shifts;
        int turns;
    } pieces[] = {{"Left", 4, 0}, {"Right", 3, 1}, {"Left", 1, 2}, {"Right", 1, 0}, {"Left", 3, 1}, {"Right", 4, 3}};
    for (const auto& piece : pieces) {
        for (int turn = 0; turn < piece.turns; ++turn) TapKey("Up");
        for (int shift = 0; shift < piece.shifts; ++shift) TapKey(piece.shift);
        const int before = FilledCells(origin);
        // Down held until the piece has locked and the next one shows at the top.
        PressKey("Down");
        WaitUntil([&] { return FilledCells(origin) >= before + 4; }, 10);
        ReleaseKey("Down");
        Settle(0.2);
    }
    HoldKey("Down", 0.3);
    Settle(0.3);
}

// Plays the game through its three pictures; false when one could not be made.
bool MakePictures(const std::string& output) {
    std::optional<Point> origin;
    WaitUntil([&] { return (origin = FindWellOrigin(TakeScreenshot(kScreenWidth, kScreenHeight))).has_value(); }, 20);
    if (!origin) {
        std::fprintf(stderr, "gravola_screenshots: the game window did not appear\n");
        return false;
    }
    Settle(0.5);
    if (!SaveWindows(output + "/first-picture.png", {kMainTitle})) return false;

    TapWithModifier("Alt_L", "g");
    TapKey("n");
    // Only a paint before the first key erases the whole window, and with it the last game's status line.
    Settle(0.5);
    PlaySomePieces(*origin);
    if (!SaveWindows(output + "/game-in-progress.png", {kMainTitle})) return false;

    PressKey("Down");
    const bool ended = WaitUntil([] { return ClientByTitle("Name:").has_value(); }, 60);
    ReleaseKey("Down");
    if (!ended) {
        std::fprintf(stderr, "gravola_screenshots: the game did not end in the Name dialog\n");
        return false;
    }
    Settle(0.5);
    return SaveWindows(output + "/name-dialog.png", {kMainTitle, "Name:"});
}

int Main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PROGRAM SOUNDS_DIR OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string problem = StartPrivateXvfb(kScreenWidth, kScreenHeight);
    if (!problem.empty() || !ConnectToDisplay() || !(display = XOpenDisplay(nullptr))) {
        std::fprintf(stderr, "gravola_screenshots: %s\n",
                     problem.empty() ? "the X server does not answer" : problem.c_str());
        return 1;
    }
    XSetErrorHandler(IgnoreXError);
    std::optional<WindowManager> manager = StartWindowManager();
    if (!manager || !WaitUntil(WindowManagerRuns, 10)) {
        std::fprintf(stderr, "gravola_screenshots: openbox did not start (Debian package openbox)\n%s",
                     manager ? ReadLog(*manager).c_str() : "");
        if (manager) StopWindowManager(*manager);
        return 1;
    }
    setenv("GRAVOLA_SOUNDS", std::filesystem::absolute(argv[2]).c_str(), 1);
    DisableKeyRepeat();
    // The program starts in a working directory of its own, so its path must not be relative.
    Program program = StartNativeProgram(std::filesystem::absolute(argv[1]).string(), "");
    const bool made = MakePictures(argv[3]);
    if (!made) std::fprintf(stderr, "%s%s", ProgramOutput(program).c_str(), ReadLog(*manager).c_str());
    StopProgram(program);
    StopWindowManager(*manager);
    return made ? 0 : 1;
}

}  // namespace screenshots

int main(int argc, char** argv) { return screenshots::Main(argc, argv); }
