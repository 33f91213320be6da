// Keeps what SDL reads of the X display at once short: key and focus events go to Xlib's queue in batches.
#include "sdl_x11_input.h"

#include "backend.h"

#include <SDL_syswm.h>

#include <cstddef>
#include <cstring>
#include <deque>

#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace {

// SDL 2.26's X11 pump looks through every event Xlib holds for each key release it takes, to tell the desktop's
// auto-repeat, and Xlib reads all the connection offers at once: n keys waiting cost n * n, minutes for a flood of
// a hundred thousand. With no more than this many in Xlib's queue, each key costs the same.
constexpr int kXlibQueueBound = 256;
// [departure key-flood-drop] What waits beyond them at most, as many as the layer's queue takes: a flood's presses
// beyond it are dropped, with their releases. Wine keeps every key however many wait.
constexpr std::size_t kHeldBackLimit = kInputQueueLimit;

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// The kinds held back in half the room of an XEvent: a full queue of them is under a megabyte.
union HeldEvent {
    int type;
    XKeyEvent key;
    XFocusChangeEvent focus;
    XKeymapEvent keymap;
};

struct HeldBackInput {
    Display* display;
    WireToEvent xlibConverters[LASTEvent];  // Xlib's own, for the kinds held back
    std::deque<HeldEvent> events;           // in the order they came
    bool pressKept[256];                    // by keycode: the last event kept of the key was a press
};

HeldBackInput held = {};

// Only keys and the focus changes between them wait, in their order: SDL waits for other kinds (a window mapped,
// a selection) inside its own calls, and their order against keys means nothing to the layer.
constexpr int kHeldBackKinds[] = {KeyPress, KeyRelease, FocusIn, FocusOut, KeymapNotify};

// Notes a key event that is kept; false for one to drop: a press while the queue is full, and a release whose
// press was dropped. The release of a key whose press was kept is never dropped, so that no key stays held.
bool KeepKeyEvent(const XEvent& event, bool full) {
    if (event.type != KeyPress && event.type != KeyRelease) return true;
    bool& pressed = held.pressKept[event.xkey.keycode & 0xFF];
    if (full && (event.type == KeyPress || !pressed)) return false;
    pressed = event.type == KeyPress;
    return true;
}

// Xlib calls this for each event of the kinds held back as it reads it off the connection, with the display
// locked: it must not call Xlib. True puts the event in Xlib's queue.
Bool ConvertOrHoldBack(Display* display, XEvent* event, xEvent* wire) {
    const int kind = wire->u.u.type & 0x7F;
    if (!held.xlibConverters[kind](display, event, wire)) return False;
    const bool intoXlib = held.events.empty() && QLength(display) < kXlibQueueBound;
    if (!KeepKeyEvent(*event, !intoXlib && held.events.size() >= kHeldBackLimit)) return False;
    if (intoXlib) return True;
    HeldEvent kept;
    std::memcpy(&kept, event, sizeof kept);  // each kind's record starts the XEvent union
    held.events.push_back(kept);
    return False;
}

}  // namespace

void X11BoundInputQueue(SDL_Window* window) {
    if (held.display != nullptr || window == nullptr) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    held.display = info.info.x11.display;
    for (int kind : kHeldBackKinds) held.xlibConverters[kind] = XESetWireToEvent(held.display, kind, ConvertOrHoldBack);
}

bool X11InputHeldBack() { return !held.events.empty(); }

void X11FeedHeldBackInput() {
    // Behind an event still in Xlib's queue the batch would come out of order.
    if (held.events.empty() || QLength(held.display) > 0) return;
    const std::size_t bound = kXlibQueueBound;
    const std::size_t batch = held.events.size() < bound ? held.events.size() : bound;
    // Each event put back goes in front of the queue: the batch goes in from its last event to its first.
    for (std::size_t index = batch; index-- > 0;) {
        XEvent event = {};
        std::memcpy(&event, &held.events[index], sizeof held.events[index]);
        XPutBackEvent(held.display, &event);
    }
    held.events.erase(held.events.begin(), held.events.begin() + static_cast<std::ptrdiff_t>(batch));
}
