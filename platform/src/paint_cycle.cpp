// The paint cycle: update regions, WM_PAINT, BeginPaint and EndPaint, window DCs, borders, and showing frames.
#include "backend.h"
#include "menu_internal.h"
#include "paint_internal.h"

namespace {

RECT WholeClient(const WindowRecord* window) {
    return {0, 0, window->client.right - window->client.left, window->client.bottom - window->client.top};
}

// The rectangle as framebuffer pixels of the window's top-level window.
RECT ClientToFramebuffer(const WindowRecord* window, RECT rect) {
    POINT origin = ClientOriginInFramebuffer(window);
    OffsetRect(&rect, origin.x, origin.y);
    return rect;
}

// Walks the windows in painting order, parents before children and siblings in creation order, drawing each
// changed frame on the way, and stops at the first window that waits for WM_PAINT: so a later sibling's
// frame is drawn after an earlier sibling's paint, and lies on top where the two overlap.
HWND FindPaintIn(HWND window) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record || !(record->style & WS_VISIBLE)) return nullptr;
    if (record->nonClientChanged) DrawNonClientArea(record);
    if (!IsRectEmpty(&record->update)) return window;
    for (HWND child : record->children)
        if (HWND found = FindPaintIn(child)) return found;
    return nullptr;
}

}  // namespace

void InvalidateClient(WindowRecord* window, const RECT* rect, bool erase) {
    RECT area = WholeClient(window);
    if (rect) IntersectRect(&area, &area, rect);
    if (IsRectEmpty(&area)) return;
    UnionRect(&window->update, &window->update, &area);
    window->eraseOnPaint = window->eraseOnPaint || erase;
    if (window->style & WS_CLIPCHILDREN) return;
    // Without WS_CLIPCHILDREN the parent paints over its children, so they are painted again after it.
    for (HWND child : window->children) {
        WindowRecord* record = WindowFromHandle(child);
        RECT overlap;
        if (!record || !IntersectRect(&overlap, &area, &record->frame)) continue;
        record->nonClientChanged = true;
        OffsetRect(&overlap, -record->client.left, -record->client.top);
        InvalidateClient(record, &overlap, erase);
    }
}

HWND WindowNeedingPaint() {
    for (HWND window : TopLevelWindows())
        if (HWND found = FindPaintIn(window)) return found;
    return nullptr;
}

void DrawNonClientArea(WindowRecord* window) {
    window->nonClientChanged = false;
    WindowRecord* topLevel = TopLevelOf(window);
    if (window == topLevel) {
        if (window->menu)
            DrawMenuBarInto(window->menu, &window->pixels, window->pixels.width, window->menuBarHeight,
                            GetActiveWindow() == window->handle);
        return;
    }
    // A child's frame lies in its parent's client area, and is cut by it.
    WindowRecord* parent = WindowFromHandle(window->parent);
    HDC dc = OpenDeviceContext(parent->handle, &topLevel->pixels, ClientOriginInFramebuffer(parent),
                               ClientClipInFramebuffer(parent));
    RECT frame = window->frame;
    if (window->exStyle & WS_EX_CLIENTEDGE) {
        FillEdgeRing(dc, frame, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        InflateRect(&frame, -1, -1);
        FillEdgeRing(dc, frame, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    } else if (window->style & WS_BORDER) {
        FillEdgeRing(dc, frame, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    }
    CloseDeviceContext(dc);
}

void PresentWindow(WindowRecord* window) {
    window->pixels.changed = false;
    const Framebuffer* popup;
    POINT at;
    if (!MenuPopupOverlay(window->handle, &popup, &at)) {
        BackendPresentSurface(window->surface, window->pixels.pixels.data(), window->pixels.width,
                              window->pixels.height);
        return;
    }
    // An open pop-up menu lies over the window on screen only: the window's own pixels stay as drawn.
    std::vector<std::uint32_t> shown = window->pixels.pixels;
    for (int y = 0; y < popup->height; ++y) {
        for (int x = 0; x < popup->width; ++x) {
            const int sx = at.x + x, sy = at.y + y;
            if (sx < 0 || sy < 0 || sx >= window->pixels.width || sy >= window->pixels.height) continue;
            shown[static_cast<std::size_t>(sy * window->pixels.width + sx)] =
                popup->pixels[static_cast<std::size_t>(y * popup->width + x)];
        }
    }
    BackendPresentSurface(window->surface, shown.data(), window->pixels.width, window->pixels.height);
}

void PresentChangedWindows() {
    for (HWND window : TopLevelWindows()) {
        WindowRecord* record = WindowFromHandle(window);
        // Never half a paint: a window still waiting for WM_PAINT keeps its old frame on screen.
        if (record->pixels.changed && (record->style & WS_VISIBLE) && !FindPaintIn(window)) PresentWindow(record);
    }
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    if (!window) {
        for (HWND each : TopLevelWindows()) InvalidateClient(WindowFromHandle(each), nullptr, erase);
        return TRUE;
    }
    WindowRecord* record = WindowFromHandle(window);
    if (!record) return FALSE;
    InvalidateClient(record, rect, erase);
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) return FALSE;
    RECT covered;
    // The update region is kept as one rectangle, so only a rectangle covering it all empties it.
    if (!rect || (UnionRect(&covered, rect, &record->update) && EqualRect(&covered, rect))) {
        SetRectEmpty(&record->update);
        record->eraseOnPaint = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) return FALSE;
    if (rect) *rect = record->update;
    return !IsRectEmpty(&record->update);
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record || !paint) return nullptr;
    if (record->nonClientChanged) DrawNonClientArea(record);
    *paint = {};
    paint->rcPaint = record->update;
    RECT clip = ClientToFramebuffer(record, record->update);
    RECT visible = ClientClipInFramebuffer(record);
    IntersectRect(&clip, &clip, &visible);
    const bool erase = record->eraseOnPaint;
    SetRectEmpty(&record->update);
    record->eraseOnPaint = false;
    paint->hdc = OpenDeviceContext(window, &TopLevelOf(record)->pixels, ClientOriginInFramebuffer(record), clip);
    // Only a pending erase that WM_ERASEBKGND left undone is the program's to do, as Wine answers.
    paint->fErase = erase && SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) == 0;
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint && paint->hdc) CloseDeviceContext(paint->hdc);
    return TRUE;
}

HDC GetDC(HWND window) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) return nullptr;  // no device context for the whole screen: nothing here draws on the desktop
    return OpenDeviceContext(window, &TopLevelOf(record)->pixels, ClientOriginInFramebuffer(record),
                             ClientClipInFramebuffer(record));
}

int ReleaseDC(HWND, HDC dc) {
    if (!DeviceContextFromHandle(dc)) return 0;
    CloseDeviceContext(dc);
    return 1;
}

BOOL UpdateWindow(HWND window) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) return FALSE;
    while (HWND painted = FindPaintIn(window)) {
        WindowRecord* before = WindowFromHandle(painted);
        const RECT update = before->update;
        SendMessageA(painted, WM_PAINT, 0, 0);
        // A procedure that does not validate would be asked forever; the platform validates for it.
        if ((before = WindowFromHandle(painted)) && EqualRect(&before->update, &update)) ValidateRect(painted, nullptr);
    }
    return TRUE;
}
