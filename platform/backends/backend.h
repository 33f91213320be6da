// The seam between the Win32 layer and what shows its windows: SDL on a desktop, a page in a browser, or headless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Surfaces are the top-level windows the desktop knows: each shows a block of 0x00RRGGBB pixels.
// Coordinates in events are pixels of that block, whatever the backend scales it to on screen.
enum BackendEventKind {
    BACKEND_KEY_DOWN,      // virtualKey, scanCode, repeat, extended, character
    BACKEND_KEY_UP,        // virtualKey, scanCode, extended
    BACKEND_MOUSE_DOWN,    // surface, x, y, button (1 left, 2 right)
    BACKEND_MOUSE_UP,      // surface, x, y, button
    BACKEND_MOUSE_MOVE,    // surface, x, y
    BACKEND_CLOSE,         // surface: the desktop's close button
    BACKEND_FOCUS_GAINED,  // surface
    BACKEND_FOCUS_LOST,    // surface
    BACKEND_EXPOSED,       // surface: its pixels must be shown again
    BACKEND_CHARACTER,     // character: text typed without a key of its own (a compose sequence, an input method)
};

struct BackendEvent {
    BackendEventKind kind;
    int surface;
    unsigned virtualKey;      // a Win32 virtual-key code, the numeric keypad mapped as NumLock says
    unsigned scanCode;        // the PC set-1 scan code, for lParam
    bool repeat;              // the desktop's auto-repeat of a held key
    bool extended;            // right Ctrl and Alt, the arrow block, keypad Enter and slash
    unsigned char character;  // the Windows-1252 character the key types with the current modifiers, or 0
    int x, y;
    int button;
};

constexpr std::uint64_t kBackendForever = UINT64_MAX;
// The layer's queue takes no more input messages than this, Windows' limit of a queue, and drops what comes
// beyond; a backend need keep no more events waiting for it.
constexpr std::size_t kInputQueueLimit = 10000;

// Starts the backend; false when it cannot (no display), after saying why on stderr.
bool BackendStart();
// Microseconds on the backend's clock since it started.
std::uint64_t BackendNow();
// Takes the next pending event without waiting; false when there is none.
bool BackendPollEvent(BackendEvent* event);
// Waits for the next event until the clock reaches deadline; false when the deadline came first.
bool BackendWaitEvent(std::uint64_t deadline, BackendEvent* event);

// What the desktop's frame around a surface offers, as the window's styles ask.
struct SurfaceFrame {
    int owner;      // the surface it belongs to and stays above, or -1 for a window of its own
    bool dialog;    // a dialog box rather than a main window
    bool closeBox;  // the system menu, and with it the close box
    bool minimizeBox;
    bool maximizeBox;  // without it the desktop offers no maximise
};

// One picture of a window's icon in width x height 0xAARRGGBB pixels.
struct SurfaceIcon {
    const std::uint32_t* pixels;
    int width, height;
};

// Makes a hidden surface of width x height pixels whose top-left corner is at (x, y) on the screen; returns its id.
int BackendCreateSurface(int width, int height, int x, int y, const char* title, const SurfaceFrame& frame);
// Removes a surface from the desktop.
void BackendDestroySurface(int surface);
// Shows or hides a surface.
void BackendShowSurface(int surface, bool shown);
// Raises a shown surface and gives it the keyboard, as activating its window does.
void BackendActivateSurface(int surface);
// A disabled surface, waiting for a modal dialog, can only be moved: the desktop offers no close or minimise.
void BackendEnableSurface(int surface, bool enabled);
// Sets the title the desktop shows for a surface.
void BackendSetSurfaceTitle(int surface, const char* title);
// Whether the desktop shows windows' icons at all: the layer makes their pictures only for one that does.
bool BackendShowsSurfaceIcons();
// Sets the desktop's icon of a surface from pictures of it at several sizes, for the desktop to choose from.
void BackendSetSurfaceIcon(int surface, const SurfaceIcon* icons, int count);
// Puts a whole frame of width x height 0x00RRGGBB pixels on screen at once.
void BackendPresentSurface(int surface, const std::uint32_t* pixels, int width, int height);
// The usable part of the screen, in unscaled pixels.
void BackendWorkArea(int* width, int* height);

// Tells the desktop that a text box has the keyboard, width x height pixels at (x, y) of a surface, so that an input
// method or an on-screen keyboard serves it there; its text then comes as BACKEND_CHARACTER events.
void BackendStartTextInput(int surface, int x, int y, int width, int height);
// Tells the desktop that no text box has the keyboard any more.
void BackendStopTextInput();

// Keeps interleaved 16-bit PCM of 1 or 2 channels (copied, and converted for the device once it is open) to play
// again and again; returns its id, or -1 for a sound it cannot keep.
int BackendLoadSound(const std::int16_t* samples, std::size_t frames, int rate, int channels);
// Starts a loaded sound, cutting off whatever still plays, at once or as soon as the device is open; false when
// there is no audio device or no such sound.
bool BackendPlayLoadedSound(int sound);
// Cuts off whatever plays, and a sound still waiting for the device; false when there is no audio device.
bool BackendStopSound();
// Frees a loaded sound, whose id may then be given out again; what it already queued plays on.
void BackendUnloadSound(int sound);

// Puts Windows-1252 text on the desktop's clipboard.
void BackendSetClipboardText(const std::string& text);
// The desktop clipboard's text in Windows-1252, characters it cannot hold dropped.
std::string BackendClipboardText();

// Hears that the layer's menu loop starts or ends: inside one a pad's face buttons are Enter and Escape, not turns.
void BackendMenuLoop(bool running);

// Shows a modal message with one OK button and returns once it is dismissed (SDL: on stderr without a display;
// the page: the browser's alert).
void BackendShowMessage(const char* caption, const char* text);

// Meets a call the layer does not support: headless ends the program saying what; SDL says it on stderr, the page
// in the console, once per what.
void BackendUnsupported(const char* what);
