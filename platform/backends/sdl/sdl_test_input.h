// Input the SDL backend's tests put into SDL's own queue, for what the X server cannot be made to send, and a
// virtual game controller plugged in through SDL.
#pragma once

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
// What SDL said of the last call that failed.
const char* SdlTestError();
