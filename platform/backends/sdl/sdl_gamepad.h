// Gamepads on the desktop: SDL's game controllers, opened as they are plugged in, read as the keyboard's keys.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "backend.h"
#include "pad_keys.h"

// Starts SDL's game-controller subsystem with its controller database; the pads there now come as added events.
// Without one it adds no thread and no wake-up: hot-plug is looked for when SDL pumps its events anyway.
void SdlGamepadStart();
// Takes a controller event, the main window waiting for a modal dialog or not; true when a key event came of it
// into *event, with any more for SdlGamepadTakeKey.
bool SdlGamepadTranslate(const SDL_Event& sdl, bool mainWindowWaiting, std::uint64_t now, BackendEvent* event);
// The next key event the pads made, or a repeat of a held arrow due by now; false when there is none.
bool SdlGamepadTakeKey(std::uint64_t now, BackendEvent* event);
// When the next repeat of a held arrow falls due, or kBackendForever.
std::uint64_t SdlGamepadNextRepeat();
// Waits as SDL_WaitEventTimeout does; with a joystick there, where SDL would look every millisecond, it looks
// only as often as a pad's press needs.
int SdlGamepadWaitEvent(SDL_Event* event, int milliseconds);
// The program's windows lost the keyboard: what the pads held is let go without a key-up, as the keyboard's keys
// are, and pressed again when the pads next move.
void SdlGamepadForget();

// For the tests: the pads as the program last read them, merged as one, and how many it has open. The program's
// thread writes these as it takes each controller event; another thread may read them at any time.
PadState SdlGamepadLastRead();
int SdlGamepadsOpen();
