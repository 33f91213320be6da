// The layout probe's menus: the bar's items, the File pop-up, the menu loop by keys and clicks, Wine's menu face.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "layout_probe.h"
#include "probe_platform.h"

// ---------------------------------------------------------------------------------------------
// Menu bar

static RECT barItems[8];

// Turns screen coordinates into distances from the window's outer top-left corner, so the facts do
// not depend on where the window stands. With the window at (100,80), a left edge of 104 becomes
// 4. The rectangle is a copy, and the caller's stays in screen coordinates.
static RECT InWindow(RECT rect) {
    RECT windowRect;
    GetWindowRect(mainWindow, &windowRect);
    OffsetRect(&rect, -windowRect.left, -windowRect.top);
    return rect;
}

// Measures the text without its & marks, which the menu does not draw: &Game is measured as Game.
// The width depends on the font selected in the context, so callers select the menu font first. At
// most 63 characters are copied, and the length is passed on, so no closing zero is needed.
static int ShownTextWidth(HDC dc, const char* text) {
    char shown[64];
    std::size_t length = 0;
    for (const char* cursor = text; *cursor != 0 && length + 1 < sizeof shown; ++cursor)
        if (*cursor != '&') shown[length++] = *cursor;
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, shown, static_cast<int>(length), &extent);
    return extent.cx;
}

// Where a menu item's text lies in its rectangle on the screen: every pixel not in the menu's colour.
static std::string InkBoxInItem(const RECT& item) {
    return InkBoxText(InkBox(item, {item.left, item.top}, [](LONG x, LONG y) {
        return ProbeScreenPixel({x, y}) != GetSysColor(COLOR_MENU);
    }));
}

// The screen as the probe reads it lines up with the client area: a pixel set through the window's DC shows there.
static void CheckScreenPixels() {
    HDC dc = GetDC(mainWindow);
    SetPixel(dc, 5, 7, RGB(0, 0, 0));
    ReleaseDC(mainWindow, dc);
    // GDI may hold drawing calls back in a batch; flushing sends the pixel out before the screen
    // is read.
    GdiFlush();
    PumpFor(100);
    POINT origin = {0, 0};
    ClientToScreen(mainWindow, &origin);
    // Reads a client point through screen coordinates. With the client origin at (104,142), point
    // (5,7) is read at (109,149). If the two systems were one pixel apart, the dark pixel would
    // turn up in one of the neighbours reported below.
    auto At = [origin](int x, int y) {
        return ColourName(ProbeScreenPixel({origin.x + x, origin.y + y}), {COLOR_WINDOWTEXT, COLOR_WINDOW});
    };
    Fact("probe.screen_pixels_at_client_5_7", "%s (above %s, left %s, below %s, right %s)", At(5, 7).c_str(),
         At(5, 6).c_str(), At(4, 7).c_str(), At(5, 8).c_str(), At(6, 7).c_str());
    // Has the window repainted, which removes the test pixel.
    InvalidateRect(mainWindow, nullptr, TRUE);
    UpdateWindow(mainWindow);
}

// Besides reporting, this fills barItems, which the clicks and the pop-up measurements use later.
// It must therefore run before MeasureMenuLoop, and the window must not move in between, as the
// rectangles are in screen coordinates.
void MeasureMenuBar() {
    CheckScreenPixels();
    HDC dc = GetDC(mainWindow);
    // This function deletes the font when done, after the old one has been selected back into the
    // context.
    HFONT menuFont = ProbeMenuFont();
    HGDIOBJ previousFont = SelectObject(dc, menuFont);
    POINT clientOrigin = {0, 0};
    ClientToScreen(mainWindow, &clientOrigin);
    RECT clientRect;
    GetClientRect(mainWindow, &clientRect);
    Fact("menu.item_count", "%d", GetMenuItemCount(mainMenu));
    // The bound of 8 is the size of barItems; further items would not be measured.
    for (int index = 0; index < GetMenuItemCount(mainMenu) && index < 8; ++index) {
        RECT& item = barItems[index];
        BOOL ok = GetMenuItemRect(mainWindow, mainMenu, static_cast<UINT>(index), &item);
        // Starts empty so that there is a valid string to print even if nothing is copied into it.
        char text[64] = "";
        GetMenuStringA(mainMenu, static_cast<UINT>(index), text, sizeof text, MF_BYPOSITION);
        char key[64];
        std::snprintf(key, sizeof key, "menu.item.%d.rect_in_window", index);
        Fact(key, "%d %s", ok, RectText(InWindow(item)).c_str());
        std::snprintf(key, sizeof key, "menu.item.%d.rows_in_window", index);
        Fact(key, "%ld %ld", AsLong(InWindow(item).top), AsLong(InWindow(item).bottom));
        std::snprintf(key, sizeof key, "menu.item.%d.width_minus_text", index);
        // Taking the text's width away leaves the padding around it, which can be compared between
        // items with different words.
        Fact(key, "%ld", AsLong(item.right - item.left - ShownTextWidth(dc, text)));
        const UINT state = GetMenuState(mainMenu, static_cast<UINT>(index), MF_BYPOSITION);
        // This flag marks an item pushed to the right end of the bar, so its distance from the
        // client area's right edge is what matters. Both sides of the subtraction are in screen
        // coordinates.
        if (state & MF_HELP) {
            std::snprintf(key, sizeof key, "menu.item.%d.right_minus_client_right", index);
            Fact(key, "%ld", AsLong(item.right - (clientOrigin.x + clientRect.right)));
        }
        std::snprintf(key, sizeof key, "menu.item.%d.text", index);
        Fact(key, "\"%s\"", text);
        std::snprintf(key, sizeof key, "menu.item.%d.state", index);
        Fact(key, "0x%X", state);

        // The colours of the item's text, as the system colours they are.
        std::string inks;
        // Holds each colour once, in the order the scan meets it, row by row from the top. The
        // menu's own colour counts as known from the start and is never listed.
        std::vector<COLORREF> seen;
        for (LONG y = item.top; y < item.bottom; ++y) {
            for (LONG x = item.left; x < item.right; ++x) {
                COLORREF colour = ProbeScreenPixel({x, y});
                bool known = colour == GetSysColor(COLOR_MENU);
                for (COLORREF each : seen) known = known || each == colour;
                if (known) continue;
                seen.push_back(colour);
                inks += (inks.empty() ? "" : " ") + ColourName(colour, {COLOR_MENUTEXT});
            }
        }
        std::snprintf(key, sizeof key, "menu.item.%d.ink_colours", index);
        Fact(key, "%s", inks.c_str());
        std::snprintf(key, sizeof key, "menu.item.%d.ink_box_in_item", index);
        Fact(key, "%s", InkBoxInItem(item).c_str());
    }
    SelectObject(dc, previousFont);
    DeleteObject(menuFont);
    ReleaseDC(mainWindow, dc);
    for (const NamedIndex& colour : kSystemColours) {
        char key[64];
        std::snprintf(key, sizeof key, "syscolor.%s", colour.name);
        COLORREF value = GetSysColor(colour.index);
        // The hexadecimal form has blue first and red last, so the parts are printed again in
        // reading order: 0x800000 gives rgb=0,0,128.
        Fact(key, "0x%06lX rgb=%u,%u,%u", AsUnsigned(value), GetRValue(value), GetGValue(value), GetBValue(value));
    }
#ifdef _WIN32
    WineOnly("syscolor.COLOR_GRADIENTACTIVECAPTION", "0x%06lX", GetSysColor(COLOR_GRADIENTACTIVECAPTION));
#endif
    RECT windowRect;
    GetWindowRect(mainWindow, &windowRect);
    Shot("main-window", windowRect);
}

// ---------------------------------------------------------------------------------------------
// The menu loop, driven by keys and clicks one timer beat apart while it runs

// The menu loop's messages as the window is told them, while a menu case runs.
static bool menuLogging = false;
// Follows the enter and exit messages, but only while logging is on; after that it keeps its last
// value.
static bool inMenuLoop = false;
static std::string menuEvents;

static void MenuEvent(const std::string& event) { menuEvents += (menuEvents.empty() ? "" : ", ") + event; }

// Turns the menu messages it is given into words, added to menuEvents in order of arrival. With
// logging off it returns at once, so closing a leftover menu and the pause between cases leave no
// trace.
void MenuMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!menuLogging) return;
    switch (message) {
    case WM_ENTERMENULOOP:
        inMenuLoop = true;
        MenuEvent("enter");
        break;
    case WM_EXITMENULOOP:
        inMenuLoop = false;
        MenuEvent("exit");
        break;
    case WM_INITMENU:
        // The message carries the handle of the menu being opened, which tells the window's own
        // bar from any other menu.
        MenuEvent(reinterpret_cast<HMENU>(wParam) == mainMenu ? "initmenu bar" : "initmenu other");
        break;
    case WM_INITMENUPOPUP:
        // The low word is the position of the item that opens the pop-up, and the high word is
        // nonzero for the system menu.
        MenuEvent(
            Format("initpopup %u%s", static_cast<unsigned>(LOWORD(lParam)), HIWORD(lParam) ? " (system menu)" : ""));
        break;
    case WM_COMMAND:
        MenuEvent(Format("command %u", static_cast<unsigned>(LOWORD(wParam))));
        break;
    default:
        break;
    }
}

// The input decides how a step's value is read. CLICK_BETWEEN_ITEMS uses the named item and the
// one after it, so it must not name the last one; MEASURE_POPUP ignores the value.
enum MenuInput { PRESS, ALT_LETTER, CLICK_ITEM, CLICK_BETWEEN_ITEMS, MEASURE_POPUP };

struct MenuStep {
    MenuInput input;
    int value;  // the key, the letter or the bar item
};

struct MenuCase {
    const char* name;
    std::vector<MenuStep> steps;
};

// An ID of its own lets MenuTimer ignore the window's other timers.
static const UINT_PTR kMenuTimer = 0x7100;
// Null between cases, which makes MenuTimer ignore a late tick. While a case runs it points into
// the array inside MeasureMenuLoop.
static const MenuCase* menuCase = nullptr;
static std::size_t menuStep = 0;
// Counts the beats spent closing a menu. Zero also means that the case's result has not been
// written yet.
static int closingBeats = 0;
static bool menuCaseDone = false;

static void Press(WORD virtualKey) {
    ProbeKey(virtualKey, false);
    ProbeKey(virtualKey, true);
}

static void Click(POINT screen) {
    ProbeMouseButton(screen, true);
    ProbeMouseButton(screen, false);
}

static POINT Centre(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// The open pop-up: its items' places and how its frame is drawn.
static void MeasurePopup() {
    // Runs from the timer while the bar's first pop-up is open with its first item selected; the
    // rectangles and the pixels below are read from that pop-up on the screen.
    HMENU popup = GetSubMenu(mainMenu, 0);
    RECT first = {0, 0, 0, 0};
    HDC dc = GetDC(mainWindow);
    HFONT menuFont = ProbeMenuFont();
    HGDIOBJ previousFont = SelectObject(dc, menuFont);
    int widestText = 0;
    // The widest text has to be known before any item is reported, because one item's text sets
    // the width of the whole pop-up.
    for (int index = 0; index < GetMenuItemCount(popup); ++index) {
        char text[64] = "";
        GetMenuStringA(popup, static_cast<UINT>(index), text, sizeof text, MF_BYPOSITION);
        widestText = widestText > ShownTextWidth(dc, text) ? widestText : ShownTextWidth(dc, text);
    }
    for (int index = 0; index < GetMenuItemCount(popup); ++index) {
        RECT item = {0, 0, 0, 0};
        BOOL ok = GetMenuItemRect(mainWindow, popup, static_cast<UINT>(index), &item);
        // The first item's corner is the anchor for all the frame readings further down.
        if (index == 0) first = item;
        char key[64];
        std::snprintf(key, sizeof key, "menu.popup.item.%d.rect_below_bar_item", index);
        // A shifted copy gives the place relative to the bottom-left corner of the bar's first
        // item, while the original stays in screen coordinates.
        RECT relative = item;
        OffsetRect(&relative, -barItems[0].left, -barItems[0].bottom);
        Fact(key, "%d %s", ok, RectText(relative).c_str());
        std::snprintf(key, sizeof key, "menu.popup.item.%d.width_minus_widest_text", index);
        Fact(key, "%ld", AsLong(item.right - item.left - widestText));
    }
    SelectObject(dc, previousFont);
    DeleteObject(menuFont);
    ReleaseDC(mainWindow, dc);
    // Where the text of the item below the selected one lies in its rectangle.
    RECT second = {0, 0, 0, 0};
    // Item 1 is used because item 0 is selected: its highlighted background differs from the menu
    // colour and would all count as ink.
    GetMenuItemRect(mainWindow, popup, 1, &second);
    Fact("menu.popup.item.1.ink_box_in_item", "%s", InkBoxInItem(second).c_str());
    // Rings from the outside in: the frame, then what lies between it and the items.
    std::string rings;
    // Reads the three columns to the left of the first item, outermost first. With the item's left
    // edge at 50 these are 47, 48 and 49. The frame is taken to be three pixels thick, as it is
    // for the corner below.
    for (int ring = 3; ring >= 1; --ring) {
        COLORREF colour = ProbeScreenPixel({first.left - ring, first.top + 4});
        rings += (rings.empty() ? "" : " ") + ColourName(colour, {COLOR_BTNSHADOW, COLOR_MENU, COLOR_BTNHIGHLIGHT,
                                                                  COLOR_3DDKSHADOW, COLOR_3DLIGHT, COLOR_WINDOWFRAME});
    }
    Fact("menu.popup.frame_rings_left_side", "%s", rings.c_str());
    // The frame as drawn: from its top-left corner along the margin inside it to its right and bottom lines.
    const POINT corner = {first.left - 3, first.top - 3};
    const COLORREF frameColour = ProbeScreenPixel(corner);
    LONG frameRight = first.left, frameBottom = first.top;
    while (frameRight < corner.x + 400 && ProbeScreenPixel({frameRight, first.top - 1}) != frameColour) ++frameRight;
    // Walks down the column just left of the items until the colour of the corner returns. Like
    // the walk to the right, it gives up 400 pixels from the corner, so it ends even if that
    // colour never comes.
    while (frameBottom < corner.y + 400 && ProbeScreenPixel({first.left - 1, frameBottom}) != frameColour)
        ++frameBottom;
    // The 1 counts the last line itself: with the corner at 47 and the right line at 166, the
    // width is 120.
    Fact("menu.popup.frame_size", "%ld %ld", AsLong(frameRight + 1 - corner.x), AsLong(frameBottom + 1 - corner.y));
    // This point is close to the item's corner, where the background shows rather than the text.
    Fact("menu.popup.selected_item_colour", "%s",
         ColourName(ProbeScreenPixel({first.left + 2, first.top + 1}), {COLOR_HIGHLIGHT, COLOR_MENU}).c_str());
}

// Plays one step of the current case on each beat. An open menu runs a message loop of its own
// that still dispatches timer messages, so the script can go on while the menu is up. The beat
// after the last step writes the result, which gives that step's messages a full interval to
// arrive.
void MenuTimer(UINT_PTR id) {
    if (id != kMenuTimer || menuCase == nullptr) return;
    if (menuStep < menuCase->steps.size()) {
        // The position moves on before the step runs, so a beat that arrived during the step would
        // not play it twice.
        const MenuStep& step = menuCase->steps[menuStep++];
        switch (step.input) {
        case PRESS:
            Press(static_cast<WORD>(step.value));
            break;
        case ALT_LETTER:
            // Alt is held down around the letter, as a person would press the two together.
            ProbeKey(VK_MENU, false);
            Press(static_cast<WORD>(step.value));
            ProbeKey(VK_MENU, true);
            break;
        case CLICK_ITEM:
            Click(Centre(barItems[step.value]));
            break;
        case CLICK_BETWEEN_ITEMS:
            // The click lands midway between this item's right edge and the next one's left: edges
            // at 120 and 130 give 125. Its height is the middle of this item.
            Click({(barItems[step.value].right + barItems[step.value + 1].left) / 2, Centre(barItems[step.value]).y});
            break;
        case MEASURE_POPUP:
            MeasurePopup();
            break;
        }
        return;
    }
    // Written on the first beat after the steps only, since the beats that close a menu come
    // through here again.
    if (closingBeats == 0) {
        char key[96];
        std::snprintf(key, sizeof key, "menu.loop.%s", menuCase->name);
        Fact(key, "%s%s", menuEvents.c_str(), inMenuLoop ? " (still open)" : "");
    }
    // Whatever is still open is closed, out of the record, before the next case.
    menuLogging = false;
    // Logging is off by now, so inMenuLoop no longer changes: a case that ends with the menu open
    // gets an Escape on each of four beats, enough to leave a pop-up and then the bar, and the
    // fifth beat finishes. A case that ended closed finishes at once.
    if (inMenuLoop && closingBeats++ < 4) {
        Press(VK_ESCAPE);
        return;
    }
    KillTimer(mainWindow, kMenuTimer);
    menuCaseDone = true;
}

void MeasureMenuLoop() {
    // Clicks name items by position in barItems, so the list counts on a bar of at least four. In
    // the case that measures the pop-up, the measuring step stands between the key that opens it
    // and the Enter that closes it.
    const MenuCase cases[] = {
        {"alt_then_escape", {{PRESS, VK_MENU}, {PRESS, VK_ESCAPE}}},
        {"f10_down_down_enter", {{PRESS, VK_F10}, {PRESS, VK_DOWN}, {PRESS, VK_DOWN}, {PRESS, VK_RETURN}}},
        {"f10_up_opens_game_at_new", {{PRESS, VK_F10}, {PRESS, VK_UP}, {MEASURE_POPUP, 0}, {PRESS, VK_RETURN}}},
        {"alt_down_escape_back_on_bar", {{PRESS, VK_MENU}, {PRESS, VK_DOWN}, {PRESS, VK_ESCAPE}}},
        {"alt_right_right_enter", {{PRESS, VK_MENU}, {PRESS, VK_RIGHT}, {PRESS, VK_RIGHT}, {PRESS, VK_RETURN}}},
        {"alt_left_enter", {{PRESS, VK_MENU}, {PRESS, VK_LEFT}, {PRESS, VK_RETURN}}},
        {"alt_g_n", {{ALT_LETTER, 'G'}, {PRESS, 'N'}}},
        {"enter_on_grayed_pause", {{PRESS, VK_MENU}, {PRESS, VK_RIGHT}, {PRESS, VK_RETURN}}},
        {"alt_p_on_grayed_pause", {{ALT_LETTER, 'P'}}},
        {"click_on_game", {{CLICK_ITEM, 0}}},
        {"click_on_game_then_exit", {{CLICK_ITEM, 0}, {PRESS, VK_UP}, {PRESS, VK_RETURN}}},
        {"click_on_about", {{CLICK_ITEM, 3}}},
        {"click_on_grayed_pause", {{CLICK_ITEM, 1}}},
        {"click_between_hiscores_and_about", {{CLICK_BETWEEN_ITEMS, 2}}},
    };
    // Key input goes to the foreground window, so the main window has to be in front before the
    // first case.
    SetForegroundWindow(mainWindow);
    for (const MenuCase& each : cases) {
        menuCase = &each;
        // Everything the previous case left is cleared before logging is switched on and the timer
        // started, so the record holds this case's messages alone.
        menuStep = 0;
        closingBeats = 0;
        menuCaseDone = false;
        menuEvents.clear();
        inMenuLoop = false;
        menuLogging = true;
        SetTimer(mainWindow, kMenuTimer, 200, nullptr);
        // Messages are handled here until MenuTimer raises the flag.
        Pump(&menuCaseDone);
        menuCase = nullptr;
        // Gives leftover messages time to arrive while logging is still off.
        PumpFor(100);
    }
}

// ---------------------------------------------------------------------------------------------
// Wine's menu face

#ifdef _WIN32
// Wine's prefix draws menus in Tahoma, Windows 98 and the layer in "MS Sans Serif" 8. Before any menu is made (Wine
// keeps the face it first made one with), the probe asks Wine for Windows 98's face, for this session only, so that
// menu geometry compares; Wine's own metrics go among the Wine-only facts.
void UseWindows98MenuFont() {
    // Wine's metrics as its prefix has them; the size without iPaddedBorderWidth is the one a 1999 program passes.
    const UINT sizes[] = {static_cast<UINT>(offsetof(NONCLIENTMETRICSA, lfMessageFont) + sizeof(LOGFONTA)),
                          static_cast<UINT>(sizeof(NONCLIENTMETRICSA))};
    for (UINT size : sizes) {
        NONCLIENTMETRICSA metricsInfo = {};
        // The call checks this field to know which form of the structure it is given, so each size
        // is tried on a fresh, zeroed copy.
        metricsInfo.cbSize = size;
        SetLastError(0);
        BOOL ok = SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, size, &metricsInfo, 0);
        char key[96];
        std::snprintf(key, sizeof key, "spi.getnonclientmetrics.size_%u", size);
        WineOnly(key,
                 "return=%d lasterror=%lu iBorderWidth=%d iCaptionWidth=%d iCaptionHeight=%d iMenuWidth=%d "
                 "iMenuHeight=%d menu_font=%ld/%ld/\"%s\" caption_font=%ld/%ld/\"%s\" message_font=%ld/%ld/\"%s\"",
                 ok, GetLastError(), metricsInfo.iBorderWidth, metricsInfo.iCaptionWidth, metricsInfo.iCaptionHeight,
                 metricsInfo.iMenuWidth, metricsInfo.iMenuHeight, metricsInfo.lfMenuFont.lfHeight,
                 metricsInfo.lfMenuFont.lfWeight, metricsInfo.lfMenuFont.lfFaceName, metricsInfo.lfCaptionFont.lfHeight,
                 metricsInfo.lfCaptionFont.lfWeight, metricsInfo.lfCaptionFont.lfFaceName,
                 metricsInfo.lfMessageFont.lfHeight, metricsInfo.lfMessageFont.lfWeight,
                 metricsInfo.lfMessageFont.lfFaceName);
    }
    // The current metrics are read in full and only the menu font is changed, so writing them back
    // keeps the other fonts and sizes as they were.
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    std::snprintf(metrics.lfMenuFont.lfFaceName, sizeof metrics.lfMenuFont.lfFaceName, "%s", "MS Sans Serif");
    // A negative height asks for the height of the characters without the extra space above. Eight
    // points at 96 dots per inch are 8 * 96 / 72 = 10.67, rounded to 11.
    metrics.lfMenuFont.lfHeight = -11;
    metrics.lfMenuFont.lfWeight = FW_NORMAL;
    // With 0 as the last argument the change is neither saved to the user's profile nor announced
    // to other windows.
    SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
}
#endif
