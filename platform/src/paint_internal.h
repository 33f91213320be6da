// What painting offers the layer's other parts.
#pragma once

#include "window_internal.h"

// Adds a client rectangle (null: the whole client area) to a window's update region, children included.
void InvalidateClient(WindowRecord* window, const RECT* rect, bool erase);
// The shown window, parents before children, that waits for WM_PAINT; null when none does.
HWND WindowNeedingPaint();
// Draws a window's borders (and a top-level window's menu bar) when they changed.
void DrawNonClientArea(WindowRecord* window);
// Puts every top-level window's changed pixels on the desktop, each as one whole frame.
void PresentChangedWindows();
// Shows a top-level window's pixels again, as after the desktop lost them.
void PresentWindow(WindowRecord* window);
