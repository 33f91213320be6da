// The picture PaintGameWindow leaves in the real game window, read back pixel by pixel.
#include <gtest/gtest.h>

#include "game.h"
#include "paint.h"
#include "window_fixture.h"

namespace {

// COLORREF keeps blue in the high byte and red in the low one, 0x00BBGGRR, so 0xFF3232 is a light
// blue (red 50, green 50, blue 255) and 0xFF1EFF a magenta (red 255, green 30, blue 255).
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kGrey = 0x808080;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kScoreColour = 0xFF3232;
constexpr COLORREF kStatusColour = 0xFF1EFF;
// Right and bottom are exclusive in the scans below: this area covers columns 5 to 149 and so
// stops just before the preview cell outline at column 150.
constexpr RECT kScoreArea = {5, 305, 150, 340};
constexpr RECT kStatusArea = {0, 390, 194, 406};

struct PixelCase {
    int x, y;
    COLORREF expected;
    const char* what;
};

void ExpectPixels(const std::vector<PixelCase>& cases) {
    for (const PixelCase& c : cases) {
        EXPECT_EQ(c.expected, PixelAt(c.x, c.y)) << c.what << " at (" << c.x << ", " << c.y << ")";
    }
}

// The rightmost column holding a pixel of the colour, or -1 when there is none.
int RightmostOfColour(const RECT& area, COLORREF colour) {
    // GDI may batch drawing calls, so the flush makes sure that whatever was painted before is in
    // the window when GetPixel reads it.
    GdiFlush();
    HDC dc = GetDC(mainWindow);
    int rightmost = -1;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (GetPixel(dc, x, y) == colour && x > rightmost) rightmost = x;
    ReleaseDC(mainWindow, dc);
    return rightmost;
}

// Collects the pixels row by row in a fixed order, so two snapshots of the same area can be
// compared with ==. kScoreArea gives 145 x 35 = 5075 values.
std::vector<COLORREF> Snapshot(const RECT& area) {
    GdiFlush();
    HDC dc = GetDC(mainWindow);
    std::vector<COLORREF> pixels;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(mainWindow, dc);
    return pixels;
}

// Paints straight onto the window without going through PaintGameWindow. A test uses it to lay
// down a known colour first: pixels that the next paint leaves alone keep that colour and can be
// told from erased ones.
void FillClient(COLORREF colour) {
    HDC dc = GetDC(mainWindow);
    RECT client;
    GetClientRect(mainWindow, &client);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    ReleaseDC(mainWindow, dc);
}

// The square piece (template 6, blue) where a new piece spawns.
void PlaceSquarePieceAtSpawn() {
    game.piece.shape = kPieceTemplates[6];
    // An index into kCellColours, not a template number. The colour of a template is its number
    // plus one: template 6 has colour 7, and the preview of template 4 is checked against
    // kCellColours[5].
    game.piece.colour = 7;
    game.piece.x = kSpawnX;
    game.piece.y = kSpawnY;
}

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureMainWindow();
        ResetGame();
    }
};

TEST_F(PaintTest, FirstPictureShowsEmptyWellScoreTemplateZeroPreviewAndGameOver) {
    // The white ground gives the black expectations their meaning: a black pixel outside the well
    // proves that the paint erased it.
    FillClient(kWhite);
    PaintGameWindow();
    // Cells are 15 pixels wide and the samples lie 7 pixels into a cell, clear of its outline.
    // Column 9, row 19 gives (9 * 15 + 7, 19 * 15 + 7) = (142, 292). The preview starts at (135,
    // 315), so its column 1, row 3 is sampled at (157, 367).
    ExpectPixels({
        {7, 7, kBlack, "empty top-left cell"},
        {142, 292, kBlack, "empty bottom-right cell"},
        {0, 150, kGrey, "frame, left edge"},
        {149, 150, kGrey, "frame, right edge"},
        {75, 0, kGrey, "frame, top edge"},
        {75, 299, kGrey, "frame, bottom edge"},
        {170, 200, kBlack, "erased area right of the well"},
        {100, 302, kBlack, "erased gap under the well"},
        {142, 322, kBlack, "preview, template 0 column 0"},
        {157, 322, kWhite, "preview, template 0 column 1 (white bar), row 0"},
        {157, 367, kWhite, "preview, template 0 column 1 (white bar), row 3"},
        {150, 315, kBlack, "preview cell outline"},
    });
    EXPECT_GE(RightmostOfColour(kScoreArea, kScoreColour), 0) << "score and level lines are drawn";
    EXPECT_GT(RightmostOfColour(kStatusArea, kStatusColour), 100) << "the long game-over line is drawn";
}

TEST_F(PaintTest, FallingPieceIsDrawnOnlyWhileRunningAndStatusLineFollowsTheState) {
    struct StateCase {
        GameState state;
        bool pieceShown;
        int statusRightmostAtLeast, statusRightmostBelow;  // -1..0 means no status line
        const char* what;
    };
    const StateCase cases[] = {
        {STATE_RUNNING, true, -1, 0, "running: piece, no status line"},
        {STATE_PAUSED, false, 20, 100, "paused: no piece, the short PAUSED... line"},
        {STATE_GAME_OVER, false, 100, 194, "game over: no piece, the long game-over line"},
    };
    for (const StateCase& c : cases) {
        ResetGame();
        ResetBoard();
        // Board column 1 is the leftmost cell of the well on screen, at pixel 7, so board columns
        // run one ahead of the grid columns used for pixels.
        game.board[kWellBottomRow][1] = 2;  // one fixed yellow cell, bottom left
        PlaceSquarePieceAtSpawn();
        game.state = c.state;
        PaintGameWindow();

        COLORREF pieceCell = c.pieceShown ? kCellColours[7] : kBlack;
        // Column 4 starts at pixel 4 * 15 = 60, which is the outline checked below; 67 is inside
        // the cell. The lower right cell is one cell further each way, (82, 22), and 97 lies two
        // cells to the right, already past the piece.
        EXPECT_EQ(pieceCell, PixelAt(67, 7)) << c.what << ": grid column 0 of a piece at x 4 lies at pixel 60";
        EXPECT_EQ(pieceCell, PixelAt(82, 22)) << c.what << ": the piece's lower right cell";
        EXPECT_EQ(kBlack, PixelAt(60, 7)) << c.what << ": cell outline";
        EXPECT_EQ(kBlack, PixelAt(97, 7)) << c.what << ": beside the piece";
        EXPECT_EQ(kCellColours[2], PixelAt(7, 292)) << c.what << ": the fixed cell stays";
        int status = RightmostOfColour(kStatusArea, kStatusColour);
        // An upper bound of 0 marks the state without a status line, where the search must find
        // nothing at all. The other states are told apart by how far right their text reaches.
        if (c.statusRightmostBelow == 0) {
            EXPECT_EQ(-1, status) << c.what;
        } else {
            EXPECT_GE(status, c.statusRightmostAtLeast) << c.what;
            EXPECT_LT(status, c.statusRightmostBelow) << c.what;
        }
    }
}

TEST_F(PaintTest, ShorterScoreLeavesNoDigitsOfTheOldOne) {
    game.state = STATE_RUNNING;
    PlaceSquarePieceAtSpawn();
    PaintGameWindow();
    // The reference picture. The last paint of the test has the same score and level, so any digit
    // left over from the long score makes the two snapshots differ.
    std::vector<COLORREF> scoreZero = Snapshot(kScoreArea);

    game.score = 123456;
    game.level = 9;
    PaintGameWindow();
    // Without this check the test would also pass if the score were never drawn, because all the
    // snapshots would then be equal.
    ASSERT_NE(scoreZero, Snapshot(kScoreArea)) << "the long score was drawn";

    game.score = 0;
    game.level = 0;
    // Has to be set right before the paint, since each paint sets the hint back to true. With a
    // full erase the old digits would vanish anyway and the test would prove nothing about the
    // score box.
    game.fullErase = false;  // only the piece's neighbourhood is erased, far from the score box
    PaintGameWindow();
    EXPECT_EQ(scoreZero, Snapshot(kScoreArea)) << "score box after going back to 0";
}

TEST_F(PaintTest, PartialEraseBlanksOnlyOneCellRoundThePiece) {
    struct EraseCase {
        bool fullErase;
        COLORREF farFromPiece;
        const char* what;
    };
    const EraseCase cases[] = {
        {true, kBlack, "full erase"},
        {false, kWhite, "partial erase"},
    };
    for (const EraseCase& c : cases) {
        ResetGame();
        ResetBoard();
        game.piece.shape = kPieceTemplates[6];  // size 2 at x 9, y 3: erased box (120, 30)-(180, 90)
        game.piece.colour = 7;
        // At x 9 a piece two cells wide reaches past the last well column. The box is the piece
        // plus one cell on each side: 9 * 15 - 15 = 120 to 135 + 30 + 15 = 180 across, and 30 to
        // 90 down. Its part right of pixel 150 is not covered by the well, so the erase itself can
        // be seen there.
        game.piece.x = 9;
        game.piece.y = 3;
        game.state = STATE_GAME_OVER;  // the box is erased round the hidden piece too
        game.fullErase = c.fullErase;
        FillClient(kWhite);
        PaintGameWindow();
        ExpectPixels({
            {175, 80, kBlack, "inside the box, right of the well"},
            {185, 80, c.farFromPiece, "just right of the box"},
            {175, 95, c.farFromPiece, "just below the box"},
            {170, 200, c.farFromPiece, "far from the piece"},
            {7, 7, kBlack, "the well is drawn whole either way"},
        });
        EXPECT_TRUE(game.fullErase) << c.what << ": the hint is set back after the paint";
    }
}

// Wine refuses new drawing objects after about 65,000; a paint that kept its brushes or its
// device context would run out well within these paints and then draw with the wrong brush.
TEST_F(PaintTest, LongRunOfPaintsKeepsDrawingTheRightColours) {
    ResetBoard();
    // Even columns get colours 2 to 6 (column 2 gets 2, column 10 gets 6) and odd ones stay empty,
    // so neighbouring cells need different brushes and a wrong one shows up.
    for (int column = 1; column <= 10; ++column) game.board[kWellBottomRow][column] = column % 2 ? 0 : column / 2 + 1;
    game.nextPiece = 4;
    game.state = STATE_RUNNING;
    PlaceSquarePieceAtSpawn();
    // 65536 / 200 is 327 in whole numbers, so this makes 347 paints. If a paint kept one object
    // for each of the 200 well cells, that would add up to 69,400, beyond the limit.
    const int paints = 65536 / 200 + 20;
    for (int i = 0; i < paints; ++i) PaintGameWindow();
    ExpectPixels({
        {7, 292, kBlack, "empty cell of the bottom row"},
        {22, 292, kCellColours[2], "fixed yellow cell"},
        {142, 292, kCellColours[6], "fixed red cell"},
        {67, 7, kCellColours[7], "falling piece"},
        {142, 322, kCellColours[5], "preview of template 4, row 0 column 0"},
        {172, 322, kBlack, "preview of template 4, row 0 column 2"},
    });
}

}  // namespace
