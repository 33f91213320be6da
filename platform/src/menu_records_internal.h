// What menus.cpp and menu_loop.cpp share: the menu records, their layout, the pop-up's drawing and the loop's state.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "gdi_internal.h"
#include "window_internal.h"

struct MenuItem {
    std::string text;  // with its '&' mnemonic marks
    UINT flags;        // MF_ type and state bits as the template gave them, MF_POPUP for a pop-up
    UINT id;
    HMENU popup;
};

struct Menu {
    std::vector<MenuItem> items;
};

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
constexpr UINT kTypeBits = MF_BITMAP | MF_OWNERDRAW | MFT_RADIOCHECK | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK |
                           MFT_RIGHTORDER | MF_RIGHTJUSTIFY;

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

extern Tracking tracking;

Menu* MenuFromHandle(HMENU menu);
bool Available(const MenuItem& item);
int ItemWithMnemonic(HMENU menu, char letter);
std::vector<RECT> LayOutBar(const Menu& menu, int width);
std::vector<RECT> LayOutPopup(const Menu& menu, SIZE* size);
void DrawPopup();

// In menu_loop.cpp.
HMENU OpenPopupMenu();
WindowRecord* TrackedWindow();
bool Cancelled();
