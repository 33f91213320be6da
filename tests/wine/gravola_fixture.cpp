// The test fixture of the black-box tests: starting, finding, reading and driving gravola.exe.
#include "gravola_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Samples the middle of the cell, away from the outline. With cells of 15 pixels, row 19, column 9
// is read at origin + (142, 292).
Colour CellColour(const Screenshot& shot, Point origin, int row, int column) {
    return shot.At(origin.x + column * kCell + kCell / 2, origin.y + row * kCell + kCell / 2);
}

// Any colour but black counts as filled, whether the cell belongs to the falling piece or to the
// fixed ones. The result is ordered by row, then by column.
std::vector<CellPosition> FilledCells(const Screenshot& shot, Point origin) {
    std::vector<CellPosition> cells;
    for (int row = 0; row < kWellRows; ++row)
        for (int column = 0; column < kWellColumns; ++column)
            if (CellColour(shot, origin, row, column) != kBlack) cells.push_back({row, column});
    return cells;
}

// Stricter than FilledCells, which looks at one pixel: the whole inside must have the colour of
// its top left pixel, and the border must be intact. A cell caught half painted or partly covered
// fails.
bool CellDrawnWhole(const Screenshot& shot, Point origin, CellPosition cell) {
    int left = origin.x + cell.column * kCell, top = origin.y + cell.row * kCell;
    Colour inside = shot.At(left + 1, top + 1);
    if (inside == kBlack) return false;
    for (int y = 1; y < kCell - 1; ++y)
        for (int x = 1; x < kCell - 1; ++x)
            if (shot.At(left + x, top + y) != inside) return false;
    // The outline: black, except where the grey frame of the well is drawn over it.
    auto outline = [&](int x, int y) {
        Colour colour = shot.At(left + x, top + y);
        return colour == kBlack || colour == kFrameGrey;
    };
    // One index walks all four edges together: top, bottom, left and right.
    for (int i = 0; i < kCell; ++i)
        if (!outline(i, 0) || !outline(i, kCell - 1) || !outline(0, i) || !outline(kCell - 1, i)) return false;
    return true;
}

// Makes shapes comparable wherever they stand and in whatever order their cells were found. The
// smallest row and column may come from different cells: (3,5) (4,4) has top 3 and left 4 and
// becomes (0,1) (1,0). A rotated piece still gives a different shape.
std::vector<CellPosition> ShapeOf(std::vector<CellPosition> cells) {
    if (cells.empty()) return cells;
    int top = cells[0].row, left = cells[0].column;
    for (const CellPosition& cell : cells) {
        top = std::min(top, cell.row);
        left = std::min(left, cell.column);
    }
    for (CellPosition& cell : cells) cell = {cell.row - top, cell.column - left};
    std::sort(cells.begin(), cells.end(), [](const CellPosition& a, const CellPosition& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return cells;
}

std::string Describe(const std::vector<CellPosition>& cells) {
    std::ostringstream text;
    for (const CellPosition& cell : cells) text << '(' << cell.row << ',' << cell.column << ')';
    return cells.empty() ? "(none)" : text.str();
}

void GravolaTest::SetUp() {
    for (const char* name : {"DISPLAY", "WINEPREFIX", "GRAVOLA_EXE", "GRAVOLA_INSPECT"}) {
        const char* value = std::getenv(name);
        // An empty value counts as missing. The failed assertion leaves SetUp and the test body is
        // skipped, but TearDown still runs.
        ASSERT_TRUE(value && *value) << name << " is not set: run this driver through session.sh, from CTest";
    }
    ASSERT_TRUE(ConnectToDisplay()) << "cannot open display " << std::getenv("DISPLAY");
}

void GravolaTest::TearDown() {
    // The evidence is gathered before StopProgram, while the program's windows are still on the
    // screen.
    if (HasFailure() && ConnectToDisplay()) {  // a set-up that failed early may have left no display
        const char* folder = std::getenv("GRAVOLA_WINE_ARTIFACTS");
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string path = std::string(folder && *folder ? folder : ".") + "/" + name + ".ppm";
        SaveScreenshot(TakeScreenshot(1024, 768), path);
        std::cerr << "screen saved as " << path << "\nvisible windows:";
        for (const std::string& title : VisibleWindowTitles()) std::cerr << " [" << title << "]";
        std::cerr << "\nWine's output, without the sound library's complaints:\n";
        std::istringstream log(ReadWorkFile(program, "wine.log"));
        for (std::string line; std::getline(log, line);)
            if (line.rfind("ALSA lib", 0) != 0) std::cerr << line << '\n';
    }
    // Runs after passed and failed tests alike, so no program is left over to disturb the window
    // searches of the next test.
    StopProgram(program);
    DisconnectFromDisplay();
}

void GravolaTest::Start(const std::string& windowsVersion, const std::string& iniContent) {
    // An empty version leaves Wine's current setting as it is.
    if (!windowsVersion.empty()) {
        ASSERT_TRUE(SetWindowsVersion(windowsVersion)) << "winecfg -v " << windowsVersion << " failed";
    }
    // A held key stays one press: repeats would reach whichever window has the keyboard next.
    DisableKeyRepeat();
    program = StartProgram(iniContent);
    ASSERT_GT(program.pid, 0) << "could not start wine with " << std::getenv("GRAVOLA_EXE") << " through "
                              << std::getenv("GRAVOLA_INSPECT");
}

void GravolaTest::WaitForMainWindow() {
    ASSERT_TRUE(WaitForWindow(kMainTitle, 30)) << "the main window never showed";
    std::optional<Point> found;
    // The window can be on the screen before its picture is, so the frame is waited for
    // separately. The lambda stores the origin it finds in the same step that tests it.
    ASSERT_TRUE(WaitUntil([&] { return (found = FindWellOrigin(Shot())).has_value(); }, 10))
        << "no grey 150 x 300 frame around the well on the screen";
    // The point from which cells, menu items and client rectangles are worked out, so this method
    // has to succeed before ClickMenuBarItem or OnScreen is used.
    origin = *found;
}

bool GravolaTest::WaitForWindow(const std::string& title, double seconds) {
    // The wait also stops when the program has exited, so a crash does not use up the full time.
    // The second search then decides the result, as an exit alone is no success.
    return WaitUntil([&] { return FindWindowByTitle(title).has_value() || HasExited(program); }, seconds) &&
           FindWindowByTitle(title).has_value();
}

bool GravolaTest::WaitForWindowGone(const std::string& title, double seconds) {
    return WaitUntil([&] { return !FindWindowByTitle(title).has_value(); }, seconds);
}

void GravolaTest::FocusOn(const std::string& title) {
    std::optional<unsigned long> window = FindWindowByTitle(title);
    ASSERT_TRUE(window.has_value()) << "no window titled " << title;
    FocusWindow(*window);
}

void GravolaTest::ExpectEscapeLeavesOpenAndEnterCloses(const std::string& title) {
    ASSERT_NO_FATAL_FAILURE(FocusOn(title));
    TapKey("Escape");
    // Nothing is expected to happen, so there is no event to wait for; a fixed pause gives a wrong
    // close the time to show. Escape comes first because Enter closes the dialog.
    Settle(1.0);
    EXPECT_TRUE(FindWindowByTitle(title).has_value()) << "Escape closed " << title;
    TapKey("Return");
    EXPECT_TRUE(WaitForWindowGone(title)) << "Enter did not close " << title;
}

void GravolaTest::ClickMenuBarItem(int index) {
    // The menu bar is the strip just above the client area; its items are the clusters of dark text.
    Screenshot shot = Shot();
    std::vector<int> columnHasText;
    for (int x = origin.x; x < origin.x + 194; ++x) {
        bool text = false;
        for (int y = origin.y - 18; y < origin.y - 2; ++y) {
            Colour colour = shot.At(x, y);
            // The sum of the three channels, 0 to 765, so their order does not matter. The limit
            // is 600: white at 765 is background, while a middle grey of 3 * 128 = 384 still
            // counts as text.
            int brightness = static_cast<int>((colour & 0xFF) + ((colour >> 8) & 0xFF) + ((colour >> 16) & 0xFF));
            if (brightness < 3 * 200) text = true;  // dark text, or grey for a grayed item
        }
        columnHasText.push_back(text ? 1 : 0);
    }
    std::vector<std::pair<int, int>> items;  // first and last column of each word
    for (int i = 0; i < static_cast<int>(columnHasText.size()); ++i) {
        if (!columnHasText[static_cast<std::size_t>(i)]) continue;
        // Joins columns at most 4 apart, so the gaps between letters do not split a word. Text in
        // columns 10, 11, 15 and 20 gives two items, 10 to 15 and 20 alone.
        if (!items.empty() && i - items.back().second <= 4)
            items.back().second = i;
        else
            items.push_back({i, i});
    }
    // Must hold before index is used: a merged or split word would shift the positions and the
    // click would hit another item.
    ASSERT_EQ(items.size(), 4u) << "expected the four menu bar items Game, Pause, Hi-scores and About";
    const auto& item = items[static_cast<std::size_t>(index)];
    // The middle of the word, 10 pixels above the client area, which is inside the strip scanned
    // above.
    ClickAt({origin.x + (item.first + item.second) / 2, origin.y - 10});
}

void GravolaTest::ClickControl(const std::string& dialogTitle, int controlId) {
    std::optional<Rect> rect = InspectRect({"rect", dialogTitle, std::to_string(controlId)});
    // Stops before rect is read, as an empty optional has no rectangle to click on.
    ASSERT_TRUE(rect.has_value()) << "the inspector found no control " << controlId << " in " << dialogTitle;
    ClickAt({(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2});
}

bool GravolaTest::WaitForExit(double seconds) {
    return WaitUntil([&] { return HasExited(program); }, seconds);
}

Screenshot GravolaTest::Shot() {
    // The latest picture is also kept in the fixture, so it can still be looked at after the call
    // that took it.
    lastShot = TakeScreenshot();
    return lastShot;
}

// Moves a client rectangle by the origin found on the screen: with the origin at (100, 50), {0,
// 390, 194, 406} becomes {100, 440, 294, 456}.
Rect GravolaTest::OnScreen(Rect client) const {
    return {origin.x + client.left, origin.y + client.top, origin.x + client.right, origin.y + client.bottom};
}
