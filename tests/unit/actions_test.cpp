// The player's keys and the Pause command.
#include <gtest/gtest.h>

#include "fake_effects.h"

namespace {

// Feeds key codes and the pause toggle to the rules, then checks the global game and the list of
// recorded effects. SetUp gives each test a running game with an empty walled well and template 3
// at (4, 5). PlaceFreshPiece raises fullErase and clears the effects last, so a lowered hint or a
// recorded effect must come from the key under test. Game and effects carry over between the cases
// of a loop, so each pass has to set again whatever it checks.
constexpr unsigned kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kSpace = 0x20;
constexpr unsigned kNumpad2 = 0x62, kNumpad4 = 0x64, kNumpad5 = 0x65, kNumpad6 = 0x66;
constexpr unsigned kKeyA = 0x41, kEscape = 0x1B;

class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetToStartup();
        // Loading no rows still lays the walls and floor, which the startup state lacks.
        LoadWell({});
        game.state = STATE_RUNNING;
        PlaceFreshPiece(3, 4, 5);
    }
    // A piece in play with the full-erase hint set and nothing recorded yet.
    static void PlaceFreshPiece(int index, int x, int y) {
        PlacePiece(index, x, y);
        game.fullErase = true;
        effects.clear();
    }
};

TEST_F(ActionsTest, EachKeyOfTheMapActsAndOthersDoNothing) {
    // The expected turn comes from RotatePiece itself, so this test covers which key turns the
    // piece, not the shape of the turn.
    PieceTemplate turned = kPieceTemplates[3];
    RotatePiece(turned);
    struct Case {
        unsigned key;
        int expectedX;
        bool expectTurned;
        bool expectFastDrop;
        bool expectRepaint;
    } const cases[] = {
        {kLeft, 3, false, false, true},    {kNumpad4, 3, false, false, true}, {kRight, 5, false, false, true},
        {kNumpad6, 5, false, false, true}, {kUp, 4, true, false, true},       {kSpace, 4, true, false, true},
        {kNumpad5, 4, true, false, true},  {kDown, 4, false, true, false},    {kNumpad2, 4, false, true, false},
        {kKeyA, 4, false, false, false},   {kEscape, 4, false, false, false},
    };
    for (const Case& c : cases) {
        PlaceFreshPiece(3, 4, 5);
        // PlaceFreshPiece leaves fastDrop alone, so a soft-drop case would otherwise leak into the
        // next one.
        game.fastDrop = false;
        OnKeyDown(c.key);
        EXPECT_EQ(game.piece.x, c.expectedX) << "key " << c.key;
        EXPECT_EQ(game.piece.y, 5) << "key " << c.key;
        EXPECT_EQ(std::string(game.piece.shape.grid), c.expectTurned ? turned.grid : kPieceTemplates[3].grid)
            << "key " << c.key;
        EXPECT_EQ(game.fastDrop, c.expectFastDrop) << "key " << c.key;
        // Shifts and turns lower the hint and ask for one repaint; soft-drop keys and unmapped
        // keys do neither.
        EXPECT_EQ(game.fullErase, !c.expectRepaint) << "key " << c.key;
        EXPECT_EQ(effects.size(), c.expectRepaint ? 1u : 0u) << "key " << c.key << ": " << DescribeEffects();
    }
}

TEST_F(ActionsTest, AShiftIntoAWallOrTheStackStaysButStillRepaints) {
    struct Case {
        const char* what;
        int x;
        int direction;
        int stackColumn;  // a solid cell in row 6, or 0 for none
        int expectedX;
    } const cases[] = {
        {"left wall", 0, -1, 0, 0},          {"free to the left", 4, -1, 0, 3},  {"right wall", 7, +1, 0, 7},
        {"stack on the right", 4, +1, 8, 4}, {"stack on the left", 4, -1, 4, 4},
    };
    for (const Case& c : cases) {
        // Removes the stack cell of the case before.
        ResetBoard();
        // Row 6 holds the T's grid row 1 when y is 5. At x = 4 the T covers columns 5 to 7, so a
        // cell in column 8 stops a move right and one in column 4 a move left.
        if (c.stackColumn) game.board[6][c.stackColumn] = 2;
        PlaceFreshPiece(3, c.x, 5);  // the T: grid row 1 spans board columns x + 1 to x + 3
        bool moved = c.expectedX != c.x;
        OnKeyDown(c.direction < 0 ? kLeft : kRight);
        EXPECT_EQ(game.piece.x, c.expectedX) << c.what;
        EXPECT_EQ(game.fullErase, !moved) << c.what << ": only a move clears the full-erase hint";
        EXPECT_EQ(effects, (std::vector<Effect>{{EFFECT_REPAINT, 0}})) << c.what << ": " << DescribeEffects();
    }
}

TEST_F(ActionsTest, TheUprightBarTurnsOnlyAwayFromTheWalls) {
    for (int column = 1; column <= 10; ++column) {
        // The upright bar fills grid column 1, which lies on board column x + 2, so x is column -
        // 2.
        PlaceFreshPiece(0, column - 2, 5);
        // Turned, the bar covers board columns column - 1 to column + 2, which must stay within 1
        // to 10. On column 8 it reaches 10 and fits; on column 9 it would reach the wall at 11.
        bool expectTurned = column >= 2 && column <= 8;
        OnKeyDown(kUp);
        EXPECT_EQ(std::string(game.piece.shape.grid), expectTurned ? "    ****        " : kPieceTemplates[0].grid)
            << "bar on board column " << column;
        // Unlike a blocked shift, a blocked turn still lowers the hint.
        EXPECT_FALSE(game.fullErase) << "bar on board column " << column;
        EXPECT_EQ(effects.size(), 1u) << "bar on board column " << column;
    }
}

TEST_F(ActionsTest, ATurnBlockedByTheStackRestoresTheShape) {
    // At (4, 5) the turned T's lowest cell, grid row 2 and column 1, falls on board row 7, column
    // 6.
    game.board[7][6] = 4;  // below the T's centre: only the turned T covers it
    PlaceFreshPiece(3, 4, 5);
    OnKeyDown(kUp);
    EXPECT_EQ(std::string(game.piece.shape.grid), kPieceTemplates[3].grid);
    EXPECT_FALSE(game.fullErase);
}

TEST_F(ActionsTest, TurningTheSquareChangesNothingButTheHint) {
    PlaceFreshPiece(6, 4, 5);
    OnKeyDown(kSpace);
    EXPECT_EQ(std::string(game.piece.shape.grid), kPieceTemplates[6].grid);
    EXPECT_FALSE(game.fullErase);
    EXPECT_EQ(effects.size(), 1u);
}

// The resuming key is used up: even keys that would move, turn or drop the piece change only the
// state. An unmapped key resumes as well.
TEST_F(ActionsTest, AnyKeyResumesAPausedGameAndDoesNothingElse) {
    for (unsigned key : {kDown, kLeft, kUp, kKeyA}) {
        PlaceFreshPiece(3, 4, 5);
        game.state = STATE_PAUSED;
        game.fastDrop = false;
        OnKeyDown(key);
        EXPECT_EQ(game.state, STATE_RUNNING) << "key " << key;
        EXPECT_EQ(game.piece.x, 4) << "key " << key;
        EXPECT_EQ(std::string(game.piece.shape.grid), kPieceTemplates[3].grid) << "key " << key;
        EXPECT_FALSE(game.fastDrop) << "key " << key;
        EXPECT_TRUE(game.fullErase) << "key " << key << ": resuming wipes the status line";
        EXPECT_EQ(effects, (std::vector<Effect>{{EFFECT_REPAINT, 0}})) << "key " << key;
    }
    // The loop left the game running, so the same key now has its normal meaning.
    OnKeyDown(kDown);  // the held key's first repeat
    EXPECT_TRUE(game.fastDrop);
}

// Were a release ignored while paused, the piece would still be dropping fast after the game
// resumed.
TEST_F(ActionsTest, ReleasingASoftDropKeyEndsSoftDropInEveryState) {
    for (GameState state : {STATE_RUNNING, STATE_PAUSED, STATE_GAME_OVER}) {
        for (unsigned key : {kDown, kNumpad2}) {
            game.state = state;
            game.fastDrop = true;
            effects.clear();
            OnKeyUp(key);
            EXPECT_FALSE(game.fastDrop) << "state " << state << " key " << key;
            EXPECT_TRUE(effects.empty()) << "state " << state << " key " << key;
        }
    }
    game.fastDrop = true;
    OnKeyUp(kLeft);
    OnKeyUp(kUp);
    EXPECT_TRUE(game.fastDrop) << "other releases leave soft drop on";
}

// The repaint is asked for even when a finished game keeps its state.
TEST_F(ActionsTest, PauseTogglesRunningAndPausedAndLeavesAFinishedGame) {
    struct Case {
        GameState from;
        GameState to;
    } const cases[] = {
        {STATE_RUNNING, STATE_PAUSED}, {STATE_PAUSED, STATE_RUNNING}, {STATE_GAME_OVER, STATE_GAME_OVER}};
    for (const Case& c : cases) {
        game.state = c.from;
        effects.clear();
        TogglePause();
        EXPECT_EQ(game.state, c.to) << "from " << c.from;
        EXPECT_EQ(effects, (std::vector<Effect>{{EFFECT_REPAINT, 0}})) << "from " << c.from;
    }
}

TEST_F(ActionsTest, KeysMoveTheHiddenPieceOfAFinishedGameToo) {
    game.state = STATE_GAME_OVER;
    OnKeyDown(kRight);
    OnKeyDown(kDown);
    EXPECT_EQ(game.state, STATE_GAME_OVER);
    EXPECT_EQ(game.piece.x, 5);
    EXPECT_TRUE(game.fastDrop);
}

TEST_F(ActionsTest, TheBlankPieceBeforeTheFirstGameShiftsWithoutLimit) {
    // A blank piece has no filled cells, so nothing can collide and the shifts are never stopped.
    ResetToStartup();  // no board walls, blank piece
    for (int press = 0; press < 12; ++press) OnKeyDown(kRight);
    OnKeyDown(kUp);
    EXPECT_EQ(game.piece.x, 12);
    EXPECT_EQ(game.piece.shape.size, 0);
    EXPECT_FALSE(game.fullErase);
    // Twelve shifts and one turn: the turn asks for its repaint although a shape of size 0 stays
    // as it is.
    EXPECT_EQ(CountEffects(EFFECT_REPAINT, 0), 13);
}

}  // namespace
