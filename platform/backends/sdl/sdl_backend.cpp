// The desktop backend: one SDL window per surface, shown at a whole-number scale, with keys, mouse, sound,
// clipboard and message boxes from SDL2 (its sound in sdl_audio.cpp).
#include <SDL.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "backend.h"
#include "codepage_1252.h"
#include "sdl_gamepad.h"
#include "sdl_keymap.h"
#include "sdl_scale.h"
#include "sdl_sound.h"
#include "sdl_video_driver.h"
#include "sdl_x11.h"
#include "sdl_x11_input.h"

// Last: Xlib's macros would otherwise reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

struct SdlSurface {
    SDL_Window* window;
    Uint32 windowId;
    SurfaceFrame desktopFrame;
    bool enabled;
    int frameWidth, frameHeight;  // of the last frame presented
    // The last frame presented, to find the rows a new one changes: only those are scaled and sent.
    std::vector<std::uint32_t> lastFrame;
    // The window's own surface while it holds the whole last frame, to show again whenever the desktop has lost
    // the window's pixels, and to draw only the changed rows into; null once SDL may have made it anew, when the
    // layer's present on the exposure redraws it whole.
    SDL_Surface* pictureOn;
    // An icon not yet given to the desktop: its pictures' pixels one after the other, and each one's size.
    bool iconKeptBack;
    std::vector<std::uint32_t> iconPixels;
    std::vector<SurfaceIcon> iconSizes;
};

struct SdlBackend {
    bool videoUp;
    Uint64 counterAtStart;
    Uint64 counterFrequency;
    // Fixed by the first surface made, the main window, and then used for every surface.
    int scale;
    std::vector<SdlSurface> surfaces;  // by id; a destroyed surface keeps its slot with no window
    std::vector<std::uint32_t> scaledFrame;
    std::uint64_t lastPump;  // when the X connection was last read, in microseconds
    // Characters of a text event not yet handed out, one event each, and the surface they were typed into.
    std::string pendingText;
    int pendingTextSurface;
    std::set<std::string> unsupportedSaid;  // the calls the layer does not support that the program met
    bool pictureUp;                         // the program's first picture is up, or it has waited before any
};

SdlBackend backend = {false, 0, 1, 0, {}, {}, 0, {}, -1, {}, false};

// The layer looks for input several times each time it wakes, and every SDL pump reads the display connection
// with a system call or more: within this long the events SDL already holds are answer enough.
constexpr std::uint64_t kPumpIntervalMicroseconds = 1000;
// A wait in SDL ends at least this often: keys arriving during it may all wait in the X side's own queue, and SDL
// would not wake for them.
constexpr std::uint64_t kLongestWaitMilliseconds = 100;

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

// Draws rows [firstRow, lastRow) of a frame straight from the layer's pixels into the window's surface, scaled, and
// sends only them to the desktop: the surface holds the rest of the frame already. A surface that does not hold
// the last frame whole takes every row. A surface of another pixel format than the layer's takes the rows through
// one converted copy.
void ShowFrame(SdlSurface& surface, const std::uint32_t* pixels, int firstRow, int lastRow) {
    SDL_Surface* const holdingTheLastFrame = surface.pictureOn;
    surface.pictureOn = nullptr;
    const int scale = CurrentScale();
    const int width = surface.frameWidth * scale;
    const int height = surface.frameHeight * scale;
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(surface.window, &windowWidth, &windowHeight);
    if (windowWidth != width || windowHeight != height) {
        SDL_SetWindowSize(surface.window, width, height);
    }
    SDL_Surface* target = SDL_GetWindowSurface(surface.window);
    if (target == nullptr) {
        return;
    }
    // The window may not have taken its new size yet: draw what fits.
    const int columns = SDL_min(width, target->w);
    const int rows = SDL_min(height, target->h);
    if (target != holdingTheLastFrame || target->w != width || target->h != height) {
        firstRow = 0;
        lastRow = surface.frameHeight;
    }
    const int top = firstRow * scale;
    const int bandRows = SDL_min(lastRow * scale, rows) - top;
    if (columns <= 0 || bandRows <= 0) {
        return;
    }
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        return;
    }
    const std::uint32_t* band = pixels + static_cast<std::ptrdiff_t>(firstRow) * surface.frameWidth;
    auto* bandTarget = static_cast<std::uint8_t*>(target->pixels) + static_cast<std::ptrdiff_t>(top) * target->pitch;
    if (target->format->format == SDL_PIXELFORMAT_RGB888 || target->format->format == SDL_PIXELFORMAT_ARGB8888) {
        ScaleFrameInto(band, surface.frameWidth, scale, reinterpret_cast<std::uint32_t*>(bandTarget), target->pitch,
                       columns, bandRows);
    } else {
        backend.scaledFrame.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(bandRows));
        const int pitch = columns * static_cast<int>(sizeof(std::uint32_t));
        ScaleFrameInto(band, surface.frameWidth, scale, backend.scaledFrame.data(), pitch, columns, bandRows);
        SDL_ConvertPixels(columns, bandRows, SDL_PIXELFORMAT_RGB888, backend.scaledFrame.data(), pitch,
                          target->format->format, bandTarget, target->pitch);
    }
    if (SDL_MUSTLOCK(target)) {
        SDL_UnlockSurface(target);
    }
    const SDL_Rect sent{0, top, columns, bandRows};
    SDL_UpdateWindowSurfaceRects(surface.window, &sent, 1);
    if (columns == width && rows == height) {
        surface.pictureOn = target;
    }
}

// The window's surface still holds the last frame: putting it on the window again needs no copy.
void ShowFrameAgain(SdlSurface& surface) {
    if (surface.pictureOn != nullptr && SDL_GetWindowSurface(surface.window) == surface.pictureOn) {
        SDL_UpdateWindowSurface(surface.window);
    }
}

// Gives the desktop a window's icon. Over X11 every picture goes, for the desktop to choose the size; elsewhere SDL
// takes one picture: the largest.
void SendIcon(SDL_Window* window, const SurfaceIcon* icons, int count) {
    if (X11SetIcons(window, icons, count)) {
        return;
    }
    const SurfaceIcon* largest = std::max_element(icons, icons + count, [](const SurfaceIcon& a, const SurfaceIcon& b) {
        return a.width * a.height < b.width * b.height;
    });
    if (largest == icons + count || largest->width <= 0 || largest->height <= 0) {
        return;
    }
    // SDL only reads the pixels, whatever its signature says.
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(largest->pixels), largest->width, largest->height,
                                           32, largest->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

// Gives the desktop the icon kept back for the window, and lets the copy go.
void GiveIconKeptBack(SdlSurface& surface) {
    if (!surface.iconKeptBack) {
        return;
    }
    std::vector<SurfaceIcon> icons = surface.iconSizes;
    const std::uint32_t* pixels = surface.iconPixels.data();
    for (SurfaceIcon& icon : icons) {
        icon.pixels = pixels;
        pixels += static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
    }
    SendIcon(surface.window, icons.data(), static_cast<int>(icons.size()));
    // Assigned anew, where = {} would empty them and keep their memory.
    surface.iconKeptBack = false;
    surface.iconPixels = std::vector<std::uint32_t>();
    surface.iconSizes = std::vector<SurfaceIcon>();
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

// Runs work in a UTF-8 locale. SDL turns window titles into the locale's character set for X11 and sets no
// title at all when that fails, as it does in the program's C locale for any accented letter; its message box
// draws with the locale's fonts. The locale stays C otherwise: SDL 2.26 reads past a buffer when a key types
// a non-ASCII character in a UTF-8 locale.
template <typename Work>
void InUtf8Locale(Work work) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current != nullptr ? current : "C";
    std::setlocale(LC_CTYPE, "C.UTF-8");
    work();
    std::setlocale(LC_CTYPE, saved.c_str());
}

SDL_Window* MainWindow() {
    for (const SdlSurface& surface : backend.surfaces) {
        if (surface.window != nullptr) {
            return surface.window;
        }
    }
    return nullptr;
}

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
        SDL_Event sdl;
        const int got =
            SdlGamepadWaitEvent(&sdl, static_cast<int>(std::min(millisecondsLeft, kLongestWaitMilliseconds)));
        if (got == 1 && TranslateEvent(sdl, event)) {
            return true;
        }
    }
}

int BackendCreateSurface(int width, int height, int x, int y, const char* title, const SurfaceFrame& frame) {
    if (backend.scale == 0) {
        SDL_Rect usable;
        backend.scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? ScaleForScreen(usable.h, height) : 1;
    }
    const int scale = backend.scale;
    SDL_Window* window = nullptr;
    // A dialog stays out of the taskbar, as Windows keeps owned windows out of it.
    const Uint32 flags = SDL_WINDOW_HIDDEN | (frame.owner >= 0 ? SDL_WINDOW_SKIP_TASKBAR : 0);
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, frame.dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
    InUtf8Locale([&] {
        window = SDL_CreateWindow(Utf8FromWindows1252(title).c_str(), x * scale, y * scale, width * scale,
                                  height * scale, flags);
    });
    if (window == nullptr) {
        std::fprintf(stderr, "gravola: cannot make a window: %s\n", SDL_GetError());
        return -1;
    }
    SdlSurface* owner = FindSurface(frame.owner);
    if (owner != nullptr) {
        SDL_SetWindowModalFor(window, owner->window);
    }
    X11BoundInputQueue(window);
    SDL_Window* leader = MainWindow() != nullptr ? MainWindow() : window;
    X11DescribeFrame(window, owner != nullptr ? owner->window : nullptr, leader, frame);
    backend.surfaces.push_back({window, SDL_GetWindowID(window), frame, true, 0, 0, {}, nullptr, false, {}, {}});
    return static_cast<int>(backend.surfaces.size() - 1);
}

void BackendDestroySurface(int id) {
    if (SdlSurface* surface = FindSurface(id)) {
        SDL_DestroyWindow(surface->window);
        *surface = {nullptr, 0, {}, false, 0, 0, {}, nullptr, false, {}, {}};
    }
}

void BackendShowSurface(int id, bool shown) {
    SdlSurface* surface = FindSurface(id);
    if (surface == nullptr) {
        return;
    }
    if (shown) {
        SDL_ShowWindow(surface->window);
    } else {
        SDL_HideWindow(surface->window);
    }
}

void BackendActivateSurface(int id) {
    SdlSurface* surface = FindSurface(id);
    if (surface == nullptr || (SDL_GetWindowFlags(surface->window) & SDL_WINDOW_SHOWN) == 0) {
        return;
    }
    SDL_RaiseWindow(surface->window);
    // Without a window manager nobody answers the raise's request for the keyboard, and a closed dialog would
    // leave the keyboard with no window at all.
    if (SDL_GetKeyboardFocus() != surface->window) {
        SDL_SetWindowInputFocus(surface->window);
    }
}

void BackendEnableSurface(int id, bool enabled) {
    SdlSurface* surface = FindSurface(id);
    if (surface == nullptr || surface->enabled == enabled) {
        return;
    }
    surface->enabled = enabled;
    X11SetFrameEnabled(surface->window, surface->desktopFrame, enabled);
}

void BackendSetSurfaceTitle(int id, const char* title) {
    if (SdlSurface* surface = FindSurface(id)) {
        InUtf8Locale([&] { SDL_SetWindowTitle(surface->window, Utf8FromWindows1252(title).c_str()); });
    }
}

// Before the program's first picture the pictures are kept, to go to the desktop once it is up.
void BackendSetSurfaceIcon(int id, const SurfaceIcon* icons, int count) {
    SdlSurface* surface = FindSurface(id);
    if (surface == nullptr || count <= 0) {
        return;
    }
    if (backend.pictureUp) {
        SendIcon(surface->window, icons, count);
        return;
    }
    std::size_t total = 0;
    for (const SurfaceIcon* icon = icons; icon != icons + count; ++icon) {
        if (icon->width > 0 && icon->height > 0) {
            total += static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height);
        }
    }
    surface->iconKeptBack = true;
    surface->iconSizes.clear();
    surface->iconPixels.clear();
    surface->iconPixels.reserve(total);
    for (const SurfaceIcon* icon = icons; icon != icons + count; ++icon) {
        if (icon->width > 0 && icon->height > 0) {
            surface->iconSizes.push_back({nullptr, icon->width, icon->height});
            surface->iconPixels.insert(surface->iconPixels.end(), icon->pixels,
                                       icon->pixels + static_cast<std::size_t>(icon->width) * icon->height);
        }
    }
}

// Only the rows that differ from the last frame are scaled and sent, as long as the window's surface holds that
// frame: at a scale of 3 the whole frame is nine times its pixels, for the program and the X server alike.
void BackendPresentSurface(int id, const std::uint32_t* pixels, int width, int height) {
    SdlSurface* surface = FindSurface(id);
    if (surface == nullptr || width <= 0 || height <= 0) {
        return;
    }
    int first = 0;
    int last = height;
    const std::size_t rowPixels = static_cast<std::size_t>(width);
    if (surface->pictureOn != nullptr && surface->frameWidth == width && surface->frameHeight == height) {
        ChangedRows(surface->lastFrame.data(), pixels, width, height, &first, &last);
        std::copy(
            pixels + rowPixels * static_cast<std::size_t>(first), pixels + rowPixels * static_cast<std::size_t>(last),
            surface->lastFrame.begin() + static_cast<std::ptrdiff_t>(rowPixels * static_cast<std::size_t>(first)));
    } else {
        surface->lastFrame.assign(pixels, pixels + rowPixels * static_cast<std::size_t>(height));
    }
    surface->frameWidth = width;
    surface->frameHeight = height;
    if (first < last) {
        ShowFrame(*surface, pixels, first, last);
    }
    StartWhatWaitedForThePicture();
}

void BackendWorkArea(int* width, int* height) {
    SDL_Rect usable{0, 0, 640, 480};
    if (!backend.videoUp || SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = {0, 0, 640, 480};
    }
    *width = usable.w / CurrentScale();
    *height = usable.h / CurrentScale();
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

void BackendSetClipboardText(const std::string& text) {
    if (backend.videoUp) {
        SDL_SetClipboardText(Utf8FromWindows1252(text).c_str());
        backend.lastPump = 0;  // the claim on the clipboard goes out with the next look for input, however soon
    }
}

std::string BackendClipboardText() {
    if (!backend.videoUp) {
        return {};
    }
    char* utf8 = SDL_GetClipboardText();
    std::string text = utf8 != nullptr ? Windows1252FromUtf8(utf8) : std::string();
    SDL_free(utf8);
    return text;
}

void BackendShowMessage(const char* caption, const char* text) {
    bool shown = false;
    if (backend.videoUp) {
        InUtf8Locale([&] {
            shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, Utf8FromWindows1252(caption).c_str(),
                                             Utf8FromWindows1252(text).c_str(), MainWindow()) == 0;
        });
    }
    if (!shown) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
    }
}

void BackendUnsupported(const char* what) {
    // The game goes on without the call; once is enough for anyone looking for it.
    if (backend.unsupportedSaid.insert(what).second) {
        std::fprintf(stderr, "gravola: unsupported call, not done: %s\n", what);
    }
}
