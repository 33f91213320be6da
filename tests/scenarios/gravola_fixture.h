// The test fixture of the black-box scenarios: gravola.exe under Wine or the native gravola, read through the screen.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "player.h"

// Rectangles in failure messages, as left, top, right and bottom.
std::ostream& operator<<(std::ostream& out, const Rect& rect);

constexpr int kCell = 15;
constexpr int kWellRows = 20;
constexpr int kWellColumns = 10;

// Measured under Wine with its classic metrics: the main window's frame at the screen's corner puts the client
// area at (3, 41), 194 x 406 pixels; its X window holds the 19-pixel menu bar above the client area and nothing
// else, and the native program's SDL window is held to the same.
constexpr int kMenuBarHeight = 19;
constexpr Rect kMainClientOnScreen = {3, 41, 3 + 194, 41 + 406};

constexpr int kOkButton = 1;

// The 9x clock the game's pace was made on: a window timer's message every 54.925 ms, whatever the period asked for,
// and the first piece of a game falls a row every nine of them.
constexpr double kNinexTickMs = 54.925;
constexpr double kFirstPieceMsPerRow = 9 * kNinexTickMs;

// A dialog as Wine lays out its template on the 1024 x 768 screen, at the 6 x 13 base units of 8-point MS Sans
// Serif: its client corner on the screen, its client size, and its controls' window rectangles relative to that
// corner. A dialog's X window is its client area.
struct ControlPlace {
    int id;
    Rect rect;
};
struct DialogLayout {
    const char* title;
    Point corner;
    int width;
    int height;
    std::vector<ControlPlace> controls;
};
const DialogLayout& LayoutOf(const std::string& title);

// The scenarios run against one of two programs, named by GRAVOLA_TARGET: "wine" for gravola.exe in a Wine
// session (GRAVOLA_EXE, GRAVOLA_INSPECT), "native" for the native program (GRAVOLA_PROGRAM) on a private X server.
bool UnderWine();

// The colour of a cell's interior, read at its centre; board column j + 1 is well column j.
Colour CellColour(const Screenshot& shot, Point origin, int row, int column);

struct CellPosition {
    int row;
    int column;
    bool operator==(const CellPosition&) const = default;
};

// Every well cell whose interior is not black, in reading order.
std::vector<CellPosition> FilledCells(const Screenshot& shot, Point origin);
// True when the cell shows a one-pixel black outline around a 13 x 13 interior of one colour.
bool CellDrawnWhole(const Screenshot& shot, Point origin, CellPosition cell);
// The cells moved so that the top-left of their bounding box is (0, 0): the shape alone.
std::vector<CellPosition> ShapeOf(std::vector<CellPosition> cells);
std::string Describe(const std::vector<CellPosition>& cells);

class GravolaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program with the prefix reporting this Windows version (empty: Wine's default, of the NT family),
    // and a gravola.ini of this content beside it unless the content is empty. The native program always reports
    // the 95/98 family, so it takes only "win98". Does not wait for any window.
    void Start(const std::string& windowsVersion, const std::string& iniContent = "");
    // Waits for the main window and its first picture; records the client origin.
    void WaitForMainWindow();
    // Waits until the status line is drawn below the well; the picture then.
    Screenshot WaitForStatusLine();
    // The checks of the first picture before any game, in the client area on the screen: an empty well in its frame,
    // SCORE and LEVEL, the first template in the preview and the whole game-over line.
    void ExpectIdleFirstPicture(const Screenshot& shot, Rect client);
    // Watches the lone falling piece until it has gone down the rows one at a time; the mean time from the first of
    // those steps to the last, in milliseconds, or a negative number when it did not fall so.
    double MillisecondsPerRow(int steps);
    // Waits until a top-level window with the title is shown (or gone).
    bool WaitForWindow(const std::string& title, double seconds = 20);
    bool WaitForWindowGone(const std::string& title, double seconds = 20);
    // Gives the keyboard to the window with the title.
    void FocusOn(const std::string& title);
    // Escape leaves the dialog with the title open; Enter, through its button, closes it.
    void ExpectEscapeLeavesOpenAndEnterCloses(const std::string& title);
    // The dialog's client area lies where its layout puts it, at its size; under Wine the inspector also finds
    // each control of the layout at its place.
    void ExpectDialogLayout(const std::string& title);
    // Clicks the menu bar item by its place from the left: Game 0, Pause 1, Hi-scores 2, About 3.
    void ClickMenuBarItem(int index);
    // Clicks a dialog control inside its layout's rectangle, near the corner away from the dialog's.
    void ClickControl(const std::string& dialogTitle, int controlId);
    bool WaitForExit(double seconds = 20);

    // The main window's client area on the screen: its X window without the menu bar.
    std::optional<Rect> MainClientOnScreen();

    Screenshot Shot();
    // Pixel rectangle in client coordinates turned to screen coordinates.
    Rect OnScreen(Rect client) const;

    Program program;
    std::string soundServer;  // a PulseAudio server the native program plays through, or none: no sound device
    Point origin{0, 0};
    Screenshot lastShot;
};
