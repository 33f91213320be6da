// Input the SDL backend's tests put into SDL's own queue, and their virtual game controller.
#include "sdl_test_input.h"

#include <SDL.h>

// Feeds the SDL backend synthetic input: text goes straight into SDL's event queue with no key
// event beside it, while pad input is set on a virtual joystick. Start the subsystem first, then
// plug the pad, since the button and stick setters write to the one handle that plugging keeps.
bool SdlQueueTextWithoutAKey(const char* utf8) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, utf8, sizeof text.text.text);
    return SDL_PushEvent(&text) == 1;
}

namespace {

SDL_Joystick* virtualPad = nullptr;

// The inverse of kButtons in sdl_gamepad.cpp, so the two must change together.
SDL_GameControllerButton ControllerButton(PadButton button) {
    // clang-format off
    switch (button) {
    case PAD_SOUTH: return SDL_CONTROLLER_BUTTON_A;
    case PAD_EAST: return SDL_CONTROLLER_BUTTON_B;
    case PAD_START: return SDL_CONTROLLER_BUTTON_START;
    case PAD_BACK: return SDL_CONTROLLER_BUTTON_BACK;
    case PAD_DPAD_UP: return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case PAD_DPAD_DOWN: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case PAD_DPAD_LEFT: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case PAD_DPAD_RIGHT: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    case PAD_BUTTON_COUNT: break;
    }
    // clang-format on
    return SDL_CONTROLLER_BUTTON_INVALID;
}

}  // namespace

bool SdlTestPadStart() { return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }

bool SdlTestPadPlug() {
    // These counts make room for SDL's controller button and axis values, which the setters pass
    // as joystick indices.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    virtualPad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    return virtualPad != nullptr;
}

void SdlTestPadButton(PadButton button, bool down) {
    // SDL applies the new state at its next joystick update, not at once.
    SDL_JoystickSetVirtualButton(virtualPad, ControllerButton(button), down ? SDL_PRESSED : SDL_RELEASED);
}

void SdlTestPadStick(int x, int y) {
    // Values must fit -32768 to 32767, or the cast changes them.
    SDL_JoystickSetVirtualAxis(virtualPad, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
    SDL_JoystickSetVirtualAxis(virtualPad, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
}

const char* SdlTestError() { return SDL_GetError(); }
