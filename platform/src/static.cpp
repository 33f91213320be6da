// The static control: text wrapped at words with line feeds and tab stops, or an icon, on the parent's colours.
#include <map>
#include <string>

#include "controls_internal.h"

namespace {

// Runs a control that shows either text or an icon, depending on its style. Each message is first
// offered to AnswerControlBasics together with the create, destroy and paint callbacks, and the
// switch handles what that leaves unanswered. Font and icon live in a map keyed by window handle,
// while the text is read back from the window at each paint. Handlers that change the look
// invalidate the control instead of drawing.
struct StaticState {
    HFONT font = nullptr;
    HICON icon = nullptr;  // SS_ICON only
};

// Lookups use operator[], so a handle without an entry gets one with null font and icon.
std::map<HWND, StaticState> statics;

bool IsIconStatic(HWND control) { return (GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON; }

// An icon static's title names the icon: a resource ordinal, or "#n", or a resource name.
HICON IconOfTitle(const CREATESTRUCTA* create) {
    if (!create->lpszName) return nullptr;
    // The ordinal test must come first: an ordinal is a small number in a pointer, and reading its
    // first character would fault.
    if (!IS_INTRESOURCE(create->lpszName) && create->lpszName[0] == '\0') return nullptr;
    return LoadIconA(create->hInstance, create->lpszName);
}

UINT TextFormat(DWORD style) {
    UINT format = DT_WORDBREAK | DT_EXPANDTABS;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    // The type bits hold one value, not separate flags, so they are compared whole; other types
    // stay left-aligned.
    switch (style & SS_TYPEMASK) {
    case SS_CENTER:
        format |= DT_CENTER;
        break;
    case SS_RIGHT:
        format |= DT_RIGHT;
        break;
    default:
        break;
    }
    return format;
}

void PaintStatic(HWND control, HDC dc) {
    const StaticState& state = statics[control];
    RECT client;
    GetClientRect(control, &client);
    FillRect(dc, &client, ControlColours(control, dc, WM_CTLCOLORSTATIC));
    if (IsIconStatic(control)) {
        if (state.icon) DrawIcon(dc, 0, 0, state.icon);
        return;
    }
    const int length = GetWindowTextLengthA(control);
    if (length <= 0) return;
    // The extra character holds the terminator: "OK" needs 3 for GetWindowTextA, but DrawTextA
    // gets 2.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowTextA(control, text.data(), length + 1);
    HGDIOBJ previousFont = SelectControlFont(dc, state.font);
    SetBkMode(dc, TRANSPARENT);
    // Set after ControlColours, so grey wins over a text colour chosen there.
    if (!IsWindowEnabled(control)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextA(dc, text.c_str(), length, &client, TextFormat(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE))));
    SelectObject(dc, previousFont);
}

void Created(HWND control, const CREATESTRUCTA* create) {
    statics[control];
    if (IsIconStatic(control)) statics[control].icon = IconOfTitle(create);
}

void Destroyed(HWND control) { statics.erase(control); }
constexpr ControlKind kStatic = {Created, Destroyed, PaintStatic};

}  // namespace

LRESULT CALLBACK StaticProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT answer;
    if (AnswerControlBasics(kStatic, control, message, wParam, lParam, &answer)) return answer;
    switch (message) {
    case WM_SETFONT:
        statics[control].font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(control, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(statics[control].font);
    case WM_SETTEXT: {
        // The new text must be stored before the repaint, which reads it from the window.
        const LRESULT result = DefWindowProcA(control, message, wParam, lParam);
        InvalidateRect(control, nullptr, TRUE);
        return result;
    }
    case WM_ENABLE:
        InvalidateRect(control, nullptr, TRUE);
        return 0;
    case STM_SETICON: {
        // The old icon is handed back to the sender, not destroyed here.
        HICON previous = statics[control].icon;
        statics[control].icon = reinterpret_cast<HICON>(wParam);
        InvalidateRect(control, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(statics[control].icon);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    default:
        return DefWindowProcA(control, message, wParam, lParam);
    }
}
