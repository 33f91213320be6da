// Drawing the game window from the game record.
#pragma once

#include <windows.h>

// Draws the whole client area of mainWindow for one WM_PAINT and validates it.
void PaintGameWindow();
// How tall the window's client area must be for the whole picture: down to the foot of the status line in the
// window's default font, and never less than 406 pixels, which the classic 16-pixel System face just fills.
int PictureHeight(HWND window);
