// Keeps what SDL reads of the X display at once short, so that a flood of input costs each event the same.
#pragma once

#include <SDL.h>

#include <cstddef>

// From now on, keyboard, mouse and focus events beyond a short batch in Xlib's queue wait in a queue of the
// backend's own, a bounded one that drops presses (and their releases) and motion when full, and folds a motion into
// the one before it and a round trip of the keyboard into where it began; installed once, for the window's display,
// and the window's pointer left to the core events, which that queue holds. Called for each window made; does
// nothing off X11.
void X11BoundInputQueue(SDL_Window* window);
// True while events wait in that queue for SDL to take them.
bool X11InputHeldBack();
// What that queue left out since the program started, for the backend's tests to tell.
struct X11HeldBackTally {
    std::size_t dropped;  // presses and motions beyond the bound, and the releases of presses dropped
    std::size_t folded;   // motions and keyboard states replaced by a later one, focus changes undone by a later one
};
X11HeldBackTally X11HeldBackInputTally();
// Hands Xlib the next batch of waiting events for SDL's next pump, once Xlib's queue is empty.
void X11FeedHeldBackInput();
