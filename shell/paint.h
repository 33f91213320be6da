// Drawing the game window from the game record.
#pragma once

// Draws the whole client area of mainWindow for one WM_PAINT and validates it.
void PaintGameWindow();
