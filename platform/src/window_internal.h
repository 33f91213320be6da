// What the layer's parts know of windows: the records behind HWNDs, their geometry and their pixels.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "gdi_internal.h"

struct WindowClassRecord {
    std::string name;
    UINT style;
    WNDPROC procedure;
    int classExtra;
    int windowExtra;
    HINSTANCE instance;
    HICON icon;
    HCURSOR cursor;
    HBRUSH background;
    bool system;  // the layer's own classes: dialogs and controls
};

struct WindowRecord {
    HWND handle;
    const WindowClassRecord* windowClass;
    WNDPROC procedure;
    std::string text;
    DWORD style;
    DWORD exStyle;
    HWND parent;  // child windows
    HWND owner;   // top-level windows
    HMENU menu;   // top-level windows
    UINT_PTR id;  // child windows
    HINSTANCE instance;
    RECT frame;   // outer edges: on the screen for a top-level window, in the parent's client area for a child
    RECT client;  // the client area, in the same coordinates as frame
    std::vector<HWND> children;  // in creation order, which is the dialog manager's tab order
    RECT update;                 // client coordinates; empty when nothing needs painting
    bool eraseOnPaint;
    bool nonClientChanged;  // borders or menu bar to be drawn again
    LONG_PTR userData;
    std::vector<unsigned char> extraBytes;
    bool destroying;
    bool shownBefore;  // WM_SIZE and WM_MOVE come with the first showing
    // Top-level windows only: the desktop's surface and its pixels (menu bar above the client area).
    int surface;
    Framebuffer pixels;
    int menuBarHeight;
};

// The record behind a window handle, or null for a handle that is not (or no longer) a window.
WindowRecord* WindowFromHandle(HWND window);
// True for a window without WS_CHILD: one the desktop shows on a surface of its own.
bool IsTopLevel(const WindowRecord* window);
// The top-level window a window belongs to (itself when it is one).
WindowRecord* TopLevelOf(WindowRecord* window);
// Top-level windows in creation order.
std::vector<HWND> TopLevelWindows();
// True when the window and all its ancestors are shown.
bool IsShownOnScreen(const WindowRecord* window);
// True when the window and all its ancestors are enabled.
bool AcceptsInput(const WindowRecord* window);

// Registers one of the layer's own window classes ("#32770", "Button", "Edit", "Static").
void RegisterSystemClass(const char* name, WNDPROC procedure, int windowExtra, HBRUSH background);

// Gives a top-level window a new surface of its framebuffer's size and place, enabled and shown as the window is;
// false when the desktop makes none.
bool RemakeSurface(WindowRecord* window);
// The top-level window shown on a backend surface, or null.
HWND WindowOfSurface(int surface);

// Where windows lie (geometry.cpp).
// Puts a window's frame at (x, y) in width x height pixels, and its client area, menu bar and framebuffer inside it.
void PlaceWindow(WindowRecord* window, int x, int y, int width, int height);
// Tells a window its client area's size (WM_SIZE) and place (WM_MOVE), as a first showing or a move does.
void SendSizeAndPlace(WindowRecord* window);
// Where a window's client (0, 0) lies in its top-level window's framebuffer.
POINT ClientOriginInFramebuffer(const WindowRecord* window);
// The framebuffer pixels a window's client area may draw on: its client area cut by its ancestors'; empty when hidden.
RECT ClientClipInFramebuffer(const WindowRecord* window);
// The screen position of a window's client (0, 0).
POINT ClientOriginOnScreen(const WindowRecord* window);
// The screen position of a top-level window's framebuffer (0, 0): the top-left corner of its menu bar, or of its
// client area when it has no menu.
POINT FramebufferOriginOnScreen(const WindowRecord* topLevel);
// The deepest shown child of a top-level window under a framebuffer pixel (the window itself when none).
HWND WindowAtFramebufferPixel(WindowRecord* topLevel, POINT pixel);
