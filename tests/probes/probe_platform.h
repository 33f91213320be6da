// What the layout probe does differently under Wine and over the native layer: input, waiting and reading the screen.
#pragma once

#include <windows.h>

// Presses or releases a key as the keyboard would: it reaches the window with the focus.
void ProbeKey(WORD virtualKey, bool up);
// Moves the mouse to a screen point and presses or releases its left button there.
void ProbeMouseButton(POINT screen, bool down);
// Lets the time pass without taking any message from the queue.
void ProbeSleep(DWORD milliseconds);
// The colour the screen shows at a point, over whatever window lies there, menus and pop-ups included;
// CLR_INVALID where no window is.
COLORREF ProbeScreenPixel(POINT screen);
// The font the window manager draws menu bars and pop-ups with; the caller deletes it.
HFONT ProbeMenuFont();
