// Input the SDL backend's tests put into SDL's own queue, their virtual game controller, and windows' surfaces.
#include "sdl_test_input.h"

#include <SDL.h>

#include <cstring>

#include "sdl_gamepad.h"
#include "sdl_internal.h"

// Feeds a program's SDL input and checks what came of it. Text goes straight into SDL's queue,
// while button and stick changes are set on a virtual controller, which SDL turns into controller
// events. When the program takes such an event it reads its pads again and stores the merged
// result, and the ReadAs checks compare against that stored result, not the virtual pad. The
// subsystem must be started and a pad plugged in before a button or the stick is moved. Window
// surfaces are found by title, then filled or read back as plain RGB.
bool SdlQueueTextWithoutAKey(const char* utf8) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, utf8, sizeof text.text.text);
    return SDL_PushEvent(&text) == 1;
}

namespace {

SDL_Joystick* virtualPad = nullptr;

// The reverse of kButtons in sdl_gamepad.cpp; the two must agree, or a press comes back as another
// button.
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
    // As many axes and buttons as SDL's controller has constants, and no hats, so those constants
    // serve directly as indices when the pad is moved.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    virtualPad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    return virtualPad != nullptr;
}

void SdlTestPadButton(PadButton button, bool down) {
    SDL_JoystickSetVirtualButton(virtualPad, ControllerButton(button), down ? SDL_PRESSED : SDL_RELEASED);
}

// The stored state starts all zero, so a check for a released button also holds before any pad was
// read.
bool SdlTestPadReadAs(PadButton button, bool down) { return SdlGamepadLastRead().buttons[button] == down; }

bool SdlTestPadStickReadAs(int x, int y) {
    const PadState read = SdlGamepadLastRead();
    return read.stickX == x && read.stickY == y;
}

int SdlTestPadsOpen() { return SdlGamepadsOpen(); }

std::uint64_t SdlTestIdleWaits() { return SdlIdleWaits(); }

void SdlTestPadStick(int x, int y) {
    // Values must fit 16 bits: 40000 would wrap to -25536.
    SDL_JoystickSetVirtualAxis(virtualPad, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
    SDL_JoystickSetVirtualAxis(virtualPad, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
}

const char* SdlTestError() { return SDL_GetError(); }

namespace {

// SDL numbers windows upwards from 1, so ids of destroyed windows give null and are passed over;
// ids from 64 are not looked at. The window owns the surface returned, so callers must not free
// it.
SDL_Surface* WindowSurface(const char* title) {
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (window != nullptr && std::strcmp(SDL_GetWindowTitle(window), title) == 0)
            return SDL_GetWindowSurface(window);
    }
    return nullptr;
}

}  // namespace

bool SdlTestFillWindowSurface(const char* title, std::uint32_t colour) {
    SDL_Surface* surface = WindowSurface(title);
    return surface != nullptr &&
           SDL_FillRect(surface, nullptr,
                        SDL_MapRGB(surface->format, static_cast<Uint8>(colour >> 16), static_cast<Uint8>(colour >> 8),
                                   static_cast<Uint8>(colour))) == 0;
}

std::vector<std::uint32_t> SdlTestWindowSurfacePixels(const char* title) {
    SDL_Surface* surface = WindowSurface(title);
    std::vector<std::uint32_t> pixels;
    if (surface == nullptr || surface->format->BytesPerPixel != 4) return pixels;
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            Uint32 raw;
            // Rows are stepped by pitch, which may exceed the width times 4.
            std::memcpy(&raw, static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, 4);
            Uint8 red, green, blue;
            SDL_GetRGB(raw, surface->format, &red, &green, &blue);
            pixels.push_back(static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 | blue);
        }
    }
    return pixels;
}
