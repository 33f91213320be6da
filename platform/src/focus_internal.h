// What focus and activation do for the window manager as windows are hidden, disabled and destroyed.
#pragma once

#include <windows.h>

#include "window_internal.h"

// Takes the keyboard focus from a window, or from the child of it that has it: then no window has it.
void TakeFocusFrom(HWND window);
// A top-level window being hidden is active no more; its owner, when shown, is activated in its place.
void DeactivateHiddenWindow(const WindowRecord* window);
// A window being destroyed is active no more, without a WM_ACTIVATE and without another activated in its place.
void ForgetActiveWindow(HWND window);
