// Where windows lie: frames and client areas, points on the screen and in framebuffers, and moving windows.
#include <windows.h>

#include "menu_internal.h"
#include "paint_internal.h"
#include "sysparams_internal.h"
#include "window_internal.h"

namespace {

// Tests run from the strongest style down and the first match wins. WS_CAPTION contains the
// WS_DLGFRAME bit, so a captioned top-level window without WS_THICKFRAME gets the dialog width,
// not 1. Child windows ignore the sizing and dialog frame styles.
int BorderWidth(DWORD style, DWORD exStyle, bool topLevel) {
    if (!topLevel) {
        if (exStyle & WS_EX_CLIENTEDGE) return kEdgeWidth;
        return (style & WS_BORDER) ? 1 : 0;
    }
    if (style & WS_THICKFRAME) return kSizingFrameWidth;
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) return kDialogFrameWidth;
    return (style & WS_BORDER) ? 1 : 0;
}

// The client rectangle inside a frame, in the frame's coordinates.
RECT ClientInsideFrame(const WindowRecord* window) {
    const bool topLevel = IsTopLevel(window);
    const int border = BorderWidth(window->style, window->exStyle, topLevel);
    RECT client = window->frame;
    InflateRect(&client, -border, -border);
    // WS_CAPTION is two bits, one of them WS_BORDER, so both must be set; a plain nonzero test
    // would give a merely bordered window a caption.
    if (topLevel && (window->style & WS_CAPTION) == WS_CAPTION) client.top += kCaptionHeight;
    if (topLevel) client.top += window->menuBarHeight;
    // A frame smaller than its decorations would turn inside out: 4 wide with a border of 3 gives
    // left 3, right 1, so right becomes 3 and the width 0. ResizeFramebuffer needs this, as it
    // casts the sizes to unsigned.
    if (client.bottom < client.top) client.bottom = client.top;
    if (client.right < client.left) client.right = client.left;
    return client;
}

// The framebuffer holds the menu bar with the client area below it, but no border or caption: a
// 200 by 100 client under a 20-pixel bar needs 200 by 120. An unchanged size keeps the drawn
// pixels; any other size clears them all to 0.
void ResizeFramebuffer(WindowRecord* window) {
    const int width = window->client.right - window->client.left;
    const int height = window->menuBarHeight + window->client.bottom - window->client.top;
    if (width == window->pixels.width && height == window->pixels.height) return;
    window->pixels.width = width;
    window->pixels.height = height;
    window->pixels.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    window->pixels.changed = true;
}

}  // namespace

// Only updates the record and sends no messages. The order matters: the menu bar's height depends
// on the width inside the borders, the client area on that height, and the framebuffer on both.
void PlaceWindow(WindowRecord* window, int x, int y, int width, int height) {
    window->frame = {x, y, x + width, y + height};
    if (IsTopLevel(window))
        window->menuBarHeight =
            MenuBarHeight(window->menu, width - 2 * BorderWidth(window->style, window->exStyle, true));
    window->client = ClientInsideFrame(window);
    if (IsTopLevel(window)) ResizeFramebuffer(window);
    window->nonClientChanged = true;
}

void SendSizeAndPlace(WindowRecord* window) {
    // Handlers may destroy the window, so the handle is kept to look the record up again; neither
    // the old pointer nor the client reference may be used after WM_SIZE.
    const HWND handle = window->handle;
    const RECT& client = window->client;
    SendMessageA(handle, WM_SIZE, 0, MAKELPARAM(client.right - client.left, client.bottom - client.top));
    // The place as it is after WM_SIZE, unless the window went meanwhile.
    if ((window = WindowFromHandle(handle)))
        SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(window->client.left, window->client.top));
}

// Adds up client offsets through the parents. Under a 20-pixel menu bar, a child whose client
// starts at (10, 30) lies at (10, 50), and its own child at (5, 5) lies at (15, 55).
POINT ClientOriginInFramebuffer(const WindowRecord* window) {
    if (IsTopLevel(window)) return {0, window->menuBarHeight};
    POINT parent = ClientOriginInFramebuffer(WindowFromHandle(window->parent));
    return {parent.x + window->client.left, parent.y + window->client.top};
}

RECT ClientClipInFramebuffer(const WindowRecord* window) {
    RECT clip = {0, 0, 0, 0};
    if (!IsShownOnScreen(window)) return clip;
    POINT origin = ClientOriginInFramebuffer(window);
    clip = {origin.x, origin.y, origin.x + window->client.right - window->client.left,
            origin.y + window->client.bottom - window->client.top};
    if (IsTopLevel(window)) return clip;
    RECT parentClip = ClientClipInFramebuffer(WindowFromHandle(window->parent));
    // Cutting by each ancestor's clip keeps a child from drawing outside its parent or over the
    // menu bar. Overlapping siblings are not cut out.
    IntersectRect(&clip, &clip, &parentClip);
    return clip;
}

// A top-level client rectangle is already in screen coordinates with the menu bar allowed for, so
// no bar height is added here.
POINT ClientOriginOnScreen(const WindowRecord* window) {
    if (IsTopLevel(window)) return {window->client.left, window->client.top};
    POINT parent = ClientOriginOnScreen(WindowFromHandle(window->parent));
    return {parent.x + window->client.left, parent.y + window->client.top};
}

POINT FramebufferOriginOnScreen(const WindowRecord* topLevel) {
    return {topLevel->client.left, topLevel->client.top - topLevel->menuBarHeight};
}

// Descends one level per round until no visible child contains the pixel. Children are hit by
// their whole frame, borders included; a pixel on no child, such as one in the menu bar, gives the
// top-level window.
HWND WindowAtFramebufferPixel(WindowRecord* topLevel, POINT pixel) {
    HWND found = topLevel->handle;
    WindowRecord* current = topLevel;
    for (bool descended = true; descended;) {
        descended = false;
        POINT origin = ClientOriginInFramebuffer(current);
        POINT inClient = {pixel.x - origin.x, pixel.y - origin.y};
        // The last child created lies on top where siblings overlap.
        for (auto child = current->children.rbegin(); child != current->children.rend(); ++child) {
            WindowRecord* record = WindowFromHandle(*child);
            if (!record || !(record->style & WS_VISIBLE) || !PtInRect(&record->frame, inClient)) continue;
            found = *child;
            // The loop condition reads current, so the break must follow before the iterator is
            // compared with another window's list.
            current = record;
            descended = true;
            break;
        }
    }
    return found;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record || !rect) return FALSE;
    *rect = {0, 0, record->client.right - record->client.left, record->client.bottom - record->client.top};
    return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record || !rect) return FALSE;
    *rect = record->frame;
    // A child's frame is stored in its parent's client coordinates, a top-level one in screen
    // coordinates.
    if (record->parent) {
        POINT origin = ClientOriginOnScreen(WindowFromHandle(record->parent));
        OffsetRect(rect, origin.x, origin.y);
    }
    return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record || !point) return FALSE;
    POINT origin = ClientOriginOnScreen(record);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record || !point) return FALSE;
    POINT origin = ClientOriginOnScreen(record);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// A null or unknown handle counts as the screen, with origin (0, 0). From a client at (100, 50) to
// one at (30, 60) the shift is (70, -10), returned with x in the low word and y in the high.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT fromOrigin = {0, 0}, toOrigin = {0, 0};
    if (WindowRecord* record = WindowFromHandle(from)) fromOrigin = ClientOriginOnScreen(record);
    if (WindowRecord* record = WindowFromHandle(to)) toOrigin = ClientOriginOnScreen(record);
    const int dx = fromOrigin.x - toOrigin.x, dy = fromOrigin.y - toOrigin.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(dx, dy);
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) return FALSE;
    // Must come before PlaceWindow overwrites the frame, since it is the old place that the parent
    // has to repaint.
    if (record->parent) InvalidateClient(WindowFromHandle(record->parent), &record->frame, true);
    PlaceWindow(record, x, y, width, height);
    // The framebuffer may have a new size, so the surface is remade before any handler runs. On
    // failure the new place stays recorded, but no messages are sent.
    if (IsTopLevel(record) && !RemakeSurface(record)) return FALSE;
    SendSizeAndPlace(record);
    if (repaint && (record = WindowFromHandle(window))) InvalidateClient(record, nullptr, true);
    return TRUE;
}

// The reverse of ClientInsideFrame: grows a wanted client rectangle into a frame, using the same
// border and caption rules.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    const bool topLevel = (style & WS_CHILD) == 0;
    const int border = BorderWidth(style, exStyle, topLevel);
    InflateRect(rect, border, border);
    if (topLevel && (style & WS_CAPTION) == WS_CAPTION) rect->top -= kCaptionHeight;
    // Allows a fixed bar height, while PlaceWindow asks MenuBarHeight for the height at the actual
    // width.
    if (menu) rect->top -= kMenuBarHeight;
    return TRUE;
}
