// A whole game of the native program played with a gamepad alone: SDL's virtual controller, plugged in once the
// window is up, starts a game from the menu, shifts, turns, pauses and resumes, drops to the end, confirms the
// Name dialog's default name, opens and closes Hi-scores and About and exits; on a private Xvfb.
#include <gtest/gtest.h>
#include <windows.h>

#include "sdl_test_input.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "gravola_version.h"
#include "private_xvfb.h"

// Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr char kMainTitle[] = GRAVOLA_WINDOW_TITLE;

// What the driver saw go wrong, said by the test once the program has ended.
std::vector<std::string> failures;
// WinMain has returned. Exit leaves the main window standing: the program's end is its message loop's.
std::atomic<bool> programEnded{false};

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

std::string TitleOf(Display* display, Window window) {
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, name, 0, 256, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    return title;
}

// The mapped top-level window with this title, or 0.
Window WindowTitled(Display* display, const char* title) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned index = 0; index < count && found == 0; ++index) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[index], &attributes) || attributes.map_state != IsViewable)
            continue;
        if (TitleOf(display, children[index]) == title) found = children[index];
    }
    if (children != nullptr) XFree(children);
    return found;
}

bool WaitFor(const std::function<bool()>& condition, int seconds) {
    for (int tries = 0; tries < seconds * 20; ++tries) {
        if (condition()) return true;
        Pause(50);
    }
    return condition();
}

std::vector<std::uint32_t> PixelsOf(Display* display, Window window) {
    XWindowAttributes attributes;
    std::vector<std::uint32_t> pixels;
    if (!XGetWindowAttributes(display, window, &attributes)) return pixels;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)));
    }
    XDestroyImage(image);
    return pixels;
}

void Expect(bool condition, const std::string& what) {
    if (!condition) failures.push_back(what);
}

// Whether the keyboard is with the window or a window inside it.
bool HasTheKeyboard(Display* display, Window window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    while (focus != 0 && focus != PointerRoot && focus != window) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, focus, &root, &parent, &children, &count)) return false;
        if (children != nullptr) XFree(children);
        focus = parent == root ? 0 : parent;
    }
    return focus == window;
}

// Whether the window with the title is up and has the keyboard.
bool OpenWithTheKeyboard(Display* display, const char* title) {
    const Window window = WindowTitled(display, title);
    return window != 0 && HasTheKeyboard(display, window);
}

// Waits until the program has gone to wait for input again, all it was given before handled: the keys a move of
// the pad made have done what they do, and the next move is read where they left the program (in a menu, say).
void UntilTheProgramIsIdle(const std::string& after) {
    const std::uint64_t before = SdlTestIdleWaits();
    Expect(WaitFor([&] { return SdlTestIdleWaits() > before; }, 5), "the program did not go idle after " + after);
}

// The virtual pad, through the SDL backend's test input: each move waits until the program has read it and done
// what it does.
struct VirtualPad {
    void Tap(PadButton button) {
        Button(button, true);
        Button(button, false);
    }
    void Button(PadButton button, bool down) {
        SdlTestPadButton(button, down);
        const std::string what = std::string("pad button ") + std::to_string(button) + (down ? " down" : " up");
        Expect(WaitFor([&] { return SdlTestPadReadAs(button, down); }, 5), "the program never read " + what);
        UntilTheProgramIsIdle(what);
    }
    void Stick(int x, int y) {
        SdlTestPadStick(x, y);
        const std::string what = "the stick at " + std::to_string(x) + ", " + std::to_string(y);
        Expect(WaitFor([&] { return SdlTestPadStickReadAs(x, y); }, 5), "the program never read " + what);
        UntilTheProgramIsIdle(what);
    }
};

// Closes the main window as the desktop's close box does, so that a test gone wrong ends rather than hangs.
void CloseFromTheDesktop(Display* display, Window window) {
    XEvent close = {};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, NoEventMask, &close);
    XFlush(display);
}

void PlayTheGame(Display* display, Window main);

// Plays the game as a player with only a pad would, while the program runs on the main thread.
void PlayWithThePad() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        failures.push_back("the driver cannot open the display");
        return;
    }
    Window main = 0;
    if (!WaitFor([&] { return (main = WindowTitled(display, kMainTitle)) != 0; }, 20)) {
        failures.push_back("expected the main window to come up");
        XCloseDisplay(display);
        return;
    }
    // SDL passes a pad's input only to a program whose window has the keyboard.
    if (!WaitFor([&] { return HasTheKeyboard(display, main); }, 5)) {
        failures.push_back("expected the main window to have the keyboard");
    }
    PlayTheGame(display, main);
    if (!WaitFor([] { return programEnded.load(); }, 5)) {
        failures.push_back("expected the pad's Exit to end the program");
        CloseFromTheDesktop(display, main);
    }
    XCloseDisplay(display);
}

void PlayTheGame(Display* display, Window main) {
    // Plugged in with the program running: it must take the pad at once.
    VirtualPad pad;
    if (!SdlTestPadPlug()) {
        failures.push_back(std::string("cannot attach SDL's virtual controller: ") + SdlTestError());
        return;
    }
    if (!WaitFor([] { return SdlTestPadsOpen() == 1; }, 5)) {
        failures.push_back("expected the program to open the pad plugged in");
        return;
    }

    // Start opens the menu bar at Game; south opens Game at New and chooses it.
    const std::vector<std::uint32_t> beforeNew = PixelsOf(display, main);
    pad.Tap(PAD_START);
    pad.Tap(PAD_SOUTH);
    pad.Tap(PAD_SOUTH);
    Expect(WaitFor([&] { return PixelsOf(display, main) != beforeNew; }, 5),
           "expected New to start a game: the window did not change");

    // Shift, turn, and a push of the stick to the right.
    pad.Tap(PAD_DPAD_LEFT);
    pad.Tap(PAD_SOUTH);
    pad.Stick(30000, 0);
    pad.Stick(0, 0);

    // Back pauses: the picture stands still for three falls of a row; a face button resumes and the piece falls on.
    pad.Tap(PAD_BACK);
    const std::vector<std::uint32_t> paused = PixelsOf(display, main);
    Pause(1500);
    Expect(PixelsOf(display, main) == paused, "expected Back to pause the game: the picture moved");
    pad.Tap(PAD_EAST);
    Expect(WaitFor([&] { return PixelsOf(display, main) != paused; }, 5),
           "expected a face button to resume the game: the picture stood still");

    // The stick held down drops piece after piece until the game ends and the Name dialog asks.
    pad.Stick(0, 32767);
    Window name = 0;
    const bool asked = WaitFor([&] { return (name = WindowTitled(display, "Name:")) != 0; }, 120);
    pad.Stick(0, 0);
    Expect(asked, "expected the Name dialog once the stick held down has dropped the stack to the top");
    Expect(WaitFor([&] { return HasTheKeyboard(display, name); }, 5), "expected the Name dialog to have the keyboard");
    // South is Enter in the dialog: OK, with the default name.
    pad.Tap(PAD_SOUTH);
    Expect(WaitFor([&] { return WindowTitled(display, "Name:") == 0 && HasTheKeyboard(display, main); }, 5),
           "expected south to confirm the Name dialog, and the keyboard back with the main window");

    // Hi-scores, two to the right of Game on the bar, opened with south; east is Escape, which the dialog ignores,
    // and south is Enter, its OK.
    pad.Tap(PAD_START);
    pad.Tap(PAD_DPAD_RIGHT);
    pad.Tap(PAD_DPAD_RIGHT);
    pad.Tap(PAD_SOUTH);
    Expect(WaitFor([&] { return OpenWithTheKeyboard(display, "Hi - scores"); }, 5),
           "expected Start, Right, Right and south to open Hi-scores, with the keyboard");
    pad.Tap(PAD_EAST);
    Expect(WindowTitled(display, "Hi - scores") != 0, "expected east, Escape, to leave Hi-scores open");
    pad.Tap(PAD_SOUTH);
    Expect(WaitFor([&] { return WindowTitled(display, "Hi - scores") == 0 && HasTheKeyboard(display, main); }, 5),
           "expected south to close Hi-scores, and the keyboard back with the main window");

    // About, at the other end of the bar: Left from Game wraps to it.
    pad.Tap(PAD_START);
    pad.Tap(PAD_DPAD_LEFT);
    pad.Tap(PAD_SOUTH);
    Expect(WaitFor([&] { return OpenWithTheKeyboard(display, "About"); }, 5),
           "expected Start, Left and south to open About, with the keyboard");
    pad.Tap(PAD_SOUTH);
    Expect(WaitFor([&] { return WindowTitled(display, "About") == 0 && HasTheKeyboard(display, main); }, 5),
           "expected south to close About, and the keyboard back with the main window");

    // Exit: Game's pop-up, down to Exit, chosen; the press ends the program, which reads nothing after it.
    pad.Tap(PAD_START);
    pad.Tap(PAD_SOUTH);
    pad.Tap(PAD_DPAD_DOWN);
    SdlTestPadButton(PAD_SOUTH, true);
}

TEST(SdlGamepad, AWholeGameIsPlayedWithThePadAlone) {
    const std::string why = StartPrivateXvfb(640, 480);
    if (!why.empty()) GTEST_SKIP() << why;
    XInitThreads();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gravola-pad-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    // The controller subsystem, for the virtual pad; the program's own start shares it.
    ASSERT_TRUE(SdlTestPadStart()) << SdlTestError();

    std::thread driver(PlayWithThePad);
    static char emptyCommandLine[] = "";
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
    programEnded = true;
    driver.join();

    for (const std::string& failure : failures) ADD_FAILURE() << failure;
    EXPECT_EQ(0, exitCode);
    std::ifstream record(folder / "gravola.ini");
    std::stringstream text;
    text << record.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("Anonymous"))
        << "expected the default name recorded, got: " << text.str();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
}

}  // namespace
