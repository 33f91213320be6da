// What the message queue offers the layer's other parts.
#pragma once

#include <windows.h>

// Starts the backend and the text faces on first use; a platform that cannot start ends the program with 1.
void EnsurePlatformStarted();
// Forgets every timer of a window being destroyed.
void KillTimersOfWindow(HWND window);
// Drops the key state kept for GetKeyState, as when the desktop takes the keyboard away.
void ForgetKeyState();
