// Focus, activation and capture: the window the keys go to, the active top-level window, and the mouse's.
#include <windows.h>

#include "backend.h"
#include "focus_internal.h"
#include "window_internal.h"

namespace {

// Keeps three window handles and sends the messages that go with changing the first two. SetFocus
// activates the window's top-level window before giving it the keys, while SetActiveWindow leaves
// the focus to whatever handles WM_ACTIVATE. The new state is stored before messages go out, since
// a handler may call back in and must find it.
HWND focusWindow;
HWND activeWindow;
HWND captureWindow;

void SendActivation(HWND window, bool active) {
    if (IsWindow(window)) SendMessageA(window, WM_ACTIVATE, active ? 1 : 0, 0);
}

}  // namespace

void TakeFocusFrom(HWND window) {
    if (focusWindow == window || IsChild(window, focusWindow)) SetFocus(nullptr);
}

void DeactivateHiddenWindow(const WindowRecord* window) {
    if (activeWindow != window->handle) return;
    // Cleared first, so that activating the owner below finds no previous window and sends this
    // one no second WM_ACTIVATE.
    activeWindow = nullptr;
    SendActivation(window->handle, false);
    if (window->owner && IsWindowVisible(window->owner)) SetActiveWindow(window->owner);
}

void ForgetActiveWindow(HWND window) {
    if (activeWindow == window) activeWindow = nullptr;
}

HWND SetFocus(HWND window) {
    const HWND previous = focusWindow;
    if (window == focusWindow) return previous;
    WindowRecord* record = WindowFromHandle(window);
    if (window && !record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (record) {
        WindowRecord* topLevel = TopLevelOf(record);
        if (topLevel->handle != activeWindow) SetActiveWindow(topLevel->handle);
        if (focusWindow == window) return previous;  // activation already moved the focus here
    }
    focusWindow = window;
    if (previous && IsWindow(previous)) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The WM_KILLFOCUS handler may have moved the focus again; then this window gets no
    // WM_SETFOCUS.
    if (window && focusWindow == window) SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() { return focusWindow; }
HWND GetActiveWindow() { return activeWindow; }
HWND GetForegroundWindow() { return activeWindow; }
// SetActiveWindow returns null even on success when no window was active before; the second test
// catches that case.
BOOL SetForegroundWindow(HWND window) { return SetActiveWindow(window) != nullptr || activeWindow == window; }

HWND SetActiveWindow(HWND window) {
    const HWND previous = activeWindow;
    WindowRecord* record = WindowFromHandle(window);
    if (!record || !IsTopLevel(record) || window == activeWindow) return previous;
    activeWindow = window;
    if (previous) {
        if (WindowRecord* old = WindowFromHandle(previous)) old->nonClientChanged = true;
        SendActivation(previous, false);
    }
    record->nonClientChanged = true;
    if (IsShownOnScreen(record)) BackendActivateSurface(record->surface);
    SendActivation(window, true);
    return previous;
}

HWND SetCapture(HWND window) {
    const HWND previous = captureWindow;
    // A null or unknown handle ends the capture, and no message tells the window that lost it.
    captureWindow = WindowFromHandle(window) ? window : nullptr;
    return previous;
}

BOOL ReleaseCapture() {
    captureWindow = nullptr;
    return TRUE;
}

HWND GetCapture() { return captureWindow; }
