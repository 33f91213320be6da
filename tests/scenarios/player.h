// A player's eyes and hands for the black-box tests: gravola.exe under Wine or the native gravola, seen and typed on X.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gravola_version.h"

// Colours as the program names them: 0x00BBGGRR.
using Colour = std::uint32_t;
constexpr Colour kBlack = 0x00000000;
constexpr Colour kWhite = 0x00FFFFFF;
constexpr Colour kFrameGrey = 0x00808080;
constexpr Colour kScoreTextColour = 0x00FF3232;
constexpr Colour kStatusTextColour = 0x00FF1EFF;

constexpr const char* kMainTitle = GRAVOLA_WINDOW_TITLE;

struct Point {
    int x;
    int y;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int left;
    int top;
    int right;   // exclusive
    int bottom;  // exclusive
    bool operator==(const Rect&) const = default;
};

// A picture of the top-left part of the screen, where the program's windows open.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    Colour At(int x, int y) const;
    // How many pixels of the colour lie in the rectangle (screen coordinates).
    int Count(Colour colour, Rect area) const;
};

// Opens the display named by DISPLAY; false when there is none.
bool ConnectToDisplay();
void DisconnectFromDisplay();

Screenshot TakeScreenshot(int width = 640, int height = 560);
// Saves the picture as a binary PPM, for looking at a failure afterwards.
void SaveScreenshot(const Screenshot& shot, const std::string& path);

// The top-level X window with exactly this title that is mapped, if any.
std::optional<unsigned long> FindWindowByTitle(const std::string& title);
// Where the mapped top-level X window with this title lies on the screen, as the X server places it.
std::optional<Rect> WindowRectByTitle(const std::string& title);
std::vector<std::string> VisibleWindowTitles();
void FocusWindow(unsigned long window);
// Maps a small window standing for another program's, for the keyboard to go to; none (0) when it is not shown.
unsigned long MapOtherProgramsWindow();
void DestroyOtherProgramsWindow(unsigned long window);
// The window that has the keyboard: None (0), PointerRoot (1) or a window.
unsigned long FocusedWindow();
// A window's title: _NET_WM_NAME in UTF-8, else WM_NAME; "" for none.
std::string WindowTitle(unsigned long window);
// A property of 32-bit items (windows, atoms, numbers) of a window or of the root window; empty when it is unset.
std::vector<unsigned long> WindowProperty(unsigned long window, const char* name);
std::vector<unsigned long> RootProperty(const char* name);
std::vector<std::string> AtomNames(const std::vector<unsigned long>& atoms);

// Sends a window manager the client message about the window, as a pager or taskbar does: "WM_CHANGE_STATE"
// with 3 minimises it, "_NET_ACTIVE_WINDOW" with 2 activates it.
void AskWindowManager(unsigned long window, const char* message, long first);

// Starts openbox on DISPLAY with its settings and log in the folder, ignoring the user's own; its pid.
pid_t StartWindowManager(const std::string& folder);
// True once a window manager says it runs (_NET_SUPPORTING_WM_CHECK).
bool WindowManagerRuns();
// Turns the X server's key auto-repeat off: a held key then stays one press.
void DisableKeyRepeat();

// Keys by X keysym name ("Left", "Return", "g", "Alt_L").
void PressKey(const char* keysym);
void ReleaseKey(const char* keysym);
void TapKey(const char* keysym);
// Holds the modifier while tapping the key: Alt+G is TapWithModifier("Alt_L", "g").
void TapWithModifier(const char* modifier, const char* keysym);
void ClickAt(Point screen);

// Polls the condition until it holds or the deadline passes; true when it held.
bool WaitUntil(const std::function<bool()>& condition, double seconds);
// Lets the program work through what was sent, for checks that something did not happen.
void Settle(double seconds);

// A program started in a working directory of its own, with the sounds beside it. For gravola.exe, pid is that of
// the inspector running it under Wine, which reports its exit code as Windows gives it; for the native program,
// pid is the program's own.
struct Program {
    pid_t pid = -1;
    bool underWine = true;
    std::string workDir;
    // Where the program keeps gravola.ini: workDir, or GRAVOLA_PLAYER_FOLDER when an installed program keeps it in
    // a folder of its own (the launcher's per-user folder, the folder a zip was unpacked into).
    std::string filesDir;
    bool exited = false;
    int exitCode = -1;   // -1 when none was reported
    int exitSignal = 0;  // the signal that ended the process (under Wine, the inspector's), if one did
};

// Sets the Windows version the prefix reports ("win98", "winxp"...) through winecfg.
bool SetWindowsVersion(const std::string& version);
// Sets the prefix's desktop to this many dots per inch (Windows' LogPixels: 96, 144 for 150 %, 192 for 200 %) and
// ends the prefix's processes, so that each starts again with it.
bool SetDesktopDpi(int dpi);
// A fresh working directory with the sounds of GRAVOLA_SOUNDS and a gravola.ini of this content unless it is
// empty; "" when it cannot be made.
std::string MakeWorkDir(const std::string& iniContent);
// Each writes gravola.ini with this content first, unless it is empty. The exe is GRAVOLA_EXE, run through
// GRAVOLA_INSPECT, in GRAVOLA_PLAYER_FOLDER when that is set; the native program runs on DISPLAY through SDL's X11
// driver, with no sound device unless it is given a PulseAudio server's address to play through.
Program StartWindowsProgram(const std::string& iniContent);
Program StartNativeProgram(const std::string& path, const std::string& iniContent, const std::string& soundServer = "");
// Runs a command in the background, its output going to the file, with NAME=value settings added to the
// environment; its pid, or -1.
pid_t StartCommand(const std::vector<std::string>& command, const std::string& output,
                   const std::vector<std::string>& extraEnvironment = {});
// True once the program has ended; records its exit code.
bool HasExited(Program& program);
// Ends the program if it still runs and removes its working directory.
void StopProgram(Program& program);
// What the program (under Wine: Wine and the inspector) printed.
std::string ProgramOutput(const Program& program);
// A file of the program's folder, filesDir.
std::string ReadWorkFile(const Program& program, const std::string& name);

// Runs the Windows inspector (inspect.exe) in the same Wine session; its answer, or "" on failure.
std::string Inspect(const std::vector<std::string>& arguments);
// The rectangle an inspect query printed as "x y width height".
std::optional<Rect> InspectRect(const std::vector<std::string>& arguments);

// Finds the top-left corner of the grey one-pixel frame around the 150 x 300 well: the client origin.
std::optional<Point> FindWellOrigin(const Screenshot& shot);
// How many of the well's 10 x 20 cells of 15 pixels, below the client origin, are not black inside.
int FilledCellCount(const Screenshot& shot, Point origin);
