// What the X11 desktop is told about a window beyond what SDL says: its frame's buttons, its group and its icons.
#pragma once

#include <SDL.h>

#include "backend.h"

// Sets the buttons and actions of a new window's frame, what it belongs to (owner null: nothing), and the group
// of the program's windows (leader: the main window); before the window is shown. Does nothing off X11.
void X11DescribeFrame(SDL_Window* window, SDL_Window* owner, SDL_Window* leader, const SurfaceFrame& frame);
// Sets the actions the frame offers while the window is enabled, or moving only while it is disabled.
void X11SetFrameEnabled(SDL_Window* window, const SurfaceFrame& frame, bool enabled);
// Gives the window all the icon's pictures, for the desktop to choose the size; false off X11.
bool X11SetIcons(SDL_Window* window, const SurfaceIcon* icons, int count);
