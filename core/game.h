// The rules of play: board and pieces, the one game record, and the operations on it.
#pragma once

#include <cstdint>

constexpr int kBoardRows = 21;     // rows 0 to 19 are the well, row 20 the floor
constexpr int kBoardColumns = 12;  // columns 1 to 10 are the well, 0 and 11 the walls
constexpr int kWellBottomRow = 19;
constexpr int kWallCell = -1;
constexpr int kCellSize = 15;  // pixels per cell edge on screen
constexpr int kTemplateCount = 7;
constexpr int kSpawnX = 4;
constexpr int kSpawnY = 0;

using Board = std::int32_t[kBoardRows][kBoardColumns];

struct PieceTemplate {
    std::int32_t size;  // 2, 3 or 4: the edge of the square the shape turns in
    char grid[17];      // 4 x 4, row-major, '*' filled
};

struct FallingPiece {
    PieceTemplate shape;
    std::int32_t colour;  // colour index, template index + 1
    std::int32_t x;       // grid column c lies on board column x + c + 1
    std::int32_t y;       // grid row r lies on board row y + r
};

enum GameState { STATE_GAME_OVER = 0, STATE_RUNNING = 1, STATE_PAUSED = 2 };

// Initialised to the values at program start: no walls until the first game, a blank piece.
struct Game {
    Board board = {};
    FallingPiece piece = {};
    std::int32_t nextPiece = 0;
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::int32_t speed = 10;  // ticks per gravity step, and the tick period in ms
    std::int32_t tickCount = 0;
    bool fastDrop = false;
    GameState state = STATE_GAME_OVER;
    bool fullErase = true;  // paint hint: erase everything, or only around the piece
    bool rowsCleared = false;
};

extern const PieceTemplate kPieceTemplates[kTemplateCount];
extern const std::uint32_t kCellColours[kTemplateCount + 1];  // 0x00BBGGRR by colour index

extern Game game;

// Empties the well and lays the walls and the floor.
void ResetBoard();
// True when the shape's 4 x 4 grid has a cell at (row, column).
bool IsFilled(const PieceTemplate& shape, int row, int column);
// True when the shape at offsets (x, y) overlaps a solid cell inside the board.
bool PieceCollides(const PieceTemplate& shape, int x, int y);
// Turns the shape one step in place (counter-clockwise for size 3, transposed for size 4).
void RotatePiece(PieceTemplate& shape);

// Starts a fresh game, in any state.
void NewGame();
// One timer tick: counts towards the next gravity step and performs it.
void GameTick();
// Brings template index into play at the top; ends the game when it does not fit.
void SpawnPiece(int index);
// Fixes the falling piece into the board, scores it and removes full rows.
void LockPiece();
// Removes every full row of the well, scoring each.
void ClearFullRows();

// A key press (virtual-key code): resumes a paused game, or shifts, turns or soft-drops.
void OnKeyDown(unsigned virtualKey);
// A key release: ends soft drop when it is the soft-drop key.
void OnKeyUp(unsigned virtualKey);
// The Pause command: running and paused swap, a finished game stays finished.
void TogglePause();
// Moves the piece one column (-1 left, +1 right) unless that collides.
void ShiftPiece(int direction);
// Turns the piece one step unless the turned shape collides.
void TryRotate();
