// Input the SDL backend's tests put into SDL's own queue, for what the X server cannot be made to send, a
// virtual game controller plugged in through SDL, and a look into the surface SDL keeps for a window.
#pragma once

#include <cstdint>
#include <vector>

// Queues UTF-8 text as an input method or a compose sequence delivers it: with no key press of its own.
// False when SDL's queue refuses it.
bool SdlQueueTextWithoutAKey(const char* utf8);

#include "pad_keys.h"

// Starts SDL's game-controller subsystem for a virtual pad; false, with SdlTestError() saying why, when it cannot.
bool SdlTestPadStart();
// Plugs in a virtual game controller, as a player plugs in a pad; false, with SdlTestError() saying why, when not.
bool SdlTestPadPlug();
// Presses or lets go of a button of the pad plugged in.
void SdlTestPadButton(PadButton button, bool down);
// Moves the left stick of the pad plugged in: axes from -32768 to 32767, right and down positive.
void SdlTestPadStick(int x, int y);
// Whether the program, when it last read the pads, found the button in that state, the stick there, or this many
// pads open.
bool SdlTestPadReadAs(PadButton button, bool down);
bool SdlTestPadStickReadAs(int x, int y);
int SdlTestPadsOpen();
// How many times the program has gone to wait for input with all it was given handled.
std::uint64_t SdlTestIdleWaits();
// What SDL said of the last call that failed.
const char* SdlTestError();

// Fills SDL's own surface of the window with the title with one 0x00RRGGBB colour, without sending it to the screen;
// false when there is no such window or surface.
bool SdlTestFillWindowSurface(const char* title, std::uint32_t colour);
// SDL's own surface of the window with the title, row by row, as 0x00RRGGBB; empty when there is none.
std::vector<std::uint32_t> SdlTestWindowSurfacePixels(const char* title);
