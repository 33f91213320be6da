// The test fixture of the black-box tests: gravola.exe started in this Wine session, read through the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player.h"

constexpr int kCell = 15;
constexpr int kWellRows = 20;
constexpr int kWellColumns = 10;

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

    // Starts the program with the prefix reporting this Windows version (empty: Wine's default), and a gravola.ini of this
    // content beside it unless the content is empty. Does not wait for any window.
    void Start(const std::string& windowsVersion, const std::string& iniContent = "");
    // Waits for the main window and its first picture; records the client origin.
    void WaitForMainWindow();
    // Waits until a top-level window with the title is shown (or gone).
    bool WaitForWindow(const std::string& title, double seconds = 20);
    bool WaitForWindowGone(const std::string& title, double seconds = 20);
    // Gives the keyboard to the window with the title.
    void FocusOn(const std::string& title);
    // Escape leaves the dialog with the title open; Enter, through its button, closes it.
    void ExpectEscapeLeavesOpenAndEnterCloses(const std::string& title);
    // Clicks the menu bar item by its place from the left: Game 0, Pause 1, Hi-scores 2, About 3.
    void ClickMenuBarItem(int index);
    // Clicks the centre of a dialog control, found through the inspector.
    void ClickControl(const std::string& dialogTitle, int controlId);
    bool WaitForExit(double seconds = 20);

    Screenshot Shot();
    // Pixel rectangle in client coordinates turned to screen coordinates.
    Rect OnScreen(Rect client) const;

    Program program;
    Point origin{0, 0};
    Screenshot lastShot;
};
