// The board, the piece templates, collision and rotation.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fake_effects.h"

namespace {

// Calls the board, rotation and collision rules directly and compares the results with tables. A
// shape is a 4 by 4 grid held as 16 characters, row by row, with '*' for a filled cell. For a
// shape at (x, y), grid row r and column c fall on board row y + r and column x + c + 1, which is
// the key to the numbers in the collision cases. The fixture only restores the startup state, so a
// test that needs walls must call ResetBoard first.
class BoardTest : public ::testing::Test {
protected:
    void SetUp() override { ResetToStartup(); }
};

// The length is given because a blank grid is all zero characters and would otherwise read as an
// empty string.
std::string GridOf(const PieceTemplate& shape) { return std::string(shape.grid, 16); }

TEST_F(BoardTest, ResetLaysWallsAndFloorAroundAnEmptyWell) {
    // A cell is filled first, so the test also shows that the reset clears old contents.
    game.board[5][5] = 3;
    ResetBoard();
    for (int row = 0; row < kBoardRows; ++row) {
        for (int column = 0; column < kBoardColumns; ++column) {
            // The top row is no edge: between the side walls the well is open above.
            bool edge = column == 0 || column == kBoardColumns - 1 || row == kBoardRows - 1;
            EXPECT_EQ(game.board[row][column], edge ? -1 : 0) << "row " << row << " column " << column;
        }
    }
}

TEST_F(BoardTest, EveryTemplateCyclesThroughItsDistinctTurns) {
    // The bar swaps between grid column 1 and grid row 1, so it has 2 turns; rotating about the
    // middle of the 4 by 4 grid would also pass through column 2 and row 2 and give 4. The square
    // maps onto itself.
    const int kDistinctTurns[kTemplateCount] = {2, 4, 4, 4, 4, 4, 1};
    for (int index = 0; index < kTemplateCount; ++index) {
        PieceTemplate shape = kPieceTemplates[index];
        std::set<std::string> seen;
        int turns = 0;
        // The limit of 8 turns ends the loop if a rotation never returns to the start grid.
        do {
            seen.insert(GridOf(shape));
            RotatePiece(shape);
            ++turns;
            EXPECT_EQ(shape.size, kPieceTemplates[index].size);
            EXPECT_EQ(shape.grid[16], '\0');
        } while (GridOf(shape) != GridOf(kPieceTemplates[index]) && turns < 8);
        EXPECT_EQ(turns, kDistinctTurns[index]) << "template " << index;
        // The turn count gives the length of the cycle; the set shows that no grid in it came up
        // twice.
        EXPECT_EQ(static_cast<int>(seen.size()), kDistinctTurns[index]) << "template " << index;
    }
}

TEST_F(BoardTest, SingleTurnsGiveTheExpectedGrids) {
    struct Case {
        int index;
        int turns;
        const char* grid;
    } const cases[] = {
        {0, 1, "    ****        "},  // the bar lies along row 1
        {3, 1, " *  **   *      "},  // the bump points left
        {4, 2, "    **   **     "},  // half a turn: one row lower, not the start grid
        {5, 2, "     ** **      "}, {1, 1, "*   ***         "},
    };
    for (const Case& c : cases) {
        PieceTemplate shape = kPieceTemplates[c.index];
        for (int turn = 0; turn < c.turns; ++turn) RotatePiece(shape);
        EXPECT_EQ(GridOf(shape), c.grid) << "template " << c.index << " after " << c.turns << " turns";
    }
}

TEST_F(BoardTest, ShapesOfOtherSizesNeverTurn) {
    PieceTemplate blank = {};
    // Its pattern is uneven, so a turn of any part would show in the comparison.
    PieceTemplate odd = {5, "*  *  *  *  *   "};
    PieceTemplate oddBefore = odd;
    RotatePiece(blank);
    RotatePiece(odd);
    EXPECT_EQ(GridOf(blank), std::string(16, '\0'));
    EXPECT_EQ(GridOf(odd), GridOf(oddBefore));
}

TEST_F(BoardTest, CollisionAgainstWallsFloorStackAndAboveTheTop) {
    PieceTemplate bar = kPieceTemplates[0];  // upright, in grid column 1
    PieceTemplate flatBar = bar;
    RotatePiece(flatBar);  // grid row 1, columns 0 to 3
    PieceTemplate blank = {};
    // The bar at (4, 10) covers rows 10 to 13 of column 6, so a cell at row 13, column 6 is hit
    // and one in column 7 is not. At y = 16 its last cell is in row 19, just above the floor.
    // Cells above row 0 hit nothing: at y = -3 only the lowest cell, in row 0, counts.
    struct Case {
        const char* what;
        const PieceTemplate* shape;
        int x, y;
        int stackRow, stackColumn;  // one solid well cell, or row -1 for none
        bool collides;
    } const cases[] = {
        {"upright bar on board column 1", &bar, -1, 0, -1, 0, false},
        {"upright bar over the left wall", &bar, -2, 0, -1, 0, true},
        {"upright bar on board column 10", &bar, 8, 0, -1, 0, false},
        {"upright bar over the right wall", &bar, 9, 0, -1, 0, true},
        {"turned bar next to the right wall", &flatBar, 8, 0, -1, 0, true},
        {"turned bar in the middle", &flatBar, 3, 0, -1, 0, false},
        {"upright bar resting on the floor", &bar, 0, 16, -1, 0, false},
        {"upright bar in the floor", &bar, 0, 17, -1, 0, true},
        {"bar mostly above the top, on a cell", &bar, 0, -3, 0, 2, true},
        {"bar mostly above the top, cell below it", &bar, 0, -3, 1, 2, false},
        {"bar entirely above the board", &bar, 0, -4, 0, 2, false},
        {"bar touching a stack cell", &bar, 4, 10, 13, 6, true},
        {"bar beside a stack cell", &bar, 4, 10, 13, 7, false},
        {"blank shape on a wall", &blank, -1, 0, -1, 0, false},
        {"blank shape in the floor", &blank, 0, 19, -1, 0, false},
    };
    for (const Case& c : cases) {
        // Each case sees only its own stack cell.
        ResetBoard();
        if (c.stackRow >= 0) game.board[c.stackRow][c.stackColumn] = 4;
        EXPECT_EQ(PieceCollides(*c.shape, c.x, c.y), c.collides) << c.what;
    }
}

TEST_F(BoardTest, EveryTemplateFitsAtTheSpawnPositionOfAnEmptyWell) {
    ResetBoard();
    for (int index = 0; index < kTemplateCount; ++index)
        EXPECT_FALSE(PieceCollides(kPieceTemplates[index], kSpawnX, kSpawnY)) << "template " << index;
}

TEST_F(BoardTest, TemplatesAndColoursMatchTheirIndices) {
    // Entry 0 is a filler: index 0 marks an empty cell, and the loop starts at 1.
    const std::uint32_t kExpected[] = {0, 0xFFFFFF, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x00FF00, 0x0000FF, 0xFF0000};
    for (int index = 1; index <= kTemplateCount; ++index)
        EXPECT_EQ(kCellColours[index], kExpected[index]) << "colour index " << index;
    const int kSizes[] = {4, 3, 3, 3, 3, 3, 2};
    for (int index = 0; index < kTemplateCount; ++index) {
        const PieceTemplate& shape = kPieceTemplates[index];
        EXPECT_EQ(shape.size, kSizes[index]) << "template " << index;
        int filled = 0;
        for (int cell = 0; cell < 16; ++cell) {
            if (shape.grid[cell] != '*') continue;
            ++filled;
            // Every filled cell must lie in the top left size by size square. Cell 6, for example,
            // is row 1, column 2.
            EXPECT_LT(cell / 4, shape.size) << "template " << index;
            EXPECT_LT(cell % 4, shape.size) << "template " << index;
        }
        EXPECT_EQ(filled, 4) << "template " << index;
    }
}

}  // namespace
