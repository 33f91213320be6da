// What the menus offer the window manager: the bar's height and drawing, and the menu loop.
#pragma once

#include <windows.h>

#include "gdi_internal.h"

// The height of a window's menu bar when it is width pixels wide; 0 without a menu.
int MenuBarHeight(HMENU menu, int width);
// Draws the bar into the top-level framebuffer's top rows as the menu's items stand now.
void DrawMenuBarInto(HMENU menu, Framebuffer* pixels, int width, int height, bool windowActive);
// Runs the menu loop from the keyboard: mnemonic 0 selects the first item (Alt or F10), else the item it marks.
void TrackMenuBarFromKeyboard(HWND window, char mnemonic);
// Runs the menu loop from a click on the bar at a point of the framebuffer.
void TrackMenuBarFromMouse(HWND window, POINT pixel);
// The open pop-up menu drawn over a window, if any: its pixels and where their top-left corner lies in the framebuffer.
bool MenuPopupOverlay(HWND window, const Framebuffer** image, POINT* at);
