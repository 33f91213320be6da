// What the message queue offers the layer's other parts, and the message codes only the layer itself uses.
#pragma once

#include <windows.h>

// Starts the backend and the text faces on first use; a platform that cannot start ends the program with 1.
void EnsurePlatformStarted();
// Forgets every timer of a window being destroyed.
void KillTimersOfWindow(HWND window);
// Drops the key state kept for GetKeyState, as when the desktop takes the keyboard away.
void ForgetKeyState();

// Messages and hit-test codes the layer sends and reads itself, which the program's windows.h leaves out.
#define WM_NCLBUTTONDOWN 0x00A1
#define HTMENU 5
#define WM_KEYFIRST 0x0100
#define WM_KEYLAST 0x0108
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSELAST 0x0209
