// Locking a piece: its cells, its point, speed and level, and removal of full rows.
#include <gtest/gtest.h>

#include "fake_effects.h"

namespace {

// Locks pieces in a prepared well and checks what the rules leave behind in the shared `game` and
// in the recorded `effects`. A test loads rows, places a piece, and calls either LockPiece, which
// gives one point, sets speed and level from the new score and then removes full rows, or
// ClearFullRows alone, which gives only the row points. Rows given to LoadWell fill the well from
// the bottom, so the last string is row 19. Text index 0 is board column 1, because column 0 is
// the left wall.
class ScoringTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetToStartup();
        ResetBoard();
        game.state = STATE_RUNNING;
    }
    // A square resting in the bottom-left corner, ready to lock.
    static void PlaceSquareInTheCorner() { PlacePiece(6, 0, 18); }
};

// The limits are strict: a lock that brings the score to 200 changes nothing, while 201 gives
// speed 9 and level 1. Every limit passed sets the timer again on the way, so 401 leaves the
// periods 9 and then 8, not 8 alone.
TEST_F(ScoringTest, SpeedAndLevelFollowTheScoreAfterTheLocksPoint) {
    struct Case {
        int scoreBefore;
        int expectedSpeed;
        int expectedLevel;
        std::vector<int> expectedTimerPeriods;
    } const cases[] = {
        {0, 10, 3, {10}},  // below 200 the level stays as it was
        {198, 10, 3, {10}},
        {199, 4, 3, {}},  // exactly 200: no rule fires, nothing changes
        {200, 9, 1, {9}},
        {400, 8, 2, {9, 8}},
        {1000, 5, 5, {9, 8, 7, 6, 5}},
        {1799, 2, 8, {9, 8, 7, 6, 5, 4, 3, 2}},
        {1800, 1, 9, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {1999, 1, 9, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {2000, 1, 9, {9, 8, 7, 6, 5, 4, 3, 2, 1, 1}},
        {5000, 1, 9, {9, 8, 7, 6, 5, 4, 3, 2, 1, 1}},
    };
    for (const Case& c : cases) {
        ResetBoard();
        PlaceSquareInTheCorner();
        game.score = c.scoreBefore;
        // No rule pairs speed 4 with level 3, so either value in a result means that it was not
        // touched.
        game.speed = 4;
        game.level = 3;
        effects.clear();
        LockPiece();
        EXPECT_EQ(game.score, c.scoreBefore + 1);
        EXPECT_EQ(game.speed, c.expectedSpeed) << "score " << game.score;
        EXPECT_EQ(game.level, c.expectedLevel) << "score " << game.score;
        EXPECT_EQ(TimerPeriods(), c.expectedTimerPeriods) << "score " << game.score << ": " << DescribeEffects();
    }
}

TEST_F(ScoringTest, ALockWritesItsColourPlaysItsCueAndRepaintsWithoutFullEraseWhenNoRowGoes) {
    PlaceSquareInTheCorner();
    game.fullErase = false;
    LockPiece();
    EXPECT_EQ(WellText()[18], "77........");
    EXPECT_EQ(WellText()[19], "77........");
    // The order counts: cue, then timer, then repaint. The timer is 10 because the score is only
    // 1.
    const std::vector<Effect> expected = {{EFFECT_CUE, CUE_LOCK}, {EFFECT_TIMER, 10}, {EFFECT_REPAINT, 0}};
    EXPECT_EQ(effects, expected) << "got " << DescribeEffects();
    EXPECT_FALSE(game.fullErase);
    EXPECT_FALSE(game.rowsCleared);
}

// The first lock makes 196, which sets speed 10, and only then does the full row add 10. The
// second lock sees 207 and moves on to speed 9 and level 1.
TEST_F(ScoringTest, RowPointsChangeSpeedOnlyAtTheNextLock) {
    LoadWell({"..44444444"});
    PlaceSquareInTheCorner();
    game.score = 195;
    LockPiece();
    EXPECT_EQ(game.score, 206);
    EXPECT_EQ(game.speed, 10);
    EXPECT_EQ(game.level, 0);
    PlaceSquareInTheCorner();
    game.piece.y = 17;  // on top of the square that stayed behind
    LockPiece();
    EXPECT_EQ(game.score, 207);
    EXPECT_EQ(game.speed, 9);
    EXPECT_EQ(game.level, 1);
}

TEST_F(ScoringTest, FourRowsAtOnceScoreFortyAndDropTheRestByFour) {
    LoadWell({
        "...3......",
        "55555.5555",
        "55555.5555",
        "55555.5555",
        "55555.5555",
    });
    PlacePiece(0, 4, 16);  // upright bar in board column 6
    effects.clear();
    LockPiece();
    // One point for the lock and ten for each of the four rows.
    EXPECT_EQ(game.score, 41);
    EXPECT_EQ(CountEffects(EFFECT_CUE, CUE_ROW), 4);
    EXPECT_EQ(effects.front(), (Effect{EFFECT_CUE, CUE_LOCK}));
    EXPECT_EQ(WellText()[19], "...3......");
    EXPECT_EQ(WellText()[18], "..........");
    EXPECT_TRUE(game.fullErase);
    EXPECT_TRUE(game.rowsCleared);
    EXPECT_EQ(effects.back(), (Effect{EFFECT_REPAINT, 0}));
}

TEST_F(ScoringTest, FullRowsWithAPartialRowBetweenAreBothRemoved) {
    LoadWell({
        "1.........",  // row 15
        "2222222222",  // row 16, full
        ".3........",  // row 17
        "4444444444",  // row 18, full
        "..5.......",  // row 19
    });
    game.board[0][4] = 6;  // the top row moves down with the rest
    ClearFullRows();
    // No lock took place, so there are just the two rows' points.
    EXPECT_EQ(game.score, 20);
    std::vector<std::string> well = WellText();
    // Two rows went from below row 0, so its cell lands in row 2.
    for (int row = 0; row < 17; ++row) EXPECT_EQ(well[row], row == 2 ? "...6......" : "..........") << "row " << row;
    EXPECT_EQ(well[17], "1.........");
    EXPECT_EQ(well[18], ".3........");
    EXPECT_EQ(well[19], "..5.......");
}

TEST_F(ScoringTest, AFullTopRowIsReplacedByAnEmptyRow) {
    LoadWell({"6........."});
    for (int column = 1; column <= 10; ++column) game.board[0][column] = 2;
    ClearFullRows();
    EXPECT_EQ(game.score, 10);
    EXPECT_EQ(WellText()[0], "..........");
    EXPECT_EQ(WellText()[19], "6.........");
    // Row 20, below the visible well, is included: shifting rows must not disturb the walls' -1.
    for (int row = 0; row <= 20; ++row) {
        EXPECT_EQ(game.board[row][0], -1) << "left wall, row " << row;
        EXPECT_EQ(game.board[row][11], -1) << "right wall, row " << row;
    }
}

// Nine filled cells are not enough, wherever the gap is. Without a full row there is not even a
// repaint.
TEST_F(ScoringTest, AWellWithoutFullRowsIsLeftAlone) {
    LoadWell({"777777777.", "7.77777777"});
    game.fullErase = false;
    ClearFullRows();
    EXPECT_EQ(game.score, 0);
    EXPECT_FALSE(game.fullErase);
    EXPECT_TRUE(effects.empty()) << "got " << DescribeEffects();
}

}  // namespace
