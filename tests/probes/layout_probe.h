// What the layout probe's parts share: facts, the main window, waiting, shots, colour names, ink boxes; each part.
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <vector>

#ifdef _WIN32
#define PROBE_PRINTF(formatIndex, firstArgument)
#else
#define PROBE_PRINTF(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))
#endif

extern HINSTANCE instance;  // the probe's module, which holds the game's resources
extern HWND mainWindow;     // the game's window as the shell makes it, with the probe's own procedure
extern HMENU mainMenu;      // its menu bar, the game's menu resource

inline long AsLong(LONG value) { return value; }
inline unsigned long AsUnsigned(DWORD value) { return value; }

// A fact the native layer must give as Wine does, or list as a departure.
void Fact(const char* key, const char* format, ...) PROBE_PRINTF(2, 3);
// A fact that varies from run to run by nature: both sides print it, its value is not compared.
void Varying(const char* key, const char* why, const char* format, ...) PROBE_PRINTF(3, 4);
#ifdef _WIN32
// A fact about a call the native layer does not offer: kept for reference beside the facts file.
void WineOnly(const char* key, const char* format, ...);
#endif
std::string Format(const char* format, ...) PROBE_PRINTF(1, 2);
// "left top right bottom".
std::string RectText(const RECT& rect);
void RectFact(const char* key, const RECT& rect);

// Takes and dispatches messages until *until is true or the queue ends.
void Pump(const bool* until);
// Takes and dispatches messages for this long, waiting on a timer of the main window so that the native layer's
// virtual clock has a deadline to reach; nests.
void PumpFor(DWORD milliseconds);
// True for a timer of PumpFor's, whose wait it ends; the main window's procedure asks this of every WM_TIMER.
bool EndsPumpWait(UINT_PTR timerId);
// Lets the screen settle, then asks run.sh to capture the given screen rectangle.
void Shot(const char* name, const RECT& screenRect);

struct NamedIndex {
    const char* name;
    int index;
};
// The system colours the probe names, so that two colour schemes compare.
extern const std::span<const NamedIndex> kSystemColours;
// The first of the candidates whose system colour this is, else the colour itself.
std::string ColourName(COLORREF colour, const std::vector<int>& candidates);

// The smallest box around the pixels of area that inked(x, y) holds for, counted from origin, its right and bottom
// exclusive; -1 -1 0 0 when there are none.
struct InkExtent {
    long left, top, right, bottom;
};
template <typename Inked>
InkExtent InkBox(const RECT& area, POINT origin, Inked inked) {
    long left = -1, right = -1, top = -1, bottom = -1;
    for (LONG y = area.top; y < area.bottom; ++y) {
        for (LONG x = area.left; x < area.right; ++x) {
            if (!inked(x, y)) continue;
            if (left < 0 || x - origin.x < left) left = x - origin.x;
            if (x - origin.x > right) right = x - origin.x;
            if (top < 0) top = y - origin.y;
            bottom = y - origin.y;
        }
    }
    return {left, top, right + 1, bottom + 1};
}
// "left top right bottom (exclusive)".
std::string InkBoxText(const InkExtent& box);

// A dialog procedure that leaves everything to the dialog manager.
INT_PTR CALLBACK TrivialDialogProc(HWND, UINT message, WPARAM, LPARAM);
// A dialog child's identifier; 0 for no window.
int ChildId(HWND child);

// The menu loop's hooks in the main window's procedure: the messages it is told while a menu case runs, and the
// timer beat that drives each case.
void MenuMessage(UINT message, WPARAM wParam, LPARAM lParam);
void MenuTimer(UINT_PTR id);

// Each part's measurements, printed as facts; main() runs them in this order.
#ifdef _WIN32
void UseWindows98MenuFont();  // layout_menus.cpp: before any menu is made
#endif
void MeasureMainWindow();  // layout_window.cpp: makes mainWindow
void MeasureMenuBar();     // layout_menus.cpp
void MeasureMenuLoop();
void MeasureText();     // layout_text.cpp
void MeasureDialogs();  // layout_dialogs.cpp
void MeasureKeys();     // layout_keys.cpp
void MeasureEdit();     // layout_edit.cpp
void MeasureIcons();    // layout_icons.cpp
void MeasureGdi();      // layout_gdi.cpp
void MeasureVersion();  // layout_timers.cpp
void MeasureTimers();
void MeasureQueueLimit();
