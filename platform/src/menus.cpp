// Menus: menu objects loaded from the resources, their layout, and the drawing of a window's menu bar and its pop-ups.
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
#include "menu_records_internal.h"
#include "messages_internal.h"
#include "paint_internal.h"
#include "resources_internal.h"
#include "sysparams_internal.h"
#include "text_internal.h"
#include "window_internal.h"

namespace {

std::map<std::uintptr_t, Menu> menus;
std::uintptr_t nextMenuHandle = 0x00300000;

constexpr UINT kUnavailable = MF_GRAYED | MF_DISABLED;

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

}  // namespace

Menu* MenuFromHandle(HMENU menu) {
    auto found = menus.find(reinterpret_cast<std::uintptr_t>(menu));
    return found == menus.end() ? nullptr : &found->second;
}

namespace {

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

}  // namespace

bool Available(const MenuItem& item) { return !(item.flags & kUnavailable) && !(item.flags & MF_SEPARATOR); }

namespace {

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

}  // namespace

int ItemWithMnemonic(HMENU menu, char letter) {
    const Menu* record = MenuFromHandle(menu);
    if (!record || letter == '\0') return -1;
    const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    for (std::size_t index = 0; index < record->items.size(); ++index)
        if (MnemonicOf(record->items[index]) == wanted) return static_cast<int>(index);
    return -1;
}

namespace {

int TextWidth(const std::string& text) {
    int mnemonic;
    const std::string shown = ShownText(text, &mnemonic);
    return TextWidthInFace(FACE_MS_SANS_SERIF, shown.data(), static_cast<int>(shown.size()));
}

}  // namespace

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

namespace {

int PopupItemHeight(const MenuItem& item) {
    return (item.flags & MF_SEPARATOR) ? kPopupSeparatorHeight : kPopupItemHeight;
}

}  // namespace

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

namespace {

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

}  // namespace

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
