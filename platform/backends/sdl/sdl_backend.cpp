// The desktop backend's start over SDL2: its hints and X error handler, the clock, and the state its files share.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "backend.h"
#include "sdl_gamepad.h"
#include "sdl_internal.h"
#include "sdl_sound.h"
#include "sdl_video_driver.h"

// Last: Xlib's macros would otherwise reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

SdlBackend backend = {false, 0, 1, 0, {}, {}, 0, {}, -1, {}, false};

int CurrentScale() { return backend.scale > 0 ? backend.scale : 1; }

SdlSurface* FindSurface(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= backend.surfaces.size()) {
        return nullptr;
    }
    SdlSurface& surface = backend.surfaces[static_cast<std::size_t>(id)];
    return surface.window != nullptr ? &surface : nullptr;
}

int SurfaceOfWindow(Uint32 windowId) {
    for (std::size_t id = 0; id < backend.surfaces.size(); ++id) {
        if (backend.surfaces[id].window != nullptr && backend.surfaces[id].windowId == windowId) {
            return static_cast<int>(id);
        }
    }
    return -1;
}

SDL_Window* MainWindow() {
    for (const SdlSurface& surface : backend.surfaces) {
        if (surface.window != nullptr) {
            return surface.window;
        }
    }
    return nullptr;
}

// The audio device, the game controllers and the windows' icons wait for the program's first picture, or for it to
// wait before any: each would slow the picture by a millisecond or more (the audio device's thread, reading the
// controller database and the devices, sending the icons), and none is needed to see it.
void StartWhatWaitedForThePicture() {
    if (backend.pictureUp) {
        return;
    }
    backend.pictureUp = true;
    SdlAudioMayOpen();
    SdlGamepadStart();
    for (SdlSurface& surface : backend.surfaces) {
        if (surface.window != nullptr) {
            GiveIconKeptBack(surface);
        }
    }
}

namespace {

XErrorHandler previousXErrorHandler = nullptr;

// SDL 2.26 may send its wake-up message to a window it has just destroyed. The server's refusal of it is
// harmless, but Xlib's default handler would end the program over it.
int IgnoreWakeupOfAGoneWindow(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        return 0;
    }
    return previousXErrorHandler != nullptr ? previousXErrorHandler(display, error) : 0;
}

}  // namespace

bool BackendStart() {
    if (backend.videoUp) {
        return true;
    }
#if defined(__GLIBC__)
    // The program's own thread does nearly all the allocating. The few threads beside it (the audio device's opener,
    // SDL's own) take from the same heap, where each would get an arena of its own whose pages stay with it once
    // freed: 0.4 MB more at the peak for the opener's one try at a sound device.
    mallopt(M_ARENA_MAX, 1);
#endif
    // A window surface through OpenGL costs about ten times the memory on a machine rendering in software.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Ctrl+C and kill end the program as they end any other; SDL would turn them into a quit nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that activates a window reaches it as well, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A Windows program does not hold off the screen saver.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Read before the Wayland check below may put SDL's other drivers in its place.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const std::string driversAsked = asked != nullptr ? asked : "";
    bool nothingButWayland = false;
    const char* waylandPassedOver = PassOverAnUnfitWayland(&nothingButWayland);
    if (nothingButWayland) {
        std::fprintf(stderr,
                     "gravola: cannot start on this Wayland desktop: %s; start it where DISPLAY names an "
                     "X server (XWayland)\n",
                     waylandPassedOver);
        return false;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "gravola: no display: %s%s%s\n", SDL_GetError(),
                     waylandPassedOver != nullptr ? "; Wayland passed over: " : "",
                     waylandPassedOver != nullptr ? waylandPassedOver : "");
        return false;
    }
    // Where no display answered SDL comes up drawing off screen, and the program would run unseen until killed.
    if (FellBackToAnUnseenDriver(SDL_GetCurrentVideoDriver(), driversAsked)) {
        const bool displayNamed = SDL_getenv("DISPLAY") != nullptr && *SDL_getenv("DISPLAY") != '\0';
        const bool waylandNamed = SDL_getenv("WAYLAND_DISPLAY") != nullptr && *SDL_getenv("WAYLAND_DISPLAY") != '\0';
        SDL_Quit();
        std::fprintf(stderr, "gravola: no display (%s%s%s): start it from a desktop session\n",
                     displayNamed || waylandNamed ? "no desktop answered at DISPLAY or WAYLAND_DISPLAY"
                                                  : "neither DISPLAY nor WAYLAND_DISPLAY is set",
                     waylandPassedOver != nullptr ? "; Wayland passed over: " : "",
                     waylandPassedOver != nullptr ? waylandPassedOver : "");
        return false;
    }
    backend.videoUp = true;
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        previousXErrorHandler = XSetErrorHandler(IgnoreWakeupOfAGoneWindow);
    }
    backend.counterAtStart = SDL_GetPerformanceCounter();
    backend.counterFrequency = SDL_GetPerformanceFrequency();
    SDL_StartTextInput();
    return true;
}

std::uint64_t BackendNow() {
    if (!backend.videoUp) {
        return 0;
    }
    const Uint64 elapsed = SDL_GetPerformanceCounter() - backend.counterAtStart;
    const Uint64 frequency = backend.counterFrequency;
    // Split so that counters in nanoseconds do not overflow within hours.
    return elapsed / frequency * 1000000u + elapsed % frequency * 1000000u / frequency;
}

void BackendUnsupported(const char* what) {
    // The game goes on without the call; once is enough for anyone looking for it.
    if (backend.unsupportedSaid.insert(what).second) {
        std::fprintf(stderr, "gravola: unsupported call, not done: %s\n", what);
    }
}
