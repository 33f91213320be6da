// A shown top-level window for layer tests that need somewhere to draw, send or own a dialog.
#pragma once

#include <windows.h>

// Registers the class once (white background, the given procedure) and makes and shows a window of it at (0, 0).
HWND MakeShownWindow(const char* className, WNDPROC procedure, const char* title, DWORD style, int width, int height);
