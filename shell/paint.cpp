// Draws the well, the falling piece, score and level, the preview, the status line and the frame.
#include "paint.h"

#include "game.h"
#include "main_window.h"
#include "shell.h"

constexpr COLORREF kBlack = 0x00000000;
constexpr COLORREF kScoreTextColour = 0x00FF3232;
constexpr COLORREF kStatusTextColour = 0x00FF1EFF;

// clang-format off: clang-format 14 reads `a * b` in these initialisers as a declaration of a pointer
constexpr int kWellWidth = 10;
constexpr int kWellHeight = 20;
constexpr RECT kWellRect = {0, 0, kWellWidth* kCellSize, kWellHeight* kCellSize};
constexpr RECT kScoreBox = {5, 305, 150, 340};
constexpr POINT kScoreText = {5, 305};
constexpr POINT kLevelText = {5, 330};
constexpr int kPreviewColumn = 9;  // in cells; the box spans columns 9 to 13 and rows 21 to 25
constexpr int kPreviewRow = 21;
constexpr RECT kPreviewBox = {kPreviewColumn * kCellSize, kPreviewRow* kCellSize, (kPreviewColumn + 5) * kCellSize,
                              (kPreviewRow + 5) * kCellSize};
constexpr POINT kStatusText = {0, 390};
// clang-format on

static const char kPausedText[] = "PAUSED...";
static const char kGameOverText[] = "* G A M E   O V E R *";

int PictureHeight(HWND window) {
    HDC dc = GetDC(window);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(window, dc);
    const int statusLineFoot = kStatusText.y + static_cast<int>(metrics.tmHeight);
    return statusLineFoot > kMainClientHeight ? statusLineFoot : kMainClientHeight;
}

static void EraseBlack(HDC dc, const RECT& area) {
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

static HBRUSH SelectSolidBrush(HDC dc, COLORREF colour, HBRUSH* previous) {
    LOGBRUSH description = {BS_SOLID, colour, 0};
    HBRUSH brush = CreateBrushIndirect(&description);
    *previous = static_cast<HBRUSH>(SelectObject(dc, brush));
    return brush;
}

static void ReleaseSolidBrush(HDC dc, HBRUSH brush, HBRUSH previous) {
    SelectObject(dc, previous);
    DeleteObject(brush);
}

// One cell with the current pen: a black outline round its colour.
static void DrawCellAt(HDC dc, int left, int top) { Rectangle(dc, left, top, left + kCellSize, top + kCellSize); }

static void DrawCellInColour(HDC dc, int left, int top, COLORREF colour) {
    HBRUSH previous;
    HBRUSH brush = SelectSolidBrush(dc, colour, &previous);
    DrawCellAt(dc, left, top);
    ReleaseSolidBrush(dc, brush, previous);
}

static void EraseBackground(HDC dc, const FallingPiece& piece, int size) {
    if (game.fullErase) {
        RECT client;
        GetClientRect(mainWindow, &client);
        EraseBlack(dc, client);
        return;
    }
    // Only the piece's neighbourhood, one cell round its square.
    RECT around = {kCellSize * (piece.x - 1), kCellSize * (piece.y - 1), kCellSize * (piece.x + 1) + kCellSize * size,
                   kCellSize * (piece.y + 1) + kCellSize * size};
    EraseBlack(dc, around);
}

static void DrawWell(HDC dc) {
    for (int row = 0; row < kWellHeight; ++row) {
        for (int column = 0; column < kWellWidth; ++column) {
            int cell = game.board[row][column + 1];
            COLORREF colour = cell == 0 ? kBlack : kCellColours[cell];
            DrawCellInColour(dc, column * kCellSize, row * kCellSize, colour);
        }
    }
}

static void DrawFallingPiece(HDC dc, const PieceTemplate& shape) {
    HBRUSH previous;
    HBRUSH brush = SelectSolidBrush(dc, kCellColours[game.piece.colour], &previous);
    for (int row = 0; row < shape.size; ++row) {
        for (int column = 0; column < shape.size; ++column) {
            if (IsFilled(shape, row, column))
                DrawCellAt(dc, kCellSize * (game.piece.x + column), kCellSize * (game.piece.y + row));
        }
    }
    ReleaseSolidBrush(dc, brush, previous);
}

static void DrawNumberLine(HDC dc, POINT at, const char* format, int value) {
    char line[32];
    int length = wsprintfA(line, format, value);
    TextOutA(dc, at.x, at.y, line, length);
}

static void DrawScoreBox(HDC dc) {
    EraseBlack(dc, kScoreBox);
    SetTextColor(dc, kScoreTextColour);
    SetBkColor(dc, kBlack);
    DrawNumberLine(dc, kScoreText, "SCORE: %d", game.score);
    DrawNumberLine(dc, kLevelText, "LEVEL: %d", game.level);
}

static void DrawPreview(HDC dc) {
    EraseBlack(dc, kPreviewBox);
    const PieceTemplate& next = kPieceTemplates[game.nextPiece];
    for (int row = 0; row < next.size; ++row) {
        for (int column = 0; column < next.size; ++column) {
            COLORREF colour = IsFilled(next, row, column) ? kCellColours[game.nextPiece + 1] : kBlack;
            DrawCellInColour(dc, kPreviewBox.left + kCellSize * column, kPreviewBox.top + kCellSize * row, colour);
        }
    }
}

static void DrawStatusLine(HDC dc) {
    const char* text = nullptr;
    int length = 0;
    if (game.state == STATE_PAUSED) {
        text = kPausedText;
        length = sizeof kPausedText - 1;
    } else if (game.state == STATE_GAME_OVER) {
        text = kGameOverText;
        length = sizeof kGameOverText - 1;
    }
    if (!text) return;
    SetTextColor(dc, kStatusTextColour);
    SetBkColor(dc, kBlack);
    TextOutA(dc, kStatusText.x, kStatusText.y, text, length);
}

void PaintGameWindow() {
    PieceTemplate shape = game.piece.shape;  // this paint's copy of the falling shape
    HDC dc = GetDC(mainWindow);              // the whole client area, whatever was invalid
    PAINTSTRUCT paint;
    BeginPaint(mainWindow, &paint);  // only validates

    EraseBackground(dc, game.piece, shape.size);
    DrawWell(dc);
    if (game.state == STATE_RUNNING) DrawFallingPiece(dc, shape);
    DrawScoreBox(dc);
    DrawPreview(dc);

    EndPaint(mainWindow, &paint);
    game.fullErase = true;

    // [quirk status-after-endpaint] The status line and the well's frame go on after EndPaint, through the context that
    // covers the whole client area.
    DrawStatusLine(dc);
    FrameRect(dc, &kWellRect, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));  // last, over the outer cells
    ReleaseDC(mainWindow, dc);
}
