// Menus: menu objects loaded from the resources, a window's menu bar, its pop-ups and the modal menu loop.
#include "menu_internal.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "backend.h"
#include "messages_internal.h"
#include "paint_internal.h"
#include "resources_internal.h"
#include "sysparams_internal.h"
#include "text_internal.h"
#include "window_internal.h"

namespace {

struct MenuItem {
    std::string text;  // with its '&' mnemonic marks
    UINT flags;        // MF_ type and state bits as the template gave them, MF_POPUP for a pop-up
    UINT id;
    HMENU popup;
};

struct Menu {
    std::vector<MenuItem> items;
};

std::map<std::uintptr_t, Menu> menus;
std::uintptr_t nextMenuHandle = 0x00300000;

constexpr UINT kUnavailable = MF_GRAYED | MF_DISABLED;
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
constexpr UINT kTypeBits = MF_BITMAP | MF_OWNERDRAW | MFT_RADIOCHECK | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK |
                           MFT_RIGHTORDER | MF_RIGHTJUSTIFY;

// [quirk menu-metrics] Measured under Wine (win98): bar items are their text's width plus 6 pixels on each side, 18
// rows high below one row of bar; the pop-up has a 1-pixel frame and 2 pixels of margin inside it, its items are 17
// rows with the text 17 pixels in and 15 pixels after the widest text (Game's pop-up 60 x 40).
constexpr int kBarItemPadding = 6;
constexpr int kBarItemTop = 1;
constexpr int kPopupItemHeight = 17;
constexpr int kPopupTextLeft = 17;
constexpr int kPopupTextRight = 15;
constexpr int kPopupInset = 3;
// Not seen in this program's menus, so not measured: half an item, with the classic etched line.
constexpr int kPopupSeparatorHeight = kPopupItemHeight / 2;
// [quirk grayed-menu-text] Wine draws grayed menu text in this fixed grey, whatever COLOR_GRAYTEXT says; in the classic
// colours an item not selected has a copy of its text in COLOR_BTNHIGHLIGHT's white one pixel right and down beneath.
constexpr COLORREF kGrayedText = 0x808080;

Menu* MenuFromHandle(HMENU menu) {
    auto found = menus.find(reinterpret_cast<std::uintptr_t>(menu));
    return found == menus.end() ? nullptr : &found->second;
}

HMENU MakeMenu(const std::vector<MenuTemplateItem>& items) {
    Menu made;
    for (const MenuTemplateItem& item : items) {
        HMENU popup = (item.flags & MF_POPUP) ? MakeMenu(item.popup) : nullptr;
        made.items.push_back({item.text, item.flags, item.id, popup});
    }
    const std::uintptr_t handle = nextMenuHandle;
    nextMenuHandle += 0x10;
    menus[handle] = std::move(made);
    return reinterpret_cast<HMENU>(handle);
}

// The item an MF_BYCOMMAND or MF_BYPOSITION reference names; sub-menus are searched for a command.
MenuItem* FindItem(HMENU menu, UINT item, UINT flags) {
    Menu* record = MenuFromHandle(menu);
    if (!record) return nullptr;
    if (flags & MF_BYPOSITION) return item < record->items.size() ? &record->items[item] : nullptr;
    for (MenuItem& each : record->items) {
        if (each.popup) {
            if (MenuItem* found = FindItem(each.popup, item, flags)) return found;
        } else if (each.id == item && !(each.flags & MF_SEPARATOR)) {
            return &each;
        }
    }
    return nullptr;
}

bool Available(const MenuItem& item) { return !(item.flags & kUnavailable) && !(item.flags & MF_SEPARATOR); }

// The text as drawn, its '&' marks taken out ("&&" is one '&'), and the index of the mnemonic in it, or -1.
std::string ShownText(const std::string& text, int* mnemonicIndex) {
    std::string shown;
    *mnemonicIndex = -1;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '&' && at + 1 < text.size()) {
            ++at;
            if (text[at] != '&' && *mnemonicIndex < 0) *mnemonicIndex = static_cast<int>(shown.size());
        }
        shown += text[at];
    }
    return shown;
}

char MnemonicOf(const MenuItem& item) {
    int index;
    const std::string shown = ShownText(item.text, &index);
    if (index < 0) return '\0';
    return static_cast<char>(std::tolower(static_cast<unsigned char>(shown[static_cast<std::size_t>(index)])));
}

int ItemWithMnemonic(HMENU menu, char letter) {
    const Menu* record = MenuFromHandle(menu);
    if (!record || letter == '\0') return -1;
    const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    for (std::size_t index = 0; index < record->items.size(); ++index)
        if (MnemonicOf(record->items[index]) == wanted) return static_cast<int>(index);
    return -1;
}

int TextWidth(const std::string& text) {
    int mnemonic;
    const std::string shown = ShownText(text, &mnemonic);
    return TextWidthInFace(FACE_MS_SANS_SERIF, shown.data(), static_cast<int>(shown.size()));
}

// [departure menu-bar-one-line] The bar's items as framebuffer rectangles. One line only: the program's window is wide
// enough for its four items, so items that would not fit are not wrapped to a second line as Windows would.
std::vector<RECT> LayOutBar(const Menu& menu, int width) {
    std::vector<RECT> rects;
    int x = 0;
    std::size_t help = menu.items.size();
    for (std::size_t index = 0; index < menu.items.size(); ++index) {
        if ((menu.items[index].flags & MF_HELP) && help == menu.items.size()) help = index;
        const int itemWidth = TextWidth(menu.items[index].text) + 2 * kBarItemPadding;
        rects.push_back({x, kBarItemTop, x + itemWidth, kMenuBarHeight});
        x += itemWidth;
    }
    // The help item and those after it sit at the right end of the bar.
    if (help < rects.size()) {
        const int shift = width - rects.back().right;
        if (shift > 0)
            for (std::size_t index = help; index < rects.size(); ++index) OffsetRect(&rects[index], shift, 0);
    }
    return rects;
}

int PopupItemHeight(const MenuItem& item) {
    return (item.flags & MF_SEPARATOR) ? kPopupSeparatorHeight : kPopupItemHeight;
}

// The pop-up's items in its own pixels, and its whole size.
std::vector<RECT> LayOutPopup(const Menu& menu, SIZE* size) {
    int widest = 0;
    for (const MenuItem& item : menu.items)
        if (!(item.flags & MF_SEPARATOR)) widest = std::max(widest, TextWidth(item.text));
    const int itemWidth = kPopupTextLeft + widest + kPopupTextRight;
    std::vector<RECT> rects;
    int y = kPopupInset;
    for (const MenuItem& item : menu.items) {
        rects.push_back({kPopupInset, y, kPopupInset + itemWidth, y + PopupItemHeight(item)});
        y += PopupItemHeight(item);
    }
    *size = {itemWidth + 2 * kPopupInset, y + kPopupInset};
    return rects;
}

void DrawTextAt(HDC dc, const std::string& shown, int mnemonic, int x, int y, COLORREF colour) {
    SetTextColor(dc, colour);
    DrawTextLine(dc, x, y, shown.data(), static_cast<int>(shown.size()));
    if (mnemonic >= 0) UnderlineCharacter(dc, x, y, shown.data(), static_cast<int>(shown.size()), mnemonic);
}

// An item's text from x, its mnemonic underlined, centred in the rows of its rectangle with an odd row left over
// above it, as Wine places it: on the bar's 18-row items the baseline falls on row 14 and the underline on row 16 of
// the bar, in the pop-up's 17-row items the text starts 2 rows down.
void DrawItemText(HDC dc, const MenuItem& item, int x, const RECT& rect, bool selected) {
    int mnemonic;
    const std::string shown = ShownText(item.text, &mnemonic);
    const int y = rect.top + (rect.bottom - rect.top - MetricsOfFace(FACE_MS_SANS_SERIF).height + 1) / 2;
    if (!(item.flags & MF_GRAYED)) {
        DrawTextAt(dc, shown, mnemonic, x, y, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        return;
    }
    if (!selected) DrawTextAt(dc, shown, mnemonic, x + 1, y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextAt(dc, shown, mnemonic, x, y, kGrayedText);
}

HDC OpenMenuDC(Framebuffer* pixels, const RECT& clip) {
    HDC dc = OpenDeviceContext(nullptr, pixels, {0, 0}, clip);
    SelectObject(dc, StockFontOfFace(FACE_MS_SANS_SERIF));
    SetBkMode(dc, TRANSPARENT);
    return dc;
}

// The menu loop's state: one loop at a time, for one window's bar.
struct Tracking {
    bool active = false;
    HWND window = nullptr;
    HMENU bar = nullptr;
    int barSelection = -1;
    bool popupOpen = false;
    int popupSelection = -1;
    int pressedItem = -1;  // the bar command under the mouse button, chosen when the button comes up over it
    bool leaving = false;
    UINT chosen = 0;
    bool commandChosen = false;
    Framebuffer popupPixels;
    POINT popupAt = {0, 0};
};

Tracking tracking;

HMENU OpenPopupMenu() {
    const Menu* bar = MenuFromHandle(tracking.bar);
    if (!bar || !tracking.popupOpen || tracking.barSelection < 0) return nullptr;
    return bar->items[static_cast<std::size_t>(tracking.barSelection)].popup;
}

WindowRecord* TrackedWindow() { return WindowFromHandle(tracking.window); }

const MenuItem& SelectedBarItem() {
    return MenuFromHandle(tracking.bar)->items[static_cast<std::size_t>(tracking.barSelection)];
}

void DrawPopup() {
    const Menu* popup = MenuFromHandle(OpenPopupMenu());
    if (!popup) return;
    SIZE size;
    const std::vector<RECT> rects = LayOutPopup(*popup, &size);
    Framebuffer& pixels = tracking.popupPixels;
    pixels.width = size.cx;
    pixels.height = size.cy;
    pixels.pixels.assign(static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy), 0);
    const RECT whole = {0, 0, size.cx, size.cy};
    HDC dc = OpenMenuDC(&pixels, whole);
    DeviceContext* context = DeviceContextFromHandle(dc);
    // [quirk flat-popup-frame] Wine's pop-up under the win98 version, in the classic colours as in its own: a flat
    // frame in the shadow colour around the menu colour, without the white and grey inner ring of a raised edge.
    FillLogicalRect(context, whole, GetSysColor(COLOR_BTNSHADOW));
    FillLogicalRect(context, {1, 1, size.cx - 1, size.cy - 1}, GetSysColor(COLOR_MENU));
    for (std::size_t index = 0; index < popup->items.size(); ++index) {
        const MenuItem& item = popup->items[index];
        const RECT& rect = rects[index];
        if (item.flags & MF_SEPARATOR) {
            const int middle = (rect.top + rect.bottom) / 2 - 1;
            FillLogicalRect(context, {rect.left, middle, rect.right, middle + 1}, GetSysColor(COLOR_BTNSHADOW));
            FillLogicalRect(context, {rect.left, middle + 1, rect.right, middle + 2}, GetSysColor(COLOR_BTNHIGHLIGHT));
            continue;
        }
        const bool selected = static_cast<int>(index) == tracking.popupSelection;
        if (selected) FillLogicalRect(context, rect, GetSysColor(COLOR_HIGHLIGHT));
        // Check marks are not drawn: nothing in the program checks a menu item.
        DrawItemText(dc, item, rect.left + kPopupTextLeft, rect, selected);
    }
    CloseDeviceContext(dc);
    // Below its bar item, kept inside the window: the surface cannot show a pop-up past its own edges.
    const Menu* bar = MenuFromHandle(tracking.bar);
    WindowRecord* window = TrackedWindow();
    if (!bar || !window) return;
    const RECT item = LayOutBar(*bar, window->pixels.width)[static_cast<std::size_t>(tracking.barSelection)];
    const int left = std::min(static_cast<int>(item.left), window->pixels.width - size.cx);
    tracking.popupAt = {std::max(0, left), item.bottom};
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

// A window destroyed, disabled or no longer active (a dialog opened by a timer tick), or its menu taken
// away, ends the menu.
bool Cancelled() {
    return !TrackedWindow() || !IsWindowEnabled(tracking.window) || GetActiveWindow() != tracking.window ||
           GetMenu(tracking.window) != tracking.bar || !MenuFromHandle(tracking.bar);
}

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

HMENU LoadMenuA(HINSTANCE, LPCSTR name) {
    ResourceBytes bytes;
    if (!FindResourceBytes(RT_MENU, name, &bytes)) return nullptr;
    std::vector<MenuTemplateItem> items;
    if (!ParseMenuTemplate(bytes, &items)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return MakeMenu(items);
}

BOOL DestroyMenu(HMENU menu) {
    Menu* record = MenuFromHandle(menu);
    if (!record) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    std::vector<HMENU> popups;
    for (const MenuItem& item : record->items)
        if (item.popup) popups.push_back(item.popup);
    menus.erase(reinterpret_cast<std::uintptr_t>(menu));
    for (HMENU popup : popups) DestroyMenu(popup);
    return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
    const MenuItem* item = position < 0 ? nullptr : FindItem(menu, static_cast<UINT>(position), MF_BYPOSITION);
    return item ? item->popup : nullptr;
}

int GetMenuItemCount(HMENU menu) {
    const Menu* record = MenuFromHandle(menu);
    if (!record) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    return static_cast<int>(record->items.size());
}

UINT GetMenuItemID(HMENU menu, int position) {
    const MenuItem* item = position < 0 ? nullptr : FindItem(menu, static_cast<UINT>(position), MF_BYPOSITION);
    if (!item || item->popup) return static_cast<UINT>(-1);
    return item->id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    const MenuItem* found = FindItem(menu, item, flags);
    if (!found) return 0xFFFFFFFF;
    // A pop-up gives its flags in the low byte and its item count in the high byte.
    if (found->popup) return (found->flags & 0xFF) | (static_cast<UINT>(GetMenuItemCount(found->popup)) << 8);
    return found->flags;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags) {
    const MenuItem* found = FindItem(menu, item, flags);
    if (!found) return 0;
    if (!text) return static_cast<int>(found->text.size());
    if (size <= 0) return 0;
    const std::size_t length = std::min(found->text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(text, found->text.data(), length);
    text[length] = '\0';
    return static_cast<int>(length);
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info) {
    if (!MenuFromHandle(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!info || info->cbSize < offsetof(MENUITEMINFOA, hbmpItem)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const MenuItem* found = FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!found) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    const UINT mask = info->fMask;
    if (mask & (MIIM_FTYPE | MIIM_TYPE)) info->fType = found->flags & kTypeBits;
    if (mask & MIIM_STATE) info->fState = found->flags & kStateBits;
    if (mask & MIIM_ID) info->wID = found->id;
    if (mask & MIIM_SUBMENU) info->hSubMenu = found->popup;
    if (mask & MIIM_CHECKMARKS) info->hbmpChecked = info->hbmpUnchecked = nullptr;
    if (mask & MIIM_DATA) info->dwItemData = 0;
    if ((mask & MIIM_BITMAP) && info->cbSize >= sizeof(MENUITEMINFOA)) info->hbmpItem = nullptr;
    const bool wantsText = (mask & MIIM_STRING) || ((mask & MIIM_TYPE) && !(found->flags & (MF_SEPARATOR | MF_BITMAP)));
    if (wantsText) {
        // With no buffer only the length is given; else as much as fits, and cch the length copied.
        if (info->dwTypeData && info->cch > 0) {
            const std::size_t length = std::min(found->text.size(), static_cast<std::size_t>(info->cch) - 1);
            std::memcpy(info->dwTypeData, found->text.data(), length);
            info->dwTypeData[length] = '\0';
            info->cch = static_cast<UINT>(length);
        } else {
            info->cch = static_cast<UINT>(found->text.size());
        }
    }
    return TRUE;
}

// On the screen: an item of the window's bar, or of the pop-up the menu loop shows now; a pop-up not shown has none.
BOOL GetMenuItemRect(HWND window, HMENU menu, UINT item, LPRECT rect) {
    const Menu* record = MenuFromHandle(menu);
    if (!record || !rect || item >= record->items.size()) return FALSE;
    const bool shownPopup = menu == OpenPopupMenu() && !Cancelled();
    WindowRecord* owner = WindowFromHandle(shownPopup ? tracking.window : window);
    if (!owner || (!shownPopup && owner->menu != menu)) return FALSE;
    SIZE size;
    *rect = shownPopup ? LayOutPopup(*record, &size)[item] : LayOutBar(*record, owner->pixels.width)[item];
    if (shownPopup) OffsetRect(rect, tracking.popupAt.x, tracking.popupAt.y);
    OffsetRect(rect, owner->client.left, owner->client.top - owner->menuBarHeight);
    return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    MenuItem* found = FindItem(menu, item, enable & MF_BYPOSITION);
    if (!found) return -1;
    const UINT previous = found->flags & kUnavailable;
    // Takes effect for choosing at once; the bar shows it when the platform next draws the bar.
    found->flags = (found->flags & ~kUnavailable) | (enable & kUnavailable);
    return static_cast<BOOL>(previous);
}

// One line whatever the width: the program's bar fits its window, so wrapping to more lines is not done.
int MenuBarHeight(HMENU menu, int) { return MenuFromHandle(menu) ? kMenuBarHeight : 0; }

void DrawMenuBarInto(HMENU menu, Framebuffer* pixels, int width, int height, bool) {
    // The classic bar looks the same in an inactive window, so windowActive changes nothing.
    const Menu* record = MenuFromHandle(menu);
    if (!record || height <= 0) return;
    const RECT bar = {0, 0, width, height};
    HDC dc = OpenMenuDC(pixels, bar);
    DeviceContext* context = DeviceContextFromHandle(dc);
    FillLogicalRect(context, bar, GetSysColor(COLOR_MENU));
    const std::vector<RECT> rects = LayOutBar(*record, width);
    const bool tracked = tracking.active && tracking.bar == menu && !Cancelled();
    for (std::size_t index = 0; index < record->items.size(); ++index) {
        const MenuItem& item = record->items[index];
        const RECT& rect = rects[index];
        const bool selected = tracked && static_cast<int>(index) == tracking.barSelection;
        if (selected) FillLogicalRect(context, rect, GetSysColor(COLOR_HIGHLIGHT));
        DrawItemText(dc, item, rect.left + kBarItemPadding, rect, selected);
    }
    CloseDeviceContext(dc);
}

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

HMENU GetMenu(HWND window) {
    WindowRecord* record = WindowFromHandle(window);
    return record ? record->menu : nullptr;
}

BOOL SetMenu(HWND window, HMENU menu) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record || !IsTopLevel(record)) return FALSE;
    record->menu = menu;
    PlaceWindow(record, record->frame.left, record->frame.top, record->frame.right - record->frame.left,
                record->frame.bottom - record->frame.top);
    InvalidateClient(record, nullptr, true);
    return TRUE;
}

BOOL DrawMenuBar(HWND window) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record || !record->menu) return FALSE;
    record->nonClientChanged = true;
    return TRUE;
}
