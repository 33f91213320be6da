// Gamepads in the page: the states web_gamepad.js queues, all pads as one, turned into keys by the shared mapping.
#include "web_gamepad.h"

#include <vector>

#include "pad_keys.h"

namespace {

struct WebGamepads {
    bool started;
    bool menuLoop;                  // the layer's menu loop runs: the face buttons answer it as Enter and Escape
    std::vector<PadState> byIndex;  // by the Gamepad API's index; a pad pulled out rests
    std::vector<bool> connected;
    PadKeyboard pads;
};

WebGamepads gamepads = {false, false, {}, {}, {}};

// The standard mapping's buttons, by their index in Gamepad.buttons.
struct StandardButton {
    int index;
    PadButton pad;
};
constexpr StandardButton kStandardButtons[] = {
    {0, PAD_SOUTH},    {1, PAD_EAST},       {8, PAD_BACK},       {9, PAD_START},
    {12, PAD_DPAD_UP}, {13, PAD_DPAD_DOWN}, {14, PAD_DPAD_LEFT}, {15, PAD_DPAD_RIGHT},
};

PadState StateOf(const WebRawEvent& raw) {
    PadState state{};
    for (const StandardButton& button : kStandardButtons) {
        state.buttons[button.pad] = (raw.button >> button.index & 1) != 0;
    }
    state.stickX = raw.x;
    state.stickY = raw.y;
    return state;
}

}  // namespace

void WebGamepadStart() {
    if (gamepads.started) return;
    gamepads.started = true;
    gravola_web_gamepad_start(kWebPadEvent);
}

bool WebGamepadTranslate(const WebRawEvent& raw, std::uint64_t now, BackendEvent* event) {
    if (raw.surface < 0 || raw.surface > 64) return false;  // the Gamepad API counts a handful of pads
    const auto index = static_cast<std::size_t>(raw.surface);
    if (index >= gamepads.byIndex.size()) {
        gamepads.byIndex.resize(index + 1, PadState{});
        gamepads.connected.resize(index + 1, false);
    }
    gamepads.connected[index] = raw.button >= 0;
    gamepads.byIndex[index] = raw.button >= 0 ? StateOf(raw) : PadState{};
    PadState all{};
    bool anyConnected = false;
    for (std::size_t pad = 0; pad < gamepads.byIndex.size(); ++pad) {
        if (!gamepads.connected[pad]) continue;
        anyConnected = true;
        PadStateMerge(&all, gamepads.byIndex[pad]);
    }
    const bool elsewhere = gamepads.menuLoop || gravola_web_main_window_waiting() != 0;
    return PadKeyboardUpdate(&gamepads.pads, anyConnected, all, elsewhere ? PAD_IN_MENU_OR_DIALOG : PAD_IN_GAME, now,
                             event);
}

bool WebGamepadTakeKey(std::uint64_t now, BackendEvent* event) {
    return PadKeyboardTakeKey(&gamepads.pads, now, event);
}

std::uint64_t WebGamepadNextRepeat() { return PadKeysNextRepeat(gamepads.pads.keys); }

void BackendMenuLoop(bool running) { gamepads.menuLoop = running; }
