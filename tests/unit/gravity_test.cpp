// Starting a game, gravity per tick, spawning and the end of a game.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fake_effects.h"

namespace {

// Calls the game functions directly and checks both the global game record and the ordered list of
// recorded effects. Each test begins from program-start values; those about play call NewGame,
// then overwrite single fields to build the situation they need. Where a draw is checked, rand is
// reseeded just before the call that draws, so the result is known.
class GravityTest : public ::testing::Test {
protected:
    void SetUp() override { ResetToStartup(); }
};

// The two template indices NewGame will draw after srand(seed).
void PredictDraws(unsigned seed, int& first, int& second) {
    std::srand(seed);
    first = std::rand() % kTemplateCount;
    second = std::rand() % kTemplateCount;
    // Seeds again so that the code under test draws the same two numbers; a rand call in between
    // would shift them.
    std::srand(seed);
}

// Counts ticks from 1, and gives -1 if 100 of them leave the piece in its row.
int TicksUntilTheFirstStep() {
    int startY = game.piece.y;
    for (int tick = 1; tick <= 100; ++tick) {
        GameTick();
        if (game.piece.y != startY) return tick;
    }
    return -1;
}

TEST_F(GravityTest, ProgramStartsFinishedWithAnEmptyRecord) {
    EXPECT_EQ(game.state, STATE_GAME_OVER);
    EXPECT_EQ(game.speed, 10);
    EXPECT_TRUE(game.fullErase);
    EXPECT_EQ(game.nextPiece, 0);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.piece.shape.size, 0);
    EXPECT_EQ(game.board[20][0], 0) << "walls appear only with the first game";
}

TEST_F(GravityTest, NewGameStartsAFreshRunningGame) {
    int first = 0, second = 0;
    PredictDraws(17, first, second);
    // These leftovers of an earlier game differ from the values expected below, so a field that
    // NewGame fails to reset shows up.
    game.score = 345;
    game.level = 1;
    game.fastDrop = true;
    game.state = STATE_PAUSED;
    game.board[10][3] = 5;

    NewGame();

    EXPECT_EQ(game.state, STATE_RUNNING);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.level, 0);
    EXPECT_EQ(game.speed, 9);
    EXPECT_FALSE(game.fastDrop);
    EXPECT_EQ(game.board[10][3], 0);
    EXPECT_EQ(game.board[20][5], -1);
    EXPECT_EQ(game.piece.colour, first + 1);
    EXPECT_EQ(game.piece.x, 4);
    EXPECT_EQ(game.piece.y, 0);
    EXPECT_EQ(std::string(game.piece.shape.grid), kPieceTemplates[first].grid);
    EXPECT_EQ(game.nextPiece, second);
    const std::vector<Effect> expected = {
        {EFFECT_TIMER, 9}, {EFFECT_REPAINT, 0}, {EFFECT_PAUSE_COMMAND, 1}, {EFFECT_REPAINT, 0}};
    EXPECT_EQ(effects, expected) << "got " << DescribeEffects();
}

TEST_F(GravityTest, PieceFallsOneRowEverySpeedTicksOrEveryTickInSoftDrop) {
    struct Case {
        int speed;
        bool fastDrop;
        int expectedTicks;
    } const cases[] = {{9, false, 9}, {10, false, 10}, {1, false, 1}, {9, true, 1}};
    for (const Case& c : cases) {
        ResetToStartup();
        NewGame();
        game.speed = c.speed;
        game.tickCount = 0;
        game.fastDrop = c.fastDrop;
        // NewGame records effects of its own; without them the list holds just what the ticks
        // caused, which is one repaint even when the step took 9 or 10 ticks.
        effects.clear();
        EXPECT_EQ(TicksUntilTheFirstStep(), c.expectedTicks) << "speed " << c.speed << " fastDrop " << c.fastDrop;
        EXPECT_EQ(game.piece.y, 1);
        EXPECT_EQ(game.tickCount, 0);
        EXPECT_FALSE(game.fullErase);
        EXPECT_EQ(effects, (std::vector<Effect>{{EFFECT_REPAINT, 0}}))
            << "only the step repaints; got " << DescribeEffects();
    }
}

// A new game has speed 9, and from zero the step comes on tick 9. A counter starting at 9 is
// already beyond that point, so the step must not depend on the two being equal.
TEST_F(GravityTest, NewGameKeepsTheTickCounterSoAHighCounterStepsAtOnce) {
    NewGame();
    game.tickCount = 9;
    NewGame();
    EXPECT_EQ(TicksUntilTheFirstStep(), 1);
}

TEST_F(GravityTest, ReleasingSoftDropRestoresThePaceFromTheLastStep) {
    NewGame();
    game.fastDrop = true;
    GameTick();
    GameTick();
    EXPECT_EQ(game.piece.y, 2);
    // Each soft-drop step also put the counter back to zero, so a full 9 ticks must pass again.
    game.fastDrop = false;
    EXPECT_EQ(TicksUntilTheFirstStep(), game.speed);
}

TEST_F(GravityTest, AStepIntoTheStackLocksSpawnsTheNextPieceAndDrawsANewPreview) {
    NewGame();
    LoadWell({});
    PlacePiece(6, 0, 18);  // the square, on the floor
    game.nextPiece = 3;
    game.fastDrop = true;
    int next = 0, unused = 0;
    // NewGame has already made its two draws, so the preview drawn by the tick is the first number
    // after this seed.
    PredictDraws(5, next, unused);

    GameTick();

    EXPECT_EQ(WellText()[18], "77........");
    EXPECT_EQ(WellText()[19], "77........");
    EXPECT_EQ(game.score, 1);
    EXPECT_EQ(game.piece.colour, 4) << "the previewed template comes into play";
    EXPECT_EQ(game.piece.y, 0);
    EXPECT_EQ(game.nextPiece, next);
    EXPECT_TRUE(game.fastDrop) << "a lock leaves soft drop on";
    EXPECT_FALSE(game.fullErase);
    EXPECT_EQ(game.state, STATE_RUNNING);
}

TEST_F(GravityTest, TicksOutsideARunningGameOnlyGrayPauseWhenFinished) {
    NewGame();
    FallingPiece before = game.piece;
    game.state = STATE_PAUSED;
    game.tickCount = 4;
    effects.clear();
    GameTick();
    EXPECT_TRUE(effects.empty()) << "paused: got " << DescribeEffects();
    EXPECT_EQ(game.tickCount, 4);

    game.state = STATE_GAME_OVER;
    GameTick();
    EXPECT_EQ(effects, (std::vector<Effect>{{EFFECT_PAUSE_COMMAND, 0}})) << "got " << DescribeEffects();
    EXPECT_EQ(game.piece.y, before.y);
    EXPECT_EQ(game.tickCount, 4);
}

TEST_F(GravityTest, ASpawnThatDoesNotFitLocksScoresAndEndsTheGame) {
    NewGame();
    LoadWell({});
    game.board[0][6] = 2;  // under the bar's cells at the spawn position
    game.board[2][6] = 2;
    game.board[1][9] = 3;  // beside them, untouched
    game.score = 50;
    effects.clear();
    GameState stateInDialog = STATE_RUNNING;
    int scoreInDialog = -1;
    // Runs while SpawnPiece is still waiting for the dialog, so the game must already count as
    // finished by then. The nested tick then only grays Pause, which is the last effect expected
    // below.
    onNameDialog = [&] {
        stateInDialog = game.state;
        scoreInDialog = game.score;
        GameTick();  // the dialog's loop keeps dispatching ticks
    };

    SpawnPiece(0);

    EXPECT_EQ(game.state, STATE_GAME_OVER);
    EXPECT_EQ(stateInDialog, STATE_GAME_OVER);
    EXPECT_EQ(scoreInDialog, 51) << "the piece that cannot be placed still scores";
    // The bar replaces the 2s in rows 0 and 2 of column 6: locking a piece that does not fit
    // overwrites what was there.
    for (int row = 0; row < 4; ++row) EXPECT_EQ(game.board[row][6], 1) << "row " << row << " shows the bar";
    EXPECT_EQ(game.board[1][9], 3);
    const std::vector<Effect> expected = {
        {EFFECT_CUE, CUE_LOCK},      {EFFECT_TIMER, 10},      {EFFECT_REPAINT, 0},      {EFFECT_REPAINT, 0},
        {EFFECT_CUE, CUE_GAME_OVER}, {EFFECT_NAME_DIALOG, 0}, {EFFECT_PAUSE_COMMAND, 0}};
    EXPECT_EQ(effects, expected) << "got " << DescribeEffects();
}

TEST_F(GravityTest, TheTickThatEndsAGameStillDrawsANewPreviewAfterTheDialog) {
    NewGame();
    LoadWell({});
    game.board[2][1] = 5;  // under the square in the corner, which cannot fall
    // The square at x 0 covers columns 0 and 1, so at the spawn position, x 4, it covers 4 and 5
    // and hits this cell.
    game.board[1][5] = 5;  // where the next square would spawn
    PlacePiece(6, 0, 0);
    game.nextPiece = 6;
    game.fastDrop = true;
    int next = 0, unused = 0;
    PredictDraws(9, next, unused);
    int previewInDialog = -1;
    onNameDialog = [&] { previewInDialog = game.nextPiece; };

    GameTick();

    EXPECT_EQ(game.state, STATE_GAME_OVER);
    EXPECT_EQ(previewInDialog, 6);
    // The tick carries on once the dialog closes: the preview was still 6 inside it, and the new
    // one is drawn afterwards.
    EXPECT_EQ(game.nextPiece, next);
    EXPECT_EQ(game.score, 2) << "one point for the locked square, one for the square that ends the game";
    ASSERT_FALSE(effects.empty());
    EXPECT_EQ(effects.back(), (Effect{EFFECT_REPAINT, 0}));
}

}  // namespace
