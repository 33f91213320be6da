// The push button: its raised 3-D look, pressed while held by the mouse or Space, and BN_CLICKED to its parent.
#include <map>

#include "controls_internal.h"
#include "gdi_internal.h"

namespace {

struct ButtonState {
    HFONT font = nullptr;
    bool pushed = false;     // drawn sunken: BST_PUSHED
    bool focused = false;    // BST_FOCUS: the dotted focus rectangle
    bool tracking = false;   // the left mouse button went down on it and it holds the capture
    bool spaceHeld = false;  // Space went down while it had the focus
};

std::map<HWND, ButtonState> buttons;

ButtonState& StateOf(HWND button) { return buttons[button]; }

bool IsDefault(HWND button) { return (GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON; }

void SetPushed(HWND button, bool pushed) {
    ButtonState& state = StateOf(button);
    if (state.pushed == pushed) return;
    state.pushed = pushed;
    InvalidateRect(button, nullptr, FALSE);
}

// Lets go of a press without clicking, as losing the focus or the capture does.
void CancelPress(HWND button) {
    ButtonState& state = StateOf(button);
    const bool tracking = state.tracking;
    state.tracking = state.spaceHeld = false;
    SetPushed(button, false);
    if (tracking && GetCapture() == button) ReleaseCapture();
}

void Click(HWND button) {
    // The parent may destroy the button while it handles the click, so nothing of it is touched afterwards.
    NotifyParent(button, BN_CLICKED);
}

bool Inside(HWND button, LPARAM point) {
    RECT client;
    GetClientRect(button, &client);
    const POINT at = {static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
    return PtInRect(&client, at) != FALSE;
}

UINT TextFormat(DWORD style) {
    UINT format = DT_SINGLELINE | DT_VCENTER;
    switch (style & BS_CENTER) {
    case BS_LEFT:
        format |= DT_LEFT;
        break;
    case BS_RIGHT:
        format |= DT_RIGHT;
        break;
    default:  // a push button centres its text unless told otherwise
        format |= DT_CENTER;
        break;
    }
    return format;
}

// [quirk button-text-place] Where the text goes in the client area. As Wine does it, the rectangle DT_CALCRECT
// gives, which DT_VCENTER has already moved down by half the spare rows, is centred in the client area and the text
// centred in it once more: the two halvings put the text one row higher than a single DT_VCENTER when the height is
// a multiple of four.
RECT TextPlace(HWND button, HDC dc, const char* text, int length, UINT format) {
    RECT client;
    GetClientRect(button, &client);
    RECT measured = client;
    DrawTextA(dc, text, length, &measured, format | DT_CALCRECT);
    const int labelHeight = measured.bottom - measured.top;
    RECT place = client;
    place.top = client.top + (client.bottom - client.top - labelHeight) / 2;
    place.bottom = place.top + labelHeight;
    return place;
}

// The classic push button: a default button has a black frame around it all; unpressed it stands raised
// (white and black outside, light and grey inside); pressed, a default button shows a flat grey ring and
// any other the sunken edge, and the text moves one pixel right and down.
void PaintButton(HWND button, HDC dc) {
    const ButtonState& state = StateOf(button);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE));
    RECT rect;
    GetClientRect(button, &rect);
    // The parent is asked, as on the platform, but a push button keeps the system's face and text colours.
    ControlColours(button, dc, WM_CTLCOLORBTN);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
    if (IsDefault(button)) {
        FrameRect(dc, &rect, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&rect, -1, -1);
    }
    if (state.pushed && IsDefault(button)) {
        FrameRect(dc, &rect, GetSysColorBrush(COLOR_BTNSHADOW));
        InflateRect(&rect, -1, -1);
    } else if (state.pushed) {
        FillEdgeRing(dc, rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        InflateRect(&rect, -1, -1);
        FillEdgeRing(dc, rect, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    } else {
        FillEdgeRing(dc, rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        InflateRect(&rect, -1, -1);
        FillEdgeRing(dc, rect, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
    InflateRect(&rect, -1, -1);
    const RECT focusRect = rect;

    char text[256];
    const int length = GetWindowTextA(button, text, sizeof text);
    if (length > 0) {
        HGDIOBJ previousFont = SelectControlFont(dc, state.font);
        SetBkMode(dc, TRANSPARENT);
        const UINT format = TextFormat(style);
        RECT textRect = TextPlace(button, dc, text, length, format);
        if (state.pushed) OffsetRect(&textRect, 1, 1);
        if (IsWindowEnabled(button)) {
            DrawTextA(dc, text, length, &textRect, format);
        } else {
            // Grayed text is embossed: a white copy one pixel down and right under a grey one.
            const COLORREF colour = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
            RECT embossed = textRect;
            OffsetRect(&embossed, 1, 1);
            DrawTextA(dc, text, length, &embossed, format);
            SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
            DrawTextA(dc, text, length, &textRect, format);
            SetTextColor(dc, colour);
        }
        SelectObject(dc, previousFont);
    }

    if (state.focused) {
        // [quirk focus-dots] The focus rectangle is every other pixel, inverted. Wine's dots run from its top-right
        // corner, so in a rectangle of even width the top-left corner is left out.
        const int lastColumn = focusRect.right - 1;
        for (int y = focusRect.top; y < focusRect.bottom; ++y) {
            for (int x = focusRect.left; x < focusRect.right; ++x) {
                const bool edge =
                    y == focusRect.top || y == focusRect.bottom - 1 || x == focusRect.left || x == lastColumn;
                if (edge && (lastColumn - x + y - focusRect.top) % 2 == 0) InvertLogicalRect(dc, {x, y, x + 1, y + 1});
            }
        }
    }
}

LRESULT GetState(const ButtonState& state) { return (state.pushed ? BST_PUSHED : 0) | (state.focused ? BST_FOCUS : 0); }

void Created(HWND button, const CREATESTRUCTA*) { StateOf(button); }
void Destroyed(HWND button) { buttons.erase(button); }
constexpr ControlKind kButton = {Created, Destroyed, PaintButton};

}  // namespace

LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT answer;
    if (AnswerControlBasics(kButton, button, message, wParam, lParam, &answer)) return answer;
    switch (message) {
    case WM_SETFONT:
        StateOf(button).font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(button, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(StateOf(button).font);
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProcA(button, message, wParam, lParam);
        InvalidateRect(button, nullptr, TRUE);
        return result;
    }
    case WM_ENABLE:
        if (!wParam) CancelPress(button);
        InvalidateRect(button, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_BUTTON | (IsDefault(button) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_SETFOCUS:
        StateOf(button).focused = true;
        InvalidateRect(button, nullptr, TRUE);
        return 0;
    case WM_KILLFOCUS:
        StateOf(button).focused = false;
        CancelPress(button);
        InvalidateRect(button, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (!IsWindowEnabled(button)) return 0;
        if (GetFocus() != button) SetFocus(button);
        if (!IsWindow(button)) return 0;
        SetCapture(button);
        StateOf(button).tracking = true;
        SetPushed(button, true);
        return 0;
    case WM_MOUSEMOVE:
        // Held down, the button looks pressed only while the pointer is over it.
        if (StateOf(button).tracking) SetPushed(button, Inside(button, lParam));
        return 0;
    case WM_LBUTTONUP: {
        ButtonState& state = StateOf(button);
        if (!state.tracking) return 0;
        state.tracking = false;
        if (GetCapture() == button) ReleaseCapture();
        const bool clicked = Inside(button, lParam);
        SetPushed(button, false);
        if (clicked) Click(button);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && IsWindowEnabled(button) && !(lParam & (1 << 30))) {
            StateOf(button).spaceHeld = true;
            SetPushed(button, true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && StateOf(button).spaceHeld) {
            StateOf(button).spaceHeld = false;
            const bool clicked = StateOf(button).pushed;
            SetPushed(button, false);
            if (clicked) Click(button);
        }
        return 0;
    case WM_CHAR:
        return 0;  // Space works on key down and up; the character it types means nothing here
    case BM_CLICK:
        // As the platform does it: a press and a release of the left mouse button over the button.
        if (!IsWindowEnabled(button)) return 0;
        SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        if (IsWindow(button)) SendMessageA(button, WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_GETSTATE:
        return GetState(StateOf(button));
    case BM_SETSTATE:
        SetPushed(button, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        // Only the button type changes (push or default push); alignment and window styles stay.
        const DWORD style = static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE));
        const DWORD changed = (style & ~static_cast<DWORD>(BS_TYPEMASK)) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        if (changed != style) SetWindowLongA(button, GWL_STYLE, static_cast<LONG>(changed));
        if (lParam) InvalidateRect(button, nullptr, TRUE);
        return 0;
    }
    case BM_GETCHECK:
        return 0;  // a push button is never checked
    default:
        return DefWindowProcA(button, message, wParam, lParam);
    }
}
