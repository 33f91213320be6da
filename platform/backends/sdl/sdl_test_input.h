// Input the SDL backend's tests put into SDL's own queue, for what the X server cannot be made to send.
#pragma once

// Queues UTF-8 text as an input method or a compose sequence delivers it: with no key press of its own.
// False when SDL's queue refuses it.
bool SdlQueueTextWithoutAKey(const char* utf8);
