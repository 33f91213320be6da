// The test fixture of the black-box scenarios: starting, finding, reading and driving either program.
#include "gravola_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "private_xvfb.h"

// Runs a falling-block game as a separate process and judges it through screenshots, window titles
// and window rectangles, driving it with keys and clicks. The free functions turn a screenshot and
// the well's origin into cell colours, filled cells and bare shapes; the fixture's methods launch
// the program, wait for it and act on it. A scenario calls Start and then WaitForMainWindow, which
// records the origin that cell reading, OnScreen and ClickMenuBarItem depend on. GRAVOLA_TARGET
// decides in SetUp, Start and TearDown whether the Wine or the native path is taken.
std::ostream& operator<<(std::ostream& out, const Rect& rect) {
    return out << '(' << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ')';
}

// Searches a table that lives as long as the process, so callers may hold on to the returned
// reference. Each rectangle is written as left, top, left + width, top + height.
const DialogLayout& LayoutOf(const std::string& title) {
    // clang-format off
    static const std::vector<DialogLayout> layouts = {
        {"Hi - scores", {3, 41}, 326, 67,
         {{kOkButton, {3, 42, 3 + 321, 42 + 23}}, {100, {3, 16, 3 + 186, 16 + 20}}, {101, {192, 16, 192 + 129, 16 + 20}}}},
        {"About", {3, 41}, 360, 195,
         {{kOkButton, {306, 153, 306 + 54, 153 + 42}}, {102, {6, 63, 6 + 183, 63 + 18}}, {103, {6, 98, 6 + 183, 98 + 20}}}},
        // Centred on the screen.
        {"Name:", {344, 381}, 335, 24, {{kOkButton, {267, 3, 267 + 63, 3 + 20}}, {101, {6, 3, 6 + 255, 3 + 18}}}},
    };
    // clang-format on
    for (const DialogLayout& layout : layouts)
        if (title == layout.title) return layout;
    // A non-fatal failure, since the fatal ASSERT macros cannot be used in a function that returns
    // a value.
    ADD_FAILURE() << "no layout is known for the dialog " << title;
    // The reference has to name something, so the caller goes on with the first layout in a test
    // already marked as failed.
    return layouts.front();
}

bool UnderWine() {
    const char* target = std::getenv("GRAVOLA_TARGET");
    // An unset variable counts as Wine too; SetUp rejects it, but TearDown still asks afterwards.
    return !target || std::strcmp(target, "native") != 0;
}

Colour CellColour(const Screenshot& shot, Point origin, int row, int column) {
    // With 15-pixel cells the centre is 7 pixels in: row 2, column 3 is read at origin + (52, 37).
    return shot.At(origin.x + column * kCell + kCell / 2, origin.y + row * kCell + kCell / 2);
}

std::vector<CellPosition> FilledCells(const Screenshot& shot, Point origin) {
    std::vector<CellPosition> cells;
    // Going by rows and then columns gives the same order that ShapeOf sorts into.
    for (int row = 0; row < kWellRows; ++row)
        for (int column = 0; column < kWellColumns; ++column)
            if (CellColour(shot, origin, row, column) != kBlack) cells.push_back({row, column});
    return cells;
}

bool CellDrawnWhole(const Screenshot& shot, Point origin, CellPosition cell) {
    int left = origin.x + cell.column * kCell, top = origin.y + cell.row * kCell;
    // The first interior pixel sets the colour that the other interior pixels must match; black
    // there means an empty cell, which is not a drawn one.
    Colour inside = shot.At(left + 1, top + 1);
    if (inside == kBlack) return false;
    for (int y = 1; y < kCell - 1; ++y)
        for (int x = 1; x < kCell - 1; ++x)
            if (shot.At(left + x, top + y) != inside) return false;
    // The outline: black, except where the grey frame of the well is drawn over it.
    auto outline = [&](int x, int y) {
        // A cell in the well's outermost rows or columns shares its edge pixels with the frame, so
        // grey has to pass as well as black.
        Colour colour = shot.At(left + x, top + y);
        return colour == kBlack || colour == kFrameGrey;
    };
    // One index walks all four edges at once: top, bottom, left and right.
    for (int i = 0; i < kCell; ++i)
        if (!outline(i, 0) || !outline(i, kCell - 1) || !outline(0, i) || !outline(kCell - 1, i)) return false;
    return true;
}

// Works on its own copy. Cells (5,4), (4,4), (5,5) have their top at 4 and left at 4, so they
// become (1,0), (0,0), (1,1) and are sorted to (0,0), (1,0), (1,1).
std::vector<CellPosition> ShapeOf(std::vector<CellPosition> cells) {
    // The search for the corner starts from cells[0], which an empty list does not have.
    if (cells.empty()) return cells;
    int top = cells[0].row, left = cells[0].column;
    for (const CellPosition& cell : cells) {
        top = std::min(top, cell.row);
        left = std::min(left, cell.column);
    }
    for (CellPosition& cell : cells) cell = {cell.row - top, cell.column - left};
    // A fixed order lets two shapes be compared with ==, however their cells were listed.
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

// The native target's private X server, started once for the process: why it could not be, or "".
static const std::string& PrivateDisplayProblem() {
    // The initialiser runs on the first call only, and its result is kept, a failure included:
    // later scenarios in the process get the same answer without another attempt.
    static const std::string problem = [] {
        std::string why = StartPrivateXvfb(1024, 768);
        if (why.empty() && !ConnectToDisplay()) why = "the private X server does not answer";
        return why;
    }();
    return problem;
}

// A failed ASSERT or a skip here keeps the test body from running, but GoogleTest still calls
// TearDown.
void GravolaTest::SetUp() {
    const char* target = std::getenv("GRAVOLA_TARGET");
    ASSERT_TRUE(target && (std::strcmp(target, "wine") == 0 || std::strcmp(target, "native") == 0))
        << "GRAVOLA_TARGET is neither wine nor native: run this driver from CTest";
    if (UnderWine()) {
        for (const char* name : {"DISPLAY", "WINEPREFIX", "GRAVOLA_EXE", "GRAVOLA_INSPECT"}) {
            const char* value = std::getenv(name);
            ASSERT_TRUE(value && *value) << name << " is not set: run this driver through session.sh, from CTest";
        }
    } else {
        const char* path = std::getenv("GRAVOLA_PROGRAM");
        ASSERT_TRUE(path && *path) << "GRAVOLA_PROGRAM does not name the native program";
        // Each scenario's own display lets them run side by side; without Xvfb there is nothing to play on.
        if (PrivateDisplayProblem().rfind("Xvfb is not installed", 0) == 0) {
            // Only a missing Xvfb skips the scenario; any other reason reaches the assertion below
            // and fails it.
            GTEST_SKIP() << PrivateDisplayProblem();
        }
        ASSERT_EQ(PrivateDisplayProblem(), "");
    }
    ASSERT_TRUE(ConnectToDisplay()) << "cannot open display " << std::getenv("DISPLAY");
}

// The screen, the window titles and the program's output are collected before StopProgram, while a
// failed scenario's windows can still be seen.
void GravolaTest::TearDown() {
    if (HasFailure() && ConnectToDisplay()) {  // a set-up that failed early may have left no display
        const char* folder = std::getenv("GRAVOLA_ARTIFACTS");
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Without an artifacts folder the picture goes to the working directory, so a test named
        // Falls gives ./Falls.ppm.
        std::string path = std::string(folder && *folder ? folder : ".") + "/" + name + ".ppm";
        SaveScreenshot(TakeScreenshot(1024, 768), path);
        std::cerr << "screen saved as " << path << "\nvisible windows:";
        for (const std::string& title : VisibleWindowTitles()) std::cerr << " [" << title << "]";
        std::cerr << "\nthe program's output, without the sound library's complaints:\n";
        std::istringstream log(ProgramOutput(program));
        for (std::string line; std::getline(log, line);)
            if (line.rfind("ALSA lib", 0) != 0) std::cerr << line << '\n';
    }
    // Runs after a failed or skipped SetUp as well, so the program may never have been started, or
    // the test may have stopped it already.
    StopProgram(program);
    // The native target's display lives on with the process; the connection to it is kept too.
    if (UnderWine()) DisconnectFromDisplay();
}

// A failed assertion leaves only this method, not the calling test; a caller that must not go on
// has to check for fatal failures itself.
void GravolaTest::Start(const std::string& windowsVersion, const std::string& iniContent) {
    if (!UnderWine()) {
        ASSERT_EQ(windowsVersion, "win98") << "the native program reports only the 95/98 family";
    } else if (!windowsVersion.empty()) {
        // Set before the launch below, so that the program starts under the chosen version. An
        // empty version leaves the prefix as it is.
        ASSERT_TRUE(SetWindowsVersion(windowsVersion)) << "winecfg -v " << windowsVersion << " failed";
    }
    // A held key stays one press: repeats would reach whichever window has the keyboard next.
    DisableKeyRepeat();
    if (UnderWine()) {
        program = StartWindowsProgram(iniContent);
        ASSERT_GT(program.pid, 0) << "could not start wine with " << std::getenv("GRAVOLA_EXE") << " through "
                                  << std::getenv("GRAVOLA_INSPECT");
    } else {
        // The sound server is read here, so a scenario that wants one must set it before calling
        // Start.
        program = StartNativeProgram(std::getenv("GRAVOLA_PROGRAM"), iniContent, soundServer);
        ASSERT_GT(program.pid, 0) << "could not start " << std::getenv("GRAVOLA_PROGRAM");
    }
}

void GravolaTest::WaitForMainWindow() {
    ASSERT_TRUE(WaitForWindow(kMainTitle, 30)) << "the main window never showed";
    std::optional<Point> found;
    // A window can be shown before it is painted, so fresh screenshots are taken until the frame
    // is found in one.
    ASSERT_TRUE(WaitUntil([&] { return (found = FindWellOrigin(Shot())).has_value(); }, 10))
        << "no grey 150 x 300 frame around the well on the screen";
    origin = *found;
}

Screenshot GravolaTest::WaitForStatusLine() {
    Screenshot shot;
    // The outcome of the wait is dropped: after ten seconds the last picture is returned even
    // without a status line, and the caller's own checks have to notice.
    WaitUntil(
        [&] {
            shot = Shot();
            return shot.Count(kStatusTextColour, OnScreen({0, 390, 194, 406})) > 0;
        },
        10);
    return shot;
}

void GravolaTest::ExpectIdleFirstPicture(const Screenshot& shot, Rect client) {
    EXPECT_EQ(FilledCells(shot, origin).size(), 0u) << "the well is not empty: " << Describe(FilledCells(shot, origin));
    // Right and bottom edges are exclusive, so 1 to 149 and 1 to 299 cover the 148 x 298 pixels
    // inside the frame.
    EXPECT_EQ(shot.Count(kBlack, OnScreen({1, 1, 149, 299})), 148 * 298) << "the well is not all black inside";
    // The top and bottom rows count 150 pixels each, corners included; the two sides add the 298
    // rows between them, 896 in all.
    EXPECT_EQ(shot.Count(kFrameGrey, OnScreen({0, 0, 150, 300})), 2 * 150 + 2 * 298) << "the frame is not one pixel";

    const int width = client.right - client.left, height = client.bottom - client.top;
    // The preview's bar is four cells with 13 x 13 interiors, 676 pixels; a single white pixel
    // left elsewhere in the client area breaks the equality.
    EXPECT_EQ(shot.Count(kWhite, client), 4 * 13 * 13)
        << "white outside the preview's bar: the client area was not erased black";
    EXPECT_GT(shot.Count(kScoreTextColour, OnScreen({5, 305, 150, 322})), 0) << "no SCORE line";
    EXPECT_GT(shot.Count(kScoreTextColour, OnScreen({5, 330, 134, 340})), 0) << "no LEVEL line";
    EXPECT_GT(shot.Count(kStatusTextColour, OnScreen({0, 390, width, height})), 0) << "no game-over line";
    EXPECT_EQ(shot.Count(kStatusTextColour, OnScreen({0, 0, width, 390})), 0) << "status colour above the status line";
    // The client area's last pixel row must be free of the text colour; text reaching it would be
    // taken as cut off.
    EXPECT_EQ(shot.Count(kStatusTextColour, OnScreen({0, height - 1, width, height})), 0)
        << "the game-over line is cut off at the foot of the client area";

    // The preview shows the first template, a vertical bar in its second column.
    Point preview = {origin.x + 135, origin.y + 315};
    // Column 1 must hold the bar, and the columns on either side of it must be black.
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(CellDrawnWhole(shot, preview, {row, 1})) << "preview row " << row;
        EXPECT_EQ(CellColour(shot, preview, row, 1), kWhite) << "preview row " << row;
        EXPECT_EQ(CellColour(shot, preview, row, 0), kBlack) << "preview row " << row;
        EXPECT_EQ(CellColour(shot, preview, row, 2), kBlack) << "preview row " << row;
    }
}

// Polls the well and notes the time whenever the piece's top row has grown by exactly one. The
// well must hold nothing but that piece.
double GravolaTest::MillisecondsPerRow(int steps) {
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> stepTimes;
    int lastTop = -1;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    while (static_cast<int>(stepTimes.size()) < steps && Clock::now() < deadline) {
        // Taken before the screenshot, so the time needed to fetch and scan the picture is not
        // added to the step's time.
        const Clock::time_point seen = Clock::now();
        // The picture need only reach the well's far corner, (153, 341) for an origin of (3, 41),
        // which keeps each look small.
        const std::vector<CellPosition> cells =
            FilledCells(TakeScreenshot(origin.x + kWellColumns * kCell, origin.y + kWellRows * kCell), origin);
        if (cells.size() != 4) continue;  // the piece locked, or the picture is half painted
        // Starts one past the last row, so that any cell found lowers it.
        int top = kWellRows;
        for (const CellPosition& cell : cells) top = std::min(top, cell.row);
        // The first look only sets lastTop, because nobody knows how long the piece had already
        // been in that row.
        if (lastTop >= 0 && top == lastTop + 1) {
            stepTimes.push_back(seen);
        } else if (lastTop >= 0 && top != lastTop) {
            return -1;  // more than one row between two looks, or another piece
        }
        lastTop = top;
    }
    // A single step spans no interval, and dividing by steps - 1 would then divide by zero.
    if (static_cast<int>(stepTimes.size()) < steps || steps < 2) return -1;
    const std::chrono::duration<double, std::milli> span = stepTimes.back() - stepTimes.front();
    // Five steps enclose four intervals: 1977.3 ms between the first and the last gives 494.325 ms
    // per row.
    return span.count() / (steps - 1);
}

bool GravolaTest::WaitForWindow(const std::string& title, double seconds) {
    // The program's exit also ends the wait, so a crash does not cost the whole timeout; the
    // second lookup tells a window from an exit.
    return WaitUntil([&] { return FindWindowByTitle(title).has_value() || HasExited(program); }, seconds) &&
           FindWindowByTitle(title).has_value();
}

bool GravolaTest::WaitForWindowGone(const std::string& title, double seconds) {
    // True at once if the window was never there, so the caller should have seen it open first.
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
    // A window that stays cannot be waited for as an event, so the dialog gets a full second in
    // which it could close.
    Settle(1.0);
    EXPECT_TRUE(FindWindowByTitle(title).has_value()) << "Escape closed " << title;
    TapKey("Return");
    EXPECT_TRUE(WaitForWindowGone(title)) << "Enter did not close " << title;
}

// Finds the items by their pixels rather than by fixed places. The bar must be uncovered, and
// WaitForMainWindow must have recorded the origin.
void GravolaTest::ClickMenuBarItem(int index) {
    // The menu bar is the strip just above the client area; its items are the clusters of text on it, whatever
    // colour the platform gives the bar: the colour most of the strip has.
    Screenshot shot = Shot();
    // Sixteen of the menu bar's 19 rows, leaving out those at its upper and lower edges.
    const Rect strip = {origin.x, origin.y - 18, origin.x + 194, origin.y - 2};
    std::map<Colour, int> coverage;
    for (int y = strip.top; y < strip.bottom; ++y)
        for (int x = strip.left; x < strip.right; ++x) ++coverage[shot.At(x, y)];
    const Colour bar = std::max_element(coverage.begin(), coverage.end(), [](const auto& a, const auto& b) {
                           return a.second < b.second;
                       })->first;
    std::vector<int> columnHasText;
    for (int x = strip.left; x < strip.right; ++x) {
        bool text = false;
        for (int y = strip.top; y < strip.bottom; ++y)
            if (shot.At(x, y) != bar) text = true;
        columnHasText.push_back(text ? 1 : 0);
    }
    std::vector<std::pair<int, int>> items;  // first and last column of each word
    // Text columns at most 4 apart join one word: columns 10 and 14 belong together, 10 and 15
    // start separate items.
    for (int i = 0; i < static_cast<int>(columnHasText.size()); ++i) {
        if (!columnHasText[static_cast<std::size_t>(i)]) continue;
        if (!items.empty() && i - items.back().second <= 4)
            items.back().second = i;
        else
            items.push_back({i, i});
    }
    // Also protects the lookup below, which is valid for an index from 0 to 3 and does not check
    // it.
    ASSERT_EQ(items.size(), 4u) << "expected the four menu bar items Game, Pause, Hi-scores and About";
    const auto& item = items[static_cast<std::size_t>(index)];
    // Clicks the middle of the word: columns 40 to 60 give origin.x + 50, at a height inside the
    // strip.
    ClickAt({origin.x + (item.first + item.second) / 2, origin.y - 10});
}

void GravolaTest::ExpectDialogLayout(const std::string& title) {
    const DialogLayout& layout = LayoutOf(title);
    std::optional<Rect> window = WindowRectByTitle(title);
    ASSERT_TRUE(window.has_value()) << "no window titled " << title;
    const Rect expectedClient = {layout.corner.x, layout.corner.y, layout.corner.x + layout.width,
                                 layout.corner.y + layout.height};
    // Does not stop the method, so a misplaced dialog still has its controls checked under Wine.
    EXPECT_EQ(*window, expectedClient) << title << "'s client area on the screen";
    if (!UnderWine()) return;  // the native layer offers no inspector; its clicks land on the same rectangles
    std::optional<Rect> client = InspectRect({"client", title});
    ASSERT_TRUE(client.has_value()) << "the inspector cannot see " << title;
    EXPECT_EQ(*client, *window) << title << ": the X window is not the client area";
    for (const ControlPlace& control : layout.controls) {
        std::optional<Rect> got = InspectRect({"rect", title, std::to_string(control.id)});
        ASSERT_TRUE(got.has_value()) << "the inspector found no control " << control.id << " in " << title;
        // Control places are relative to the dialog's corner: the Name: button, (267, 3) to (330,
        // 23), is expected at (611, 384) to (674, 404).
        const Rect expected = {layout.corner.x + control.rect.left, layout.corner.y + control.rect.top,
                               layout.corner.x + control.rect.right, layout.corner.y + control.rect.bottom};
        EXPECT_EQ(*got, expected) << title << "'s control " << control.id;
    }
}

void GravolaTest::ClickControl(const std::string& dialogTitle, int controlId) {
    const DialogLayout& layout = LayoutOf(dialogTitle);
    auto control = std::find_if(layout.controls.begin(), layout.controls.end(),
                                [&](const ControlPlace& place) { return place.id == controlId; });
    // Must come before control is dereferenced below; an unknown identifier leaves it at the end
    // of the list.
    ASSERT_NE(control, layout.controls.end()) << "no control " << controlId << " in the layout of " << dialogTitle;
    // The click starts from where the window really is, not from the layout's corner, so it
    // follows a displaced dialog. About's button ends at (360, 195), which puts the click at (357,
    // 192) inside the window.
    std::optional<Rect> window = WindowRectByTitle(dialogTitle);
    ASSERT_TRUE(window.has_value()) << "no window titled " << dialogTitle;
    // Three pixels inside the far corner, so that a control placed a few pixels off misses the click.
    ClickAt({window->left + control->rect.right - 3, window->top + control->rect.bottom - 3});
}

std::optional<Rect> GravolaTest::MainClientOnScreen() {
    std::optional<Rect> window = WindowRectByTitle(kMainTitle);
    // Only the top moves: an X window of (3, 22, 197, 447) becomes (3, 41, 197, 447). A missing
    // window stays an empty result.
    if (window) window->top += kMenuBarHeight;
    return window;
}

bool GravolaTest::WaitForExit(double seconds) {
    return WaitUntil([&] { return HasExited(program); }, seconds);
}

Screenshot GravolaTest::Shot() {
    lastShot = TakeScreenshot();
    return lastShot;
}

// Before WaitForMainWindow the origin is (0, 0) and the rectangle comes back unchanged. Negative
// tops reach above the client area: with an origin of (3, 41), (0, -19, 194, 0) becomes (3, 22,
// 197, 41).
Rect GravolaTest::OnScreen(Rect client) const {
    return {origin.x + client.left, origin.y + client.top, origin.x + client.right, origin.y + client.bottom};
}
