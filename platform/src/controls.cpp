// The standard controls' classes and what their three window procedures share: the skeleton, colours, notices, pixels.
#include "controls_internal.h"

#include "gdi_internal.h"
#include "window_internal.h"

// Registers the three control classes and gives their window procedures a common base.
// AnswerControlBasics routes creation, destruction and painting through the function pointers of a
// ControlKind, and a false result leaves the message to the caller. The other helpers keep no
// state of their own: they work from the control's handle and the device context handed to them.
void RegisterControlClasses() {
    // No class brush: each control paints its whole client area in WM_PAINT with its parent's colours.
    RegisterSystemClass("Button", ButtonProc, 0, nullptr);
    RegisterSystemClass("Static", StaticProc, 0, nullptr);
    RegisterSystemClass("Edit", EditProc, 0, nullptr);
}

bool AnswerControlBasics(const ControlKind& kind, HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT* answer) {
    switch (message) {
    case WM_CREATE:
        kind.created(control, reinterpret_cast<const CREATESTRUCTA*>(lParam));
        *answer = 0;
        return true;
    case WM_NCDESTROY:
        kind.destroyed(control);
        *answer = DefWindowProcA(control, message, wParam, lParam);
        return true;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(control, &paint);
        if (dc) kind.paint(control, dc);
        // EndPaint closes the paint even when BeginPaint gave no context and nothing was drawn.
        EndPaint(control, &paint);
        *answer = 0;
        return true;
    }
    case WM_ERASEBKGND:
        *answer = 1;  // WM_PAINT covers the whole control
        return true;
    default:
        return false;
    }
}

HBRUSH ControlColours(HWND control, HDC dc, UINT message) {
    HWND parent = GetParent(control);
    const WPARAM context = reinterpret_cast<WPARAM>(dc);
    const LPARAM from = reinterpret_cast<LPARAM>(control);
    HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(SendMessageA(parent, message, context, from)) : nullptr;
    // The same message goes to the default handler, which also sets the context's colours. A
    // control without a parent passes itself, since DefWindowProcA answers 0 for a handle it can't
    // find.
    if (!brush) brush = reinterpret_cast<HBRUSH>(DefWindowProcA(parent ? parent : control, message, context, from));
    return brush;
}

void NotifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (!parent) return;
    const WORD id = static_cast<WORD>(GetWindowLongPtrA(control, GWLP_ID));
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

HGDIOBJ SelectControlFont(HDC dc, HFONT font) {
    return SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
}

// Flipping the 24 colour bits turns 0x112233 into 0xEEDDCC; a second call over the same area
// restores it.
void InvertLogicalRect(HDC handle, const RECT& rect) {
    DeviceContext* dc = DeviceContextFromHandle(handle);
    if (!dc) return;
    RECT area = rect;
    OffsetRect(&area, dc->origin.x, dc->origin.y);
    // Clipping comes after the shift to the target's pixels; an empty overlap leaves nothing to
    // flip and the target unmarked.
    IntersectRect(&area, &area, &dc->clip);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            dc->target->pixels[static_cast<std::size_t>(y * dc->target->width + x)] ^= 0xFFFFFF;
    if (!IsRectEmpty(&area)) dc->target->changed = true;
}
