// The X11 side of a window's frame: Motif hints for its buttons, its owner and group, and every size of its icon.
#include "sdl_x11.h"

#include <SDL_syswm.h>

#include <cstddef>
#include <cstdint>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The Motif hints every X window manager reads: which actions and which decorations a frame offers.
constexpr unsigned long kHintsFunctions = 1, kHintsDecorations = 2;
constexpr unsigned long kFunctionMove = 4, kFunctionMinimize = 8, kFunctionMaximize = 16, kFunctionClose = 32;
constexpr unsigned long kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32, kDecorMaximize = 64;

struct X11Window {
    Display* display;
    Window window;
};

bool X11WindowOf(SDL_Window* window, X11Window* out) {
    if (window == nullptr) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *out = {info.info.x11.display, info.info.x11.window};
    return true;
}

// [quirk motif-hints] The frame offers what the caption's buttons do, as Wine's hints for the same styles were measured
// to: the main window 0x2c functions and 0x3a decorations, and while it waits for its dialog 0x04, moving only.
void SetMotifHints(const X11Window& x11, const SurfaceFrame& frame, bool enabled) {
    unsigned long functions = kFunctionMove;
    unsigned long decorations = kDecorBorder | kDecorTitle;
    // [departure dialog-close-function] Wine lets the desktop close a dialog that has no system menu (0x24); Windows
    // shows no close box there, so such a dialog may only be moved.
    if (frame.closeBox) {
        functions |= kFunctionClose;
        decorations |= kDecorMenu;
    }
    if (frame.minimizeBox) {
        functions |= kFunctionMinimize;
        decorations |= kDecorMinimize;
    }
    if (frame.maximizeBox) {
        functions |= kFunctionMaximize;
        decorations |= kDecorMaximize;
    }
    if (!enabled) functions = kFunctionMove;
    const long hints[5] = {static_cast<long>(kHintsFunctions | kHintsDecorations), static_cast<long>(functions),
                           static_cast<long>(decorations), 0, 0};
    const Atom motif = XInternAtom(x11.display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(x11.display, x11.window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
}

}  // namespace

void X11DescribeFrame(SDL_Window* window, SDL_Window* owner, SDL_Window* leader, const SurfaceFrame& frame) {
    X11Window x11;
    if (!X11WindowOf(window, &x11)) return;
    SetMotifHints(x11, frame, true);
    // SDL 2.26 marks every window transient for the root window, which makes a window manager keep the main
    // window above its own dialogs; a window is transient for its owner only.
    X11Window ownerX11;
    if (X11WindowOf(owner, &ownerX11)) {
        XSetTransientForHint(x11.display, x11.window, ownerX11.window);
        // Modal, as a dialog box is: a window manager then minimises and restores the owner together with it.
        const Atom modal = XInternAtom(x11.display, "_NET_WM_STATE_MODAL", False);
        XChangeProperty(x11.display, x11.window, XInternAtom(x11.display, "_NET_WM_STATE", False), XA_ATOM, 32,
                        PropModeAppend, reinterpret_cast<const unsigned char*>(&modal), 1);
    } else {
        XDeleteProperty(x11.display, x11.window, XInternAtom(x11.display, "WM_TRANSIENT_FOR", False));
    }
    // SDL names a group leader that is no window; the program's windows are the main window's group.
    X11Window leaderX11;
    if (XWMHints* hints = XGetWMHints(x11.display, x11.window); hints != nullptr) {
        if (X11WindowOf(leader, &leaderX11)) {
            hints->window_group = leaderX11.window;
            hints->flags |= WindowGroupHint;
        } else {
            hints->flags &= ~WindowGroupHint;
        }
        XSetWMHints(x11.display, x11.window, hints);
        XFree(hints);
    }
    XFlush(x11.display);
}

void X11SetFrameEnabled(SDL_Window* window, const SurfaceFrame& frame, bool enabled) {
    X11Window x11;
    if (!X11WindowOf(window, &x11)) return;
    SetMotifHints(x11, frame, enabled);
    XFlush(x11.display);
}

bool X11SetIcons(SDL_Window* window, const SurfaceIcon* icons, int count) {
    X11Window x11;
    if (!X11WindowOf(window, &x11)) return false;
    // _NET_WM_ICON: width, height and the 0xAARRGGBB pixels of each picture, one after the other, as longs. They go
    // a slice at a time, each appended to the last in the same flush, where the whole list as longs would take twice
    // the pictures' own memory at once.
    constexpr int kSliceLongs = 4096;
    long slice[kSliceLongs];
    int used = 0;
    int mode = PropModeReplace;
    const Atom property = XInternAtom(x11.display, "_NET_WM_ICON", False);
    auto send = [&] {
        XChangeProperty(x11.display, x11.window, property, XA_CARDINAL, 32, mode,
                        reinterpret_cast<const unsigned char*>(slice), used);
        mode = PropModeAppend;
        used = 0;
    };
    auto put = [&](long value) {
        slice[used++] = value;
        if (used == kSliceLongs) send();
    };
    for (int index = 0; index < count; ++index) {
        const SurfaceIcon& icon = icons[index];
        if (icon.width <= 0 || icon.height <= 0) continue;
        put(icon.width);
        put(icon.height);
        const std::size_t pixels = static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
        for (std::size_t pixel = 0; pixel < pixels; ++pixel) put(static_cast<long>(icon.pixels[pixel]));
    }
    if (used > 0 || mode == PropModeReplace) send();  // no picture at all still replaces what was there
    XFlush(x11.display);
    return true;
}
