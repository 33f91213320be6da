// What every window does with messages its procedure leaves alone: text, erasing, closing and the menu keys.
#include <cstring>

#include "backend.h"
#include "menu_internal.h"
#include "messages_internal.h"
#include "paint_internal.h"
#include "window_internal.h"

namespace {

// Supplies the fallback behaviour for window messages: storing and copying text, erasing with the
// class brush, closing, and default control colours. Keyboard handling spans several messages,
// with this flag, shared by all windows, carrying the state from key down to key up. Menu requests
// go as WM_SYSCOMMAND to the top-level window that has the menu, where SystemCommand starts the
// tracking.
bool altPressedAlone;  // Alt went down and nothing else happened before it came up

LRESULT CopyWindowText(WindowRecord* window, WPARAM size, LPARAM buffer) {
    char* text = reinterpret_cast<char*>(buffer);
    if (!text || size == 0) return 0;
    // Room is kept for the terminator: with size 4, "Hello" is copied as "Hel" and 3 is returned.
    // Size 0 has already returned, so the subtraction can't wrap.
    const std::size_t length = std::min(window->text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(text, window->text.data(), length);
    text[length] = '\0';
    return static_cast<LRESULT>(length);
}

LRESULT SetText(WindowRecord* window, LPARAM text) {
    window->text = text ? reinterpret_cast<const char*>(text) : "";
    // Only a window without a parent hands its text to its surface as a title; a child just stores
    // it.
    if (!window->parent) BackendSetSurfaceTitle(window->surface, window->text.c_str());
    return TRUE;
}

LRESULT EraseBackground(HWND window, WindowRecord* record, HDC dc) {
    HBRUSH background = record->windowClass->background;
    // Without a class brush the answer 0 says that the background was not erased.
    if (!background) return 0;
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, background);
    return 1;
}

LRESULT SystemCommand(HWND window, WPARAM command, LPARAM lParam) {
    // The low four bits of a system command are reserved for the system, so they are masked off
    // before comparing.
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        SendMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    case SC_KEYMENU:
        // The character is 0 when Alt or F10 alone opened the bar, or else the one typed with Alt.
        if (GetMenu(window)) TrackMenuBarFromKeyboard(window, static_cast<char>(lParam));
        return 0;
    default:
        return 0;
    }
}

// Keys usually reach a focused child, so the menu is looked up on its top-level window.
HWND MenuOwner(HWND window) {
    WindowRecord* topLevel = TopLevelOf(WindowFromHandle(window));
    return topLevel && topLevel->menu ? topLevel->handle : nullptr;
}

}  // namespace

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) return 0;
    switch (message) {
    case WM_NCCREATE:
        // A zero answer here would make the window's creation fail.
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // The empty paint validates the update region; otherwise WM_PAINT would keep coming back.
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return EraseBackground(window, record, reinterpret_cast<HDC>(wParam));
    case WM_SETTEXT:
        return SetText(record, lParam);
    case WM_GETTEXT:
        return CopyWindowText(record, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(record->text.size());
    case WM_ACTIVATE:
        if (LOWORD(wParam) != 0) SetFocus(window);
        return 0;
    case WM_SYSKEYDOWN:
        // Another system key, such as F in Alt+F, clears the flag, so letting go of Alt afterwards
        // doesn't enter the menu bar.
        altPressedAlone = wParam == VK_MENU || wParam == VK_F10;
        // Alt+F4 closes the top-level window the key reached, a dialog as much as the main window.
        if (wParam == VK_F4 && (lParam & (1 << 29)))
            PostMessageA(TopLevelOf(record)->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_KEYDOWN:
        altPressedAlone = false;
        return 0;
    case WM_SYSKEYUP:
        // Alt or F10 pressed and released alone enters the menu bar, as the classic desktop does.
        if (altPressedAlone && (wParam == VK_MENU || wParam == VK_F10) && MenuOwner(window))
            SendMessageA(MenuOwner(window), WM_SYSCOMMAND, SC_KEYMENU, 0);
        altPressedAlone = false;
        return 0;
    case WM_SYSCHAR:
        altPressedAlone = false;
        // Alt+Space is left out because it belongs to the system menu, not the menu bar.
        if (wParam != ' ' && MenuOwner(window))
            SendMessageA(MenuOwner(window), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
        return 0;
    case WM_SYSCOMMAND:
        return SystemCommand(window, wParam, lParam);
    case WM_NCLBUTTONDOWN:
        if (wParam == HTMENU && record->menu) {
            const POINT framebufferOrigin = FramebufferOriginOnScreen(record);
            // The casts through short keep the sign of screen coordinates left of or above the
            // origin: 0xFFF6 means -10, not 65526.
            POINT pixel = {static_cast<short>(LOWORD(lParam)) - framebufferOrigin.x,
                           static_cast<short>(HIWORD(lParam)) - framebufferOrigin.y};
            TrackMenuBarFromMouse(window, pixel);
        }
        return 0;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_CTLCOLOREDIT:
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    default:
        return 0;
    }
}
