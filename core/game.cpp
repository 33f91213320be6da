// The rules of play over the one game record.
#include "game.h"

#include <cstdlib>
#include <cstring>

#include "effects.h"

// clang-format off
const PieceTemplate kPieceTemplates[kTemplateCount] = {
    {4, " *   *   *   *  "},
    {3, " **  *   *      "},
    {3, "**   *   *      "},
    {3, " *  ***         "},
    {3, "**   **         "},
    {3, " ** **          "},
    {2, "**  **          "},
};
// clang-format on

const std::uint32_t kCellColours[kTemplateCount + 1] = {
    0x00000000,  // index 0 is an empty cell, drawn black
    0x00FFFFFF,  // white
    0x0000FFFF,  // yellow
    0x00FF00FF,  // magenta
    0x00FFFF00,  // cyan
    0x0000FF00,  // green
    0x000000FF,  // red
    0x00FF0000,  // blue
};

enum KeyAction { KEY_SHIFT_LEFT, KEY_SHIFT_RIGHT, KEY_TURN, KEY_SOFT_DROP };

struct KeyBinding {
    unsigned virtualKey;
    KeyAction action;
};

// Virtual-key codes mapped to actions. No code appears twice, so OnKeyDown can stop at its first
// match, and a code that is not listed does nothing.
constexpr KeyBinding kKeyMap[] = {
    {0x25, KEY_SHIFT_LEFT},   // left arrow
    {0x64, KEY_SHIFT_LEFT},   // numpad 4
    {0x27, KEY_SHIFT_RIGHT},  // right arrow
    {0x66, KEY_SHIFT_RIGHT},  // numpad 6
    {0x26, KEY_TURN},         // up arrow
    {0x20, KEY_TURN},         // space
    {0x65, KEY_TURN},         // numpad 5
    {0x28, KEY_SOFT_DROP},    // down arrow
    {0x62, KEY_SOFT_DROP},    // numpad 2
};

// Speed is both the ticks per row and the tick period, so the nominal time per row is its square:
// 9 gives 81 ms, 10 gives 100 ms. The first lock brings the score to 1, and UpdateSpeedAndLevel
// then sets kBaseSpeed.
constexpr int kFirstSpeed = 9;  // the first piece of a game falls a little faster
constexpr int kBaseSpeed = 10;
constexpr int kPointsPerLevel = 200;
constexpr int kTopLevel = 9;
constexpr int kTopSpeedScore = 2000;

Game game;

static int RandomTemplate() { return std::rand() % kTemplateCount; }

bool IsFilled(const PieceTemplate& shape, int row, int column) { return shape.grid[row * 4 + column] == '*'; }

// Walls and floor are nonzero cells, so PieceCollides stops a piece at the edges by the same test
// as for locked cells.
void ResetBoard() {
    std::memset(game.board, 0, sizeof game.board);
    for (int row = 0; row < kBoardRows; ++row) {
        game.board[row][0] = kWallCell;
        game.board[row][kBoardColumns - 1] = kWallCell;
    }
    for (int column = 0; column < kBoardColumns; ++column) game.board[kBoardRows - 1][column] = kWallCell;
}

// x may be negative: the bar fills grid column 1, so at x = -1 it stands on board column 1, and at
// x = -2 it meets the wall in column 0. Grid cells that fall outside the board are skipped and
// never count as a collision.
bool PieceCollides(const PieceTemplate& shape, int x, int y) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            int row = y + r;
            int column = x + c + 1;
            if (row < 0 || row >= kBoardRows || column < 0 || column >= kBoardColumns) continue;
            if (game.board[row][column] != 0 && IsFilled(shape, r, c)) return true;
        }
    }
    return false;
}

void RotatePiece(PieceTemplate& shape) {
    char turned[17];
    // Starting from a full copy keeps what the loops leave alone: the whole grid at size 2, the
    // fourth row and column at size 3, and the terminating null.
    std::memcpy(turned, shape.grid, sizeof turned);
    if (shape.size == 3) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) turned[(2 - c) * 4 + r] = shape.grid[r * 4 + c];
    } else if (shape.size == 4) {
        // Swapping rows and columns turns the bar in column 1 into a bar in row 1, and the next
        // turn restores it, so it has just two positions.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) turned[r * 4 + c] = shape.grid[c * 4 + r];
    }
    std::memcpy(shape.grid, turned, sizeof turned);
}

void NewGame() {
    game.score = 0;
    game.level = 0;
    game.speed = kFirstSpeed;
    RestartTickTimer(game.speed);
    // The board must be emptied before the spawn, or leftover cells could block the new piece and
    // send SpawnPiece down its game-over path.
    ResetBoard();
    SpawnPiece(RandomTemplate());
    game.nextPiece = RandomTemplate();
    game.state = STATE_RUNNING;
    game.fastDrop = false;
    EnablePauseCommand(true);
    RequestRepaint();
}

void GameTick() {
    if (game.state == STATE_GAME_OVER) {
        EnablePauseCommand(false);
        return;
    }
    if (game.state != STATE_RUNNING) return;

    ++game.tickCount;
    // At speed 10 the piece falls on the tenth tick; with soft drop held it falls one row on every
    // tick.
    if (!game.fastDrop && game.tickCount < game.speed) return;
    game.tickCount = 0;
    ++game.piece.y;
    // The step is taken first and undone on contact, so LockPiece gets the last free position.
    if (PieceCollides(game.piece.shape, game.piece.x, game.piece.y)) {
        --game.piece.y;
        LockPiece();
        SpawnPiece(game.nextPiece);
        game.nextPiece = RandomTemplate();
    }
    // [quirk lock-erase-hint] After a lock this partial-erase hint replaces the full erase a row removal asked for.
    game.fullErase = false;
    RequestRepaint();
}

void SpawnPiece(int index) {
    game.piece.shape = kPieceTemplates[index];
    game.piece.colour = index + 1;
    game.piece.x = kSpawnX;
    game.piece.y = kSpawnY;
    if (!PieceCollides(game.piece.shape, kSpawnX, kSpawnY)) {
        RequestRepaint();
        return;
    }
    // The piece that does not fit is still locked, over whatever cells it overlaps, so its point
    // and any row it completes are in the score before the dialog opens.
    LockPiece();
    game.state = STATE_GAME_OVER;
    RequestRepaint();
    PlayCue(CUE_GAME_OVER);
    RunNameDialog();
}

static void SetSpeed(int speed) {
    game.speed = speed;
    RestartTickTimer(speed);
}

// The speed rules after each lock. Every rule that holds restarts the timer, so a high score restarts it several
// times, and a score of exactly 200, which no rule meets, not at all.
static void UpdateSpeedAndLevel() {
    // Levels are tried upwards and the last that holds wins: a score of 450 passes 200 and 400,
    // setting speed 9, then 8, and ends at level 2.
    for (int level = 1; level <= kTopLevel; ++level) {
        if (game.score > kPointsPerLevel * level) {
            game.level = level;
            SetSpeed(kBaseSpeed - level);
        }
    }
    if (game.score < kPointsPerLevel) SetSpeed(kBaseSpeed);
    if (game.score > kTopSpeedScore) SetSpeed(1);
}

// Board indices are not checked here, so the piece must lie inside the board. Speed and level are
// settled before rows are cleared, so row points count towards them only at the next lock: from
// 195, a lock that clears one row is judged at 196 and leaves 206.
void LockPiece() {
    const FallingPiece& piece = game.piece;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (IsFilled(piece.shape, r, c)) game.board[piece.y + r][piece.x + c + 1] = piece.colour;
    PlayCue(CUE_LOCK);
    ++game.score;
    UpdateSpeedAndLevel();
    RequestRepaint();
    ClearFullRows();
}

static bool RowIsFull(int row) {
    for (int column = 1; column < kBoardColumns - 1; ++column)
        if (game.board[row][column] == 0) return false;
    return true;
}

static void RemoveRow(int row) {
    // Copying runs upwards so that each row is read before it is overwritten. The wall columns are
    // left out, and row 0, with nothing above it, is emptied.
    for (int rr = row; rr >= 1; --rr)
        for (int column = 1; column < kBoardColumns - 1; ++column) game.board[rr][column] = game.board[rr - 1][column];
    for (int column = 1; column < kBoardColumns - 1; ++column) game.board[0][column] = 0;
}

void ClearFullRows() {
    game.rowsCleared = false;
    int row = kWellBottomRow;
    // The loop ends because each removal brings an empty row in at the top. Rows score 10 each
    // with no bonus, so two at once give 20.
    while (row >= 0) {
        if (!RowIsFull(row)) {
            --row;
            continue;
        }
        game.score += 10;
        game.rowsCleared = true;
        PlayCue(CUE_ROW);
        RemoveRow(row);  // the same row is tested again: it now holds the one above
    }
    if (game.rowsCleared) {
        game.fullErase = true;
        RequestRepaint();
    }
}

void OnKeyDown(unsigned virtualKey) {
    if (game.state == STATE_PAUSED) {
        game.state = STATE_RUNNING;  // the resuming key does nothing else
        RequestRepaint();
        return;
    }
    for (const KeyBinding& binding : kKeyMap) {
        if (binding.virtualKey != virtualKey) continue;
        switch (binding.action) {
        case KEY_SHIFT_LEFT:
            ShiftPiece(-1);
            break;
        case KEY_SHIFT_RIGHT:
            ShiftPiece(+1);
            break;
        case KEY_TURN:
            TryRotate();
            break;
        case KEY_SOFT_DROP:
            game.fastDrop = true;
            break;
        }
        return;
    }
}

// The game state is not consulted, so letting go of the key during a pause still ends soft drop.
void OnKeyUp(unsigned virtualKey) {
    for (const KeyBinding& binding : kKeyMap)
        if (binding.virtualKey == virtualKey && binding.action == KEY_SOFT_DROP) game.fastDrop = false;
}

void TogglePause() {
    if (game.state == STATE_RUNNING)
        game.state = STATE_PAUSED;
    else if (game.state == STATE_PAUSED)
        game.state = STATE_RUNNING;
    RequestRepaint();
}

void ShiftPiece(int direction) {
    game.piece.x += direction;
    if (PieceCollides(game.piece.shape, game.piece.x, game.piece.y))
        game.piece.x -= direction;
    else
        game.fullErase = false;
    RequestRepaint();
}

void TryRotate() {
    RotatePiece(game.piece.shape);
    // Three more turns undo the first: four quarter turns come full circle at size 3, an even
    // number of transpositions cancels out at size 4, and size 2 never changes.
    if (PieceCollides(game.piece.shape, game.piece.x, game.piece.y))
        for (int turn = 0; turn < 3; ++turn) RotatePiece(game.piece.shape);
    game.fullErase = false;
    RequestRepaint();
}
