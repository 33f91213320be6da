// The handles and entry points that the Windows program's files share.
#pragma once

#include <windows.h>

extern HINSTANCE instance;  // the program's module, for resources and dialogs
extern HWND mainWindow;     // the game window, for the timer, menu, repaint and dialogs

// Registers the window class "hwnd"; false when the platform refuses it.
bool RegisterMainWindowClass();
// Creates the fixed-size game window with its menu, records it in mainWindow and returns it.
HWND CreateMainWindow();
// Resizes the game window, in place, so that its client area below the menu bar is 194 x 406 pixels, or taller where
// the status line's face is.
void FitClientArea(HWND window);
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
