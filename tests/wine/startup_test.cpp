// Start-up as a player sees it: the platform warning, the first picture before any game, and Exit.
#include "gravola_fixture.h"

namespace {

// Drives the running program with keys and clicks, and judges it by window titles, control texts
// and counted pixels. One test goes through the Warning box, New and Exit; the other checks the
// idle picture and the Hi-scores dialog under the win98 setting. Both call Start first and
// WaitForMainWindow before they use origin, from which the cell and pixel positions are measured.
TEST_F(GravolaTest, UnderWindowsNtAWarningComesBeforeTheWindowAndExitEndsARunningGame) {
    Start("");  // the prefix's default version, of the NT family
    ASSERT_TRUE(WaitForWindow("Warning")) << "no Warning box at start";
    // Checked while the box is still open: once Return dismisses it the main window is expected,
    // and the order could no longer be seen.
    EXPECT_FALSE(FindWindowByTitle(kMainTitle).has_value()) << "the main window opened before the warning";

    FocusOn("Warning");
    TapKey("Return");
    ASSERT_TRUE(WaitForWindowGone("Warning"));
    // A fatal failure inside a helper returns from the helper alone, so this wrapper is what stops
    // the test before it uses an origin that was not recorded.
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());

    FocusOn(kMainTitle);
    TapWithModifier("Alt_L", "g");
    TapKey("n");
    ASSERT_TRUE(WaitUntil([&] { return FilledCells(Shot(), origin).size() == 4; }, 10)) << "New showed no piece";

    TapWithModifier("Alt_L", "g");
    TapKey("x");
    ASSERT_TRUE(WaitForExit()) << "Exit did not end the process";
    EXPECT_EQ(program.exitCode, 0) << "-1: no exit code reported (Wine's process ended by signal "
                                   << program.exitSignal << ")";
    EXPECT_EQ(ReadWorkFile(program, "gravola.ini"), "") << "Exit asked for a name or saved a score";
}

TEST_F(GravolaTest, UnderWindows98TheFirstPictureShowsAnIdleGameWithoutWarning) {
    Start("win98");
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindow());
    for (const std::string& title : VisibleWindowTitles()) EXPECT_NE(title, "Warning");

    std::optional<Rect> client = InspectRect({"client", kMainTitle});
    ASSERT_TRUE(client.has_value()) << "the inspector cannot see the main window";
    EXPECT_EQ(origin.x, client->left) << "the grey frame does not sit at the client origin";
    EXPECT_EQ(origin.y, client->top) << "the grey frame does not sit at the client origin";

    // The picture settles after the first paint; every check reads the same shot.
    Screenshot shot;
    // The result is not asserted: on a timeout the last picture stays in shot and the game-over
    // line check below reports it.
    WaitUntil([&] {
        shot = Shot();
        return shot.Count(kStatusTextColour, OnScreen({0, 390, 194, 406})) > 0;
    }, 10);
    EXPECT_EQ(FilledCells(shot, origin).size(), 0u) << "the well is not empty: " << Describe(FilledCells(shot, origin));
    EXPECT_EQ(shot.Count(kBlack, OnScreen({1, 1, 149, 299})), 148 * 298) << "the well is not all black inside";
    // The two rows of 150 include the corners, so the sides add 298 each: 896 grey pixels, which
    // with the 44104 black ones inside make up the 45000 of the whole rectangle.
    EXPECT_EQ(shot.Count(kFrameGrey, OnScreen({0, 0, 150, 300})), 2 * 150 + 2 * 298) << "the frame is not one pixel";

    const int width = client->right - client->left, height = client->bottom - client->top;
    // Counted over the whole client area: the bar's four interiors use up the 676 pixels, so a
    // white patch anywhere else breaks the equality.
    EXPECT_EQ(shot.Count(kWhite, {client->left, client->top, client->right, client->bottom}), 4 * 13 * 13)
        << "white outside the preview's bar: the client area was not erased black";
    EXPECT_GT(shot.Count(kScoreTextColour, OnScreen({5, 305, 150, 322})), 0) << "no SCORE line";
    EXPECT_GT(shot.Count(kScoreTextColour, OnScreen({5, 330, 134, 340})), 0) << "no LEVEL line";
    EXPECT_GT(shot.Count(kStatusTextColour, OnScreen({0, 390, width, height})), 0) << "no game-over line";
    EXPECT_EQ(shot.Count(kStatusTextColour, OnScreen({0, 0, width, 390})), 0) << "status colour above the status line";

    // The preview shows the first template, a vertical bar in its second column.
    Point preview = {origin.x + 135, origin.y + 315};
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(CellDrawnWhole(shot, preview, {row, 1})) << "preview row " << row;
        // CellDrawnWhole accepts an interior of any one colour, so white is checked apart; the
        // black neighbours show that the bar is one cell wide.
        EXPECT_EQ(CellColour(shot, preview, row, 1), kWhite) << "preview row " << row;
        EXPECT_EQ(CellColour(shot, preview, row, 0), kBlack) << "preview row " << row;
        EXPECT_EQ(CellColour(shot, preview, row, 2), kBlack) << "preview row " << row;
    }

    // With no gravola.ini the Hi-scores dialog keeps its template's texts.
    ClickMenuBarItem(2);
    ASSERT_TRUE(WaitForWindow("Hi - scores")) << "the menu bar's Hi-scores did not open the dialog";
    EXPECT_EQ(Inspect({"text", "Hi - scores", "100"}), "[noname]");
    EXPECT_EQ(Inspect({"text", "Hi - scores", "101"}), "[0]");
    FocusOn("Hi - scores");
    TapKey("Return");
    EXPECT_TRUE(WaitForWindowGone("Hi - scores")) << "Enter did not close the Hi-scores dialog";
}

}  // namespace
