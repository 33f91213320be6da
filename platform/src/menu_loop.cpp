// The modal menu loop: a window's bar tracked from the keyboard or the mouse until a command is chosen or it closes.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "backend.h"
#include "menu_internal.h"
#include "menu_records_internal.h"
#include "messages_internal.h"
#include "paint_internal.h"
#include "window_internal.h"

Tracking tracking;

HMENU OpenPopupMenu() {
    const Menu* bar = MenuFromHandle(tracking.bar);
    if (!bar || !tracking.popupOpen || tracking.barSelection < 0) return nullptr;
    return bar->items[static_cast<std::size_t>(tracking.barSelection)].popup;
}

WindowRecord* TrackedWindow() { return WindowFromHandle(tracking.window); }

namespace {

const MenuItem& SelectedBarItem() {
    return MenuFromHandle(tracking.bar)->items[static_cast<std::size_t>(tracking.barSelection)];
}

// The window manager draws the bar again with the loop's selection, and shows the pop-up over the window.
void ShowState() {
    if (WindowRecord* window = TrackedWindow()) window->nonClientChanged = true;
    DrawPopup();
}

void SendMenuSelect(HMENU menu, int index) {
    const Menu* record = MenuFromHandle(menu);
    if (!record || index < 0) return;
    const MenuItem& item = record->items[static_cast<std::size_t>(index)];
    const UINT flags = (item.flags & (kStateBits | kTypeBits | MF_POPUP)) | MF_HILITE;
    const UINT identifier = item.popup ? static_cast<UINT>(index) : item.id;
    SendMessageA(tracking.window, WM_MENUSELECT, MAKEWPARAM(identifier, flags), reinterpret_cast<LPARAM>(menu));
}

void SelectPopupItem(int index) {
    if (index == tracking.popupSelection) return;
    tracking.popupSelection = index;
    SendMenuSelect(OpenPopupMenu(), index);
    ShowState();
}

void OpenPopup(bool selectFirst) {
    const MenuItem& item = SelectedBarItem();
    if (!item.popup) return;
    SendMessageA(tracking.window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(item.popup),
                 MAKELPARAM(tracking.barSelection, FALSE));
    tracking.popupOpen = true;
    tracking.popupSelection = -1;
    ShowState();
    const Menu* popup = MenuFromHandle(item.popup);
    if (selectFirst && popup) {
        for (std::size_t index = 0; index < popup->items.size(); ++index) {
            if (popup->items[index].flags & MF_SEPARATOR) continue;
            SelectPopupItem(static_cast<int>(index));
            break;
        }
    }
}

void ClosePopup() {
    tracking.popupOpen = false;
    tracking.popupSelection = -1;
    ShowState();
}

void SelectBarItem(int index) {
    if (index == tracking.barSelection) return;
    tracking.popupOpen = false;
    tracking.popupSelection = -1;
    tracking.barSelection = index;
    SendMenuSelect(tracking.bar, index);
    ShowState();
}

void Choose(const MenuItem& item) {
    if (item.popup) return;  // pop-ups inside pop-ups are not opened: the program's menu has none
    // [quirk grayed-item-ends-menu] A grayed item ends the loop without a command, as Wine does for Enter or a mnemonic
    // on one.
    if (Available(item)) {
        tracking.chosen = item.id;
        tracking.commandChosen = true;
    }
    tracking.leaving = true;
}

// Enter, Down or a mnemonic on a bar item: a pop-up opens, a command is chosen.
void ActivateBarItem() {
    const MenuItem& item = SelectedBarItem();
    if (item.popup && Available(item)) {
        if (!tracking.popupOpen) OpenPopup(true);
    } else {
        Choose(item);
    }
}

int NextPopupItem(const Menu& popup, int from, int step) {
    const int count = static_cast<int>(popup.items.size());
    if (count == 0) return -1;
    int index = from < 0 ? (step > 0 ? -1 : count) : from;
    for (int tried = 0; tried < count; ++tried) {
        index = (index + step + count) % count;
        if (!(popup.items[static_cast<std::size_t>(index)].flags & MF_SEPARATOR)) return index;
    }
    return from;
}

void MoveAlongBar(int step) {
    const int count = static_cast<int>(MenuFromHandle(tracking.bar)->items.size());
    const bool wasOpen = tracking.popupOpen;
    // Windows passes through the system menu at either end; this layer has none, so the bar wraps.
    SelectBarItem((tracking.barSelection + step + count) % count);
    // Moving on from an open pop-up opens the next item's pop-up, if it has one.
    if (wasOpen && SelectedBarItem().popup && Available(SelectedBarItem())) OpenPopup(true);
}

void KeyDown(const MSG& message) {
    const Menu* popup = MenuFromHandle(OpenPopupMenu());
    switch (message.wParam) {
    case VK_MENU:
    case VK_F10:
        // The key pressed again ends the loop; the desktop's auto-repeat of the key that opened it does not.
        if (!(message.lParam & (1 << 30))) tracking.leaving = true;
        return;
    case VK_LEFT:
        // [departure no-system-menu] The bar has no system menu for Left to pass through: from the first item it
        // wraps to the last.
        MoveAlongBar(-1);
        return;
    case VK_RIGHT:
        MoveAlongBar(1);
        return;
    case VK_UP:
    case VK_DOWN:
        if (popup) {
            SelectPopupItem(NextPopupItem(*popup, tracking.popupSelection, message.wParam == VK_DOWN ? 1 : -1));
        } else if (SelectedBarItem().popup && Available(SelectedBarItem())) {
            // [quirk up-opens-popup] Up opens the pop-up as Down does, at its first item, as Wine does
            OpenPopup(true);
        }
        return;
    case VK_RETURN:
        if (popup) {
            if (tracking.popupSelection >= 0) Choose(popup->items[static_cast<std::size_t>(tracking.popupSelection)]);
        } else {
            ActivateBarItem();
        }
        return;
    case VK_ESCAPE:
        if (popup)
            ClosePopup();
        else
            tracking.leaving = true;
        return;
    default:
        TranslateMessage(&message);  // the character comes back as WM_CHAR or WM_SYSCHAR: a mnemonic
        return;
    }
}

// A letter: in an open pop-up one of its items; on the bar one of the bar's. No match changes nothing.
void Mnemonic(char letter) {
    if (HMENU popupHandle = OpenPopupMenu()) {
        const int index = ItemWithMnemonic(popupHandle, letter);
        if (index < 0) return;
        SelectPopupItem(index);
        Choose(MenuFromHandle(popupHandle)->items[static_cast<std::size_t>(index)]);
        return;
    }
    const int index = ItemWithMnemonic(tracking.bar, letter);
    if (index < 0) return;
    SelectBarItem(index);
    ActivateBarItem();
}

enum HitKind { HIT_NOTHING, HIT_BAR_ITEM, HIT_POPUP_ITEM, HIT_POPUP_FRAME };

HitKind HitTest(POINT pixel, int* index) {
    WindowRecord* window = TrackedWindow();
    const Menu* bar = MenuFromHandle(tracking.bar);
    if (const Menu* popup = MenuFromHandle(OpenPopupMenu())) {
        SIZE size;
        const std::vector<RECT> rects = LayOutPopup(*popup, &size);
        const POINT inside = {pixel.x - tracking.popupAt.x, pixel.y - tracking.popupAt.y};
        if (inside.x >= 0 && inside.y >= 0 && inside.x < size.cx && inside.y < size.cy) {
            for (std::size_t each = 0; each < rects.size(); ++each) {
                if (PtInRect(&rects[each], inside) && !(popup->items[each].flags & MF_SEPARATOR)) {
                    *index = static_cast<int>(each);
                    return HIT_POPUP_ITEM;
                }
            }
            return HIT_POPUP_FRAME;
        }
    }
    if (pixel.y < 0 || pixel.y >= window->menuBarHeight) return HIT_NOTHING;
    const std::vector<RECT> rects = LayOutBar(*bar, window->pixels.width);
    for (std::size_t each = 0; each < rects.size(); ++each) {
        if (pixel.x >= rects[each].left && pixel.x < rects[each].right) {
            *index = static_cast<int>(each);
            return HIT_BAR_ITEM;
        }
    }
    return HIT_NOTHING;
}

void PressBarItem(int index) {
    if (index == tracking.barSelection && tracking.popupOpen) {
        tracking.leaving = true;  // a click on the item whose pop-up is open closes the menu
        return;
    }
    SelectBarItem(index);
    const MenuItem& item = MenuFromHandle(tracking.bar)->items[static_cast<std::size_t>(index)];
    if (item.popup && Available(item))
        OpenPopup(false);
    else if (item.popup)
        return;  // a grayed pop-up stays shut
    else
        tracking.pressedItem = index;
}

void Mouse(const MSG& message) {
    WindowRecord* window = TrackedWindow();
    WindowRecord* target = TopLevelOf(WindowFromHandle(message.hwnd));
    const bool down =
        message.message == WM_LBUTTONDOWN || message.message == WM_NCLBUTTONDOWN || message.message == WM_RBUTTONDOWN;
    if (target != window) {
        if (down) tracking.leaving = true;  // a click on another window closes the menu
        return;
    }
    const POINT framebufferOrigin = FramebufferOriginOnScreen(window);
    const POINT pixel = {message.pt.x - framebufferOrigin.x, message.pt.y - framebufferOrigin.y};
    int index = -1;
    const HitKind hit = HitTest(pixel, &index);
    switch (message.message) {
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_RBUTTONDOWN:
        tracking.pressedItem = -1;
        if (hit == HIT_NOTHING)
            tracking.leaving = true;
        else if (hit == HIT_BAR_ITEM)
            PressBarItem(index);
        else if (hit == HIT_POPUP_ITEM)
            SelectPopupItem(index);
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        const int pressed = tracking.pressedItem;
        tracking.pressedItem = -1;
        const Menu* bar = MenuFromHandle(tracking.bar);
        // [quirk grayed-item-click] A grayed item under the button is not chosen, and the menu stays open, as under
        // Wine.
        if (hit == HIT_BAR_ITEM && index == pressed && Available(bar->items[static_cast<std::size_t>(index)]))
            Choose(bar->items[static_cast<std::size_t>(index)]);
        if (hit == HIT_POPUP_ITEM) {
            const MenuItem& item = MenuFromHandle(OpenPopupMenu())->items[static_cast<std::size_t>(index)];
            if (Available(item) && !item.popup) Choose(item);
        }
        return;
    }
    case WM_MOUSEMOVE:
        if (hit == HIT_POPUP_ITEM) SelectPopupItem(index);
        return;
    default:
        return;
    }
}

}  // namespace

// A window destroyed, disabled or no longer active (a dialog opened by a timer tick), or its menu taken
// away, ends the menu.
bool Cancelled() {
    return !TrackedWindow() || !IsWindowEnabled(tracking.window) || GetActiveWindow() != tracking.window ||
           GetMenu(tracking.window) != tracking.bar || !MenuFromHandle(tracking.bar);
}

namespace {

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

bool IsMouseMessage(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_NCLBUTTONDOWN;
}

void Begin(HWND window, HMENU bar) {
    tracking = Tracking{};
    tracking.active = true;
    tracking.window = window;
    tracking.bar = bar;
    BackendMenuLoop(true);
    SendMessageA(window, WM_ENTERMENULOOP, FALSE, 0);
    SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
}

// Takes the keyboard and the mouse until the menu closes; every other message is dispatched as usual, so
// every window's timers and paints go on while the menu is open.
void Run() {
    while (!tracking.leaving && !Cancelled()) {
        MSG message;
        if (!GetMessageA(&message, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(message.wParam));  // the program's own loop must see it too
            break;
        }
        const UINT kind = message.message;
        if (IsKeyMessage(kind)) {
            if (kind == WM_KEYDOWN || kind == WM_SYSKEYDOWN) KeyDown(message);
            if (kind == WM_CHAR || kind == WM_SYSCHAR) Mnemonic(static_cast<char>(message.wParam));
        } else if (IsMouseMessage(kind)) {
            Mouse(message);
        } else {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

void End() {
    const HWND window = tracking.window;
    const bool commandChosen = tracking.commandChosen;
    const UINT chosen = tracking.chosen;
    tracking = Tracking{};
    BackendMenuLoop(false);
    if (!IsWindow(window)) return;
    SendMessageA(window, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessageA(window, WM_EXITMENULOOP, FALSE, 0);
    // The bar as it stands now: a command grayed or enabled meanwhile shows its new look from here on.
    if (WindowRecord* record = WindowFromHandle(window)) record->nonClientChanged = true;
    if (commandChosen) PostMessageA(window, WM_COMMAND, chosen, 0);
}

}  // namespace

void TrackMenuBarFromKeyboard(HWND window, char mnemonic) {
    HMENU bar = GetMenu(window);
    if (tracking.active || !MenuFromHandle(bar) || GetMenuItemCount(bar) == 0) return;
    Begin(window, bar);
    if (mnemonic == '\0') {
        SelectBarItem(0);
    } else {
        // Alt+letter: the item it marks at once; a letter that marks nothing closes the menu again.
        const int index = ItemWithMnemonic(bar, mnemonic);
        if (index < 0) {
            tracking.leaving = true;
        } else {
            SelectBarItem(index);
            ActivateBarItem();
        }
    }
    Run();
    End();
}

void TrackMenuBarFromMouse(HWND window, POINT pixel) {
    HMENU bar = GetMenu(window);
    if (tracking.active || !MenuFromHandle(bar)) return;
    if (GetActiveWindow() != window) SetActiveWindow(window);  // a click on the bar activates its window
    Begin(window, bar);
    int index = -1;
    // [quirk click-between-items] A click between items opens nothing and closes the menu at once, as under Wine.
    if (HitTest(pixel, &index) == HIT_BAR_ITEM)
        PressBarItem(index);
    else
        tracking.leaving = true;
    Run();
    End();
}

bool MenuPopupOverlay(HWND window, const Framebuffer** image, POINT* at) {
    if (!tracking.active || tracking.window != window || !OpenPopupMenu() || Cancelled()) return false;
    *image = &tracking.popupPixels;
    *at = tracking.popupAt;
    return true;
}
