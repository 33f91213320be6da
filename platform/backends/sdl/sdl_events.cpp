// The SDL backend's input: SDL's events translated into the layer's, the wait for them, and text input.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "backend.h"
#include "codepage_1252.h"
#include "sdl_gamepad.h"
#include "sdl_internal.h"
#include "sdl_keymap.h"
#include "sdl_scale.h"
#include "sdl_sound.h"
#include "sdl_x11_input.h"

namespace {

// The layer looks for input several times each time it wakes, and every SDL pump reads the display connection
// with a system call or more: within this long the events SDL already holds are answer enough.
constexpr std::uint64_t kPumpIntervalMicroseconds = 1000;
// A wait in SDL ends at least this often: keys arriving during it may all wait in the X side's own queue, and SDL
// would not wake for them.
constexpr std::uint64_t kLongestWaitMilliseconds = 100;

// Text to hand out as characters of their own, after the event being translated; characters that
// Windows-1252 cannot hold are dropped.
void KeepPendingText(const std::string& text, int surface) {
    backend.pendingText += text;
    backend.pendingTextSurface = surface;
}

bool TakePendingCharacter(BackendEvent* event) {
    if (backend.pendingText.empty()) {
        return false;
    }
    *event = BackendEvent{};
    event->kind = BACKEND_CHARACTER;
    event->surface = backend.pendingTextSurface;
    event->character = static_cast<unsigned char>(backend.pendingText.front());
    backend.pendingText.erase(0, 1);
    return true;
}

// The text the key typed: SDL posts it as a text event right behind the key-down. Only the very next event is
// taken, so that a key typing nothing (Shift) cannot take the text of the key after it. Text typed without a
// key of its own (a compose sequence, an input method) arrives alone.
std::string TakeTypedText() {
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 || next.type != SDL_TEXTINPUT) {
        return {};
    }
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    return Windows1252FromUtf8(next.text.text);
}

// SDL releases every held key when its window loses the keyboard, posting the releases right before the
// window's focus-lost event. On Windows the release goes to the window that has the focus when the key goes
// up, so these never reach the window that lost it.
bool ReleasedByFocusLoss(Uint32 windowId) {
    // Another kind of event is almost always right behind a release: a few looks ahead tell, and only a run of
    // releases makes the look go further, to as many as there are keys.
    SDL_Event ahead[SDL_NUM_SCANCODES];
    for (int wanted = 8;; wanted = std::min(2 * wanted, static_cast<int>(SDL_NUM_SCANCODES))) {
        const int count = SDL_PeepEvents(ahead, wanted, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        for (int index = 0; index < count; ++index) {
            if (ahead[index].type == SDL_KEYUP) {
                continue;
            }
            return ahead[index].type == SDL_WINDOWEVENT && ahead[index].window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
                   ahead[index].window.windowID == windowId;
        }
        if (count < wanted || wanted == SDL_NUM_SCANCODES) {
            return false;
        }
    }
}

bool TranslateKey(const SDL_KeyboardEvent& sdl, BackendEvent* event) {
    Win32Key key;
    const bool typing = sdl.type == SDL_KEYDOWN;
    const int surface = SurfaceOfWindow(sdl.windowID);
    const std::string typed = typing ? TakeTypedText() : std::string();
    if (!typing && ReleasedByFocusLoss(sdl.windowID)) {
        return false;
    }
    if (!Win32KeyFromSdl(sdl.keysym.scancode, sdl.keysym.sym, (sdl.keysym.mod & KMOD_NUM) != 0, &key)) {
        // A key Windows has no code for may still type, as a synthesised key or an input method's does.
        KeepPendingText(typed, surface);
        return TakePendingCharacter(event);
    }
    if (typed.size() > 1) {
        KeepPendingText(typed.substr(1), surface);
    }
    const unsigned char character = typed.empty() ? 0 : static_cast<unsigned char>(typed[0]);
    event->kind = typing ? BACKEND_KEY_DOWN : BACKEND_KEY_UP;
    event->surface = surface;
    event->virtualKey = key.virtualKey;
    event->scanCode = key.scanCode;
    event->extended = key.extended;
    event->repeat = typing && sdl.repeat != 0;
    event->character = CharacterTypedWith(character, sdl.keysym.sym, sdl.keysym.mod);
    return true;
}

bool TranslateWindowEvent(const SDL_WindowEvent& sdl, BackendEvent* event) {
    event->surface = SurfaceOfWindow(sdl.windowID);
    if (event->surface < 0) {
        return false;
    }
    switch (sdl.event) {
    case SDL_WINDOWEVENT_CLOSE:
        event->kind = BACKEND_CLOSE;
        return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        event->kind = BACKEND_FOCUS_GAINED;
        return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        SdlGamepadForget();
        event->kind = BACKEND_FOCUS_LOST;
        return true;
    case SDL_WINDOWEVENT_EXPOSED:
        ShowFrameAgain(backend.surfaces[static_cast<std::size_t>(event->surface)]);
        event->kind = BACKEND_EXPOSED;
        return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // SDL makes the window's surface anew at its next use, and the old one's picture goes with it.
        backend.surfaces[static_cast<std::size_t>(event->surface)].pictureOn = nullptr;
        return false;
    default:
        return false;
    }
}

bool TranslateMouse(Uint32 windowId, int x, int y, BackendEvent* event) {
    event->surface = SurfaceOfWindow(windowId);
    event->x = Unscale(x, CurrentScale());
    event->y = Unscale(y, CurrentScale());
    return event->surface >= 0;
}

bool TranslateButton(const SDL_MouseButtonEvent& sdl, BackendEvent* event) {
    if (sdl.button == SDL_BUTTON_LEFT) {
        event->button = 1;
    } else if (sdl.button == SDL_BUTTON_RIGHT) {
        event->button = 2;
    } else {
        return false;
    }
    event->kind = sdl.type == SDL_MOUSEBUTTONDOWN ? BACKEND_MOUSE_DOWN : BACKEND_MOUSE_UP;
    return TranslateMouse(sdl.windowID, sdl.x, sdl.y, event);
}

// A modal dialog runs while the main window waits for it, disabled.
bool MainSurfaceWaiting() {
    for (const SdlSurface& surface : backend.surfaces) {
        if (surface.window != nullptr && surface.desktopFrame.owner < 0 && !surface.desktopFrame.dialog) {
            return !surface.enabled;
        }
    }
    return false;
}

// False for events the layer has no use for. SDL_QUIT is one: each close belongs to one window and comes as
// that window's close event.
bool TranslateEvent(const SDL_Event& sdl, BackendEvent* event) {
    *event = BackendEvent{};
    event->surface = -1;
    switch (sdl.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return TranslateKey(sdl.key, event);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return TranslateButton(sdl.button, event);
    case SDL_MOUSEMOTION:
        event->kind = BACKEND_MOUSE_MOVE;
        return TranslateMouse(sdl.motion.windowID, sdl.motion.x, sdl.motion.y, event);
    case SDL_WINDOWEVENT:
        return TranslateWindowEvent(sdl.window, event);
    case SDL_TEXTINPUT:
        KeepPendingText(Windows1252FromUtf8(sdl.text.text), SurfaceOfWindow(sdl.text.windowID));
        return TakePendingCharacter(event);
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        return SdlGamepadTranslate(sdl, MainSurfaceWaiting(), BackendNow(), event);
    default:
        return false;
    }
}

}  // namespace

bool BackendPollEvent(BackendEvent* event) {
    if (TakePendingCharacter(event) || SdlGamepadTakeKey(BackendNow(), event)) {
        return true;
    }
    for (;;) {
        SDL_Event sdl;
        while (SDL_PeepEvents(&sdl, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            if (TranslateEvent(sdl, event)) {
                return true;
            }
        }
        // Keys waiting on the X side are SDL's to read once it has handed out what it holds, a batch at each pump.
        const std::uint64_t now = BackendNow();
        const bool due = backend.lastPump == 0 || now - backend.lastPump >= kPumpIntervalMicroseconds;
        if (!due && !X11InputHeldBack()) {
            return false;
        }
        X11FeedHeldBackInput();
        SDL_PumpEvents();
        backend.lastPump = now;
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0 && !X11InputHeldBack()) {
            return false;
        }
    }
}

namespace {
std::atomic<std::uint64_t> idleWaits{0};
}  // namespace

std::uint64_t SdlIdleWaits() { return idleWaits; }

bool BackendWaitEvent(std::uint64_t deadline, BackendEvent* event) {
    StartWhatWaitedForThePicture();
    for (;;) {
        if (BackendPollEvent(event)) {
            return true;
        }
        // The audio device's rest falls due inside the wait, as a timer would; it wakes nothing once it is done.
        SdlAudioRestIfDue();
        const std::uint64_t now = BackendNow();
        if (now >= deadline) {
            return false;
        }
        // Rounded up, so that the wait never ends just short of the deadline and spins.
        const std::uint64_t wakeAt = std::min({deadline, SdlAudioRestDeadline(), SdlGamepadNextRepeat()});
        const std::uint64_t millisecondsLeft =
            wakeAt == kBackendForever ? kLongestWaitMilliseconds : (std::max(wakeAt, now) - now + 999) / 1000;
        ++idleWaits;
        SDL_Event sdl;
        const int got =
            SdlGamepadWaitEvent(&sdl, static_cast<int>(std::min(millisecondsLeft, kLongestWaitMilliseconds)));
        if (got == 1 && TranslateEvent(sdl, event)) {
            return true;
        }
    }
}

// Text input stays on for every window, since each key takes the character it types from SDL's text event: a text
// box with the keyboard only puts an input method's window beside it.
void BackendStartTextInput(int surface, int x, int y, int width, int height) {
    if (!backend.videoUp || FindSurface(surface) == nullptr) {
        return;
    }
    const int scale = CurrentScale();
    SDL_Rect place{x * scale, y * scale, width * scale, height * scale};
    SDL_SetTextInputRect(&place);
}

void BackendStopTextInput() {}
