// Gamepads on the desktop: SDL's game controllers, all of them read as one pad and turned into keyboard keys by
// the shared mapping.
#include "sdl_gamepad.h"

#include <atomic>
#include <vector>

#include "pad_keys.h"

namespace {

struct SdlGamepads {
    bool started;
    bool menuLoop;  // the layer's menu loop runs: the face buttons answer it as Enter and Escape
    std::vector<SDL_GameController*> open;
    PadKeyboard pads;
};

SdlGamepads gamepads = {false, false, {}, {}};

// What the tests see of the pads from their own thread: a bit for each button held, the stick, the pads open.
std::atomic<std::uint32_t> buttonsRead{0};
std::atomic<int> stickXRead{0};
std::atomic<int> stickYRead{0};
std::atomic<int> padsOpen{0};

void NoteWhatWasRead(const PadState& state) {
    std::uint32_t buttons = 0;
    for (int button = 0; button < PAD_BUTTON_COUNT; ++button) {
        if (state.buttons[button]) buttons |= 1u << button;
    }
    buttonsRead = buttons;
    stickXRead = state.stickX;
    stickYRead = state.stickY;
    padsOpen = static_cast<int>(gamepads.open.size());
}

// With a joystick there SDL 2.26 cannot sleep until its input comes and looks for it every millisecond; a look
// this often is soon enough for a press and a tenth of the wake-ups.
constexpr int kPadLookMilliseconds = 10;

// SDL's buttons and where they sit on a standard pad.
struct ButtonOfPad {
    SDL_GameControllerButton sdl;
    PadButton pad;
};
// clang-format off
constexpr ButtonOfPad kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, PAD_SOUTH},          {SDL_CONTROLLER_BUTTON_B, PAD_EAST},
    {SDL_CONTROLLER_BUTTON_START, PAD_START},      {SDL_CONTROLLER_BUTTON_BACK, PAD_BACK},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PAD_DPAD_UP},  {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PAD_DPAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PAD_DPAD_LEFT}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PAD_DPAD_RIGHT},
};
// clang-format on

PadState StateOfAll() {
    PadState all{};
    for (SDL_GameController* controller : gamepads.open) {
        PadState one{};
        for (const ButtonOfPad& button : kButtons) {
            one.buttons[button.pad] = SDL_GameControllerGetButton(controller, button.sdl) != 0;
        }
        one.stickX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
        one.stickY = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
        PadStateMerge(&all, one);
    }
    return all;
}

void Open(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    for (SDL_GameController* known : gamepads.open) {
        // SDL hands out the same controller again for a device it has opened already.
        if (known == controller) {
            SDL_GameControllerClose(controller);
            return;
        }
    }
    gamepads.open.push_back(controller);
}

void Close(SDL_JoystickID instance) {
    for (auto controller = gamepads.open.begin(); controller != gamepads.open.end(); ++controller) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*controller)) == instance) {
            SDL_GameControllerClose(*controller);
            gamepads.open.erase(controller);
            return;
        }
    }
}

}  // namespace

void SdlGamepadStart() {
    if (gamepads.started) return;
    // Pads only while one of the program's windows has the keyboard, as keys: none pressed behind its back.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    gamepads.started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

bool SdlGamepadTranslate(const SDL_Event& sdl, bool mainWindowWaiting, std::uint64_t now, BackendEvent* event) {
    switch (sdl.type) {
    case SDL_CONTROLLERDEVICEADDED:
        Open(sdl.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        Close(sdl.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        break;
    default:
        return false;
    }
    const PadPlace place = gamepads.menuLoop || mainWindowWaiting ? PAD_IN_MENU_OR_DIALOG : PAD_IN_GAME;
    const PadState state = StateOfAll();
    NoteWhatWasRead(state);
    return PadKeyboardUpdate(&gamepads.pads, !gamepads.open.empty(), state, place, now, event);
}

bool SdlGamepadTakeKey(std::uint64_t now, BackendEvent* event) {
    return PadKeyboardTakeKey(&gamepads.pads, now, event);
}

std::uint64_t SdlGamepadNextRepeat() { return PadKeysNextRepeat(gamepads.pads.keys); }

int SdlGamepadWaitEvent(SDL_Event* event, int milliseconds) {
    if (SDL_NumJoysticks() <= 0) return SDL_WaitEventTimeout(event, milliseconds);
    for (int waited = 0;; waited += kPadLookMilliseconds) {
        if (SDL_PollEvent(event) == 1) return 1;
        if (waited >= milliseconds) return 0;
        SDL_Delay(static_cast<Uint32>(SDL_min(kPadLookMilliseconds, milliseconds - waited)));
    }
}

void SdlGamepadForget() { gamepads.pads = PadKeyboard{}; }

void BackendMenuLoop(bool running) { gamepads.menuLoop = running; }

PadState SdlGamepadLastRead() {
    PadState state{};
    const std::uint32_t buttons = buttonsRead;
    for (int button = 0; button < PAD_BUTTON_COUNT; ++button) state.buttons[button] = (buttons >> button) & 1u;
    state.stickX = stickXRead;
    state.stickY = stickYRead;
    return state;
}

int SdlGamepadsOpen() { return padsOpen; }
