// Gamepads in the page: the Gamepad API's pads, read by web_gamepad.js and turned into keyboard keys here.
#pragma once

#include <cstdint>

#include "backend.h"
#include "web_imports.h"

// The page queues a pad's state as a WebRawEvent of this kind: surface the pad's index, button the pressed
// buttons of the standard mapping (bit i for button i) or -1 for a pad pulled out, x and y its left stick.
constexpr int kWebPadEvent = 100;

// Tells the page, once, to listen for pads; it polls only while one is connected.
void WebGamepadStart();
// Takes a pad's state; true when a key event came of it into *event, with any more for WebGamepadTakeKey.
bool WebGamepadTranslate(const WebRawEvent& raw, std::uint64_t now, BackendEvent* event);
// The next key event the pads made, or a repeat of a held arrow due by now; false when there is none.
bool WebGamepadTakeKey(std::uint64_t now, BackendEvent* event);
// When the next repeat of a held arrow falls due, or kBackendForever.
std::uint64_t WebGamepadNextRepeat();

extern "C" {
// web_gamepad.js
void gravola_web_gamepad_start(int eventKind);
int gravola_web_main_window_waiting();  // the main window is disabled while a modal dialog runs
}
