// Keeps what SDL reads of the X display at once short, so that a flood of keys costs each key the same.
#pragma once

#include <SDL.h>

// From now on, key and focus events beyond a short batch in Xlib's queue wait in a queue of the backend's own,
// a bounded one that drops presses (and their releases) when full; installed once, for the window's display.
// Does nothing off X11.
void X11BoundInputQueue(SDL_Window* window);
// True while events wait in that queue for SDL to take them.
bool X11InputHeldBack();
// Hands Xlib the next batch of waiting events for SDL's next pump, once Xlib's queue is empty.
void X11FeedHeldBackInput();
