// Keeps what SDL reads of the X display at once short: keyboard, mouse and focus events go to Xlib's queue in batches.
#include "sdl_x11_input.h"

#include "backend.h"

#include <SDL_syswm.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <initializer_list>

#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/extensions/XInput2.h>

namespace {

// SDL 2.26's X11 pump looks through every event Xlib holds for each key release it takes, to tell the desktop's
// auto-repeat, and Xlib reads all the connection offers at once: n keys waiting cost n * n, minutes for a flood of
// a hundred thousand. With no more than this many in Xlib's queue, each key costs the same.
constexpr int kXlibQueueBound = 256;
// [departure input-flood-drop] What waits beyond them at most, as many as the layer's queue takes: a flood's key
// presses beyond it are dropped, with their releases, and so is a motion that cannot join the one before it; button
// presses keep to a smaller bound, below. Motions in a row become the latest and a focus change undoing a round trip
// of the keyboard is left out, whatever the count. Wine keeps every key, click, motion and focus change.
constexpr std::size_t kHeldBackLimit = kInputQueueLimit;
// A button's press and release each cost a round trip to the X server, SDL's capture of the mouse while a button is
// down and its release: a quarter of a millisecond for a click while a flood arrives. Clicks keep to a quarter of
// the room, so that the most a flood keeps of them, some 1,250, take about a third of a second.
constexpr std::size_t kHeldBackLimitForButtons = kHeldBackLimit / 4;
// How far back a focus change looks for the change it undoes: a round trip of the keyboard spans a few events.
constexpr std::size_t kFocusLookBack = 8;

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// The kinds held back, in little more than half the room of an XEvent: a full queue of them is about a megabyte.
union HeldEvent {
    int type;
    XKeyEvent key;
    XButtonEvent button;
    XMotionEvent motion;
    XCrossingEvent crossing;
    XFocusChangeEvent focus;
    XKeymapEvent keymap;
};

struct HeldBackInput {
    Display* display;
    WireToEvent xlibConverters[LASTEvent];  // Xlib's own, for the kinds held back
    std::deque<HeldEvent> events;           // in the order they came
    bool keyPressKept[256];                 // by keycode: the last event kept of the key was a press
    bool buttonPressKept[256];              // the same by button
    X11HeldBackTally tally;
};

HeldBackInput held = {};

// Only keys, buttons, motion and the crossings and focus changes between them wait, in their order: SDL waits for
// other kinds (a window mapped, a selection) inside its own calls, and their order against input means nothing to
// the layer.
constexpr int kHeldBackKinds[] = {KeyPress,    KeyRelease,  ButtonPress, ButtonRelease, MotionNotify,
                                  EnterNotify, LeaveNotify, FocusIn,     FocusOut,      KeymapNotify};

// Notes a press or release that is kept; false for one to drop: a press while the queue is full, and a release
// whose press was dropped. The release of a key or button whose press was kept is never dropped, so that nothing
// stays held. A motion is dropped while the queue is full; crossings and focus changes never are.
bool KeepEvent(const XEvent& event, bool intoXlib) {
    const bool button = event.type == ButtonPress || event.type == ButtonRelease;
    const bool full = !intoXlib && held.events.size() >= (button ? kHeldBackLimitForButtons : kHeldBackLimit);
    bool* pressKept = nullptr;
    if (event.type == KeyPress || event.type == KeyRelease) {
        pressKept = &held.keyPressKept[event.xkey.keycode & 0xFF];
    } else if (button) {
        pressKept = &held.buttonPressKept[event.xbutton.button & 0xFF];
    } else {
        return !full || event.type != MotionNotify;
    }
    const bool press = event.type == KeyPress || event.type == ButtonPress;
    if (full && (press || !*pressKept)) return false;
    *pressKept = press;
    return true;
}

bool IsFocusKind(int type) { return type == FocusIn || type == FocusOut || type == KeymapNotify; }

// A focus change that undoes the last one of its window, which itself undid the one before: the window goes back
// to where that one left it, so the last is taken out (with the keyboard's state that followed it) and the new one
// is not kept. The first change of a run stays, so a window that lost the keyboard on the way still hears of it
// and lets go of its keys; whether it has the keyboard at the end is as the X server says.
bool UndoFocusRoundTrip(const XFocusChangeEvent& change) {
    std::size_t index = held.events.size();
    const std::size_t stop = index > kFocusLookBack ? index - kFocusLookBack : 0;
    std::size_t last = index, before = index;  // the window's two latest changes held, when found
    while (index-- > stop && IsFocusKind(held.events[index].type)) {
        const HeldEvent& each = held.events[index];
        if (each.type == KeymapNotify) continue;
        if (last == held.events.size()) {
            if (each.focus.window != change.window) return false;  // another window's change came since
            last = index;
        } else if (each.focus.window == change.window) {
            before = index;
            break;
        }
    }
    if (before == held.events.size()) return false;
    const XFocusChangeEvent& undone = held.events[last].focus;
    const XFocusChangeEvent& restored = held.events[before].focus;
    if (undone.type == change.type || restored.type != change.type || restored.mode != change.mode ||
        restored.detail != change.detail || undone.mode != change.mode) {
        return false;
    }
    const bool keymapFollows = last + 1 < held.events.size() && held.events[last + 1].type == KeymapNotify;
    const auto first = held.events.begin() + static_cast<std::ptrdiff_t>(last);
    held.events.erase(first, first + (keymapFollows ? 2 : 1));
    return true;
}

// Folds the event into the last one held where the later says all: a motion right after a motion of the same
// window, as a desktop folds a mouse's moves, the keyboard's state right after its state, and a focus change that
// undoes a round trip. True when nothing more is to be kept of it.
bool FoldIntoHeld(const XEvent& event) {
    if (held.events.empty()) return false;
    HeldEvent& latest = held.events.back();
    if (event.type == MotionNotify && latest.type == MotionNotify && latest.motion.window == event.xmotion.window) {
        latest.motion = event.xmotion;
        return true;
    }
    if (event.type == KeymapNotify && latest.type == KeymapNotify) {
        latest.keymap = event.xkeymap;
        return true;
    }
    return (event.type == FocusIn || event.type == FocusOut) && UndoFocusRoundTrip(event.xfocus);
}

// Xlib calls this for each event of the kinds held back as it reads it off the connection, with the display
// locked: it must not call Xlib. True puts the event in Xlib's queue.
Bool ConvertOrHoldBack(Display* display, XEvent* event, xEvent* wire) {
    const int kind = wire->u.u.type & 0x7F;
    if (!held.xlibConverters[kind](display, event, wire)) return False;
    const bool intoXlib = held.events.empty() && QLength(display) < kXlibQueueBound;
    if (!intoXlib && FoldIntoHeld(*event)) {
        ++held.tally.folded;
        return False;
    }
    if (!KeepEvent(*event, intoXlib)) {
        ++held.tally.dropped;
        return False;
    }
    if (intoXlib) return True;
    HeldEvent kept;
    std::memcpy(&kept, event, sizeof kept);  // each kind's record starts the XEvent union
    held.events.push_back(kept);
    return False;
}

// Takes the kinds back from what the display asked XInput2 to send of the window, for every device.
void UnselectXInput2(Display* display, Window window, std::initializer_list<int> kinds) {
    int count = 0;
    XIEventMask* masks = XIGetSelectedEvents(display, window, &count);
    if (masks == nullptr) return;
    for (int index = 0; index < count; ++index) {
        for (int kind : kinds)
            if (kind < masks[index].mask_len * 8)
                masks[index].mask[kind / 8] &= static_cast<unsigned char>(~(1u << (kind % 8)));
    }
    XISelectEvents(display, window, masks, count);
    XFree(masks);
}

// SDL 2.26 asks XInput2 for every motion and button as raw events of the root window, for a relative mouse mode and
// a global mouse state the layer never uses, and for each window's motion as XInput2 events, which the server then
// sends in place of the core ones. Xlib queues such events as it reads them, before anyone can hold them back, so a
// flood's clicks would come twice more and its motion twice, unbounded. Without them the core events carry it all.
void LeaveXInput2PointerToCoreEvents(Display* display, Window window) {
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError)) return;
    UnselectXInput2(display, window, {XI_Motion});
    if (held.display == nullptr)
        UnselectXInput2(display, DefaultRootWindow(display), {XI_RawMotion, XI_RawButtonPress, XI_RawButtonRelease});
}

}  // namespace

void X11BoundInputQueue(SDL_Window* window) {
    if (window == nullptr) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    LeaveXInput2PointerToCoreEvents(info.info.x11.display, info.info.x11.window);
    if (held.display != nullptr) return;
    held.display = info.info.x11.display;
    for (int kind : kHeldBackKinds) held.xlibConverters[kind] = XESetWireToEvent(held.display, kind, ConvertOrHoldBack);
}

bool X11InputHeldBack() { return !held.events.empty(); }

X11HeldBackTally X11HeldBackInputTally() { return held.tally; }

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
