// The single-line edit box: its own text, the selection and caret, typing, editing keys, the mouse and the clipboard.
#include <algorithm>
#include <map>
#include <string>

#include "backend.h"
#include "controls_internal.h"
#include "gdi_internal.h"
#include "text_internal.h"
#include "window_internal.h"

namespace {

constexpr int kDefaultLimit = 30000;  // [quirk edit-limits] EM_GETLIMITTEXT of a new edit box, as Wine answers
// [departure edit-limit-zero] EM_LIMITTEXT(0) on the Windows 95/98 family; Wine gives NT's whatever version it says.
constexpr int kLimitForZero = 0x7FFE;
// [quirk edit-format-rect] A bitmap face gives an edit box no margins, so its formatting rectangle lies one pixel in
// from each side: Wine's EM_GETRECT answers 1 0 250 13 for the Name box's 251 x 14 client area in "MS Sans Serif" 8.
constexpr int kFormatInset = 1;

struct EditState {
    std::string text;  // Windows-1252
    int anchor = 0;    // the end of the selection that stays put while Shift moves the caret
    int caret = 0;     // the other end, where the caret stands
    HFONT font = nullptr;
    bool focused = false;
    bool dragging = false;  // the left mouse button went down on it and it holds the capture
    int limit = kDefaultLimit;
    int scroll = 0;  // with ES_AUTOHSCROLL, the pixels of text scrolled out at the left
};

std::map<HWND, EditState> edits;

DWORD StyleOf(HWND edit) { return static_cast<DWORD>(GetWindowLongA(edit, GWL_STYLE)); }

int FaceOf(const EditState& state) {
    const GdiObject* font = GdiObjectFromHandle(state.font);
    return font && font->kind == GDI_FONT ? font->font : FACE_SYSTEM;
}

int Length(const EditState& state) { return static_cast<int>(state.text.size()); }
int SelectionStart(const EditState& state) { return std::min(state.anchor, state.caret); }
int SelectionEnd(const EditState& state) { return std::max(state.anchor, state.caret); }

int WidthOf(const EditState& state, const std::string& text, int from, int to) {
    return TextWidthInFace(FaceOf(state), text.data() + from, to - from);
}

// Where the one line of text lies in the client area: kFormatInset in from the sides, one line high,
// centred up and down (Wine puts its 13-pixel line at row 0 of a 14-pixel client area).
RECT FormatRect(HWND edit, const EditState& state) {
    RECT client;
    GetClientRect(edit, &client);
    const int lineHeight = MetricsOfFace(FaceOf(state)).height;
    const int top = std::max(0, (client.bottom - lineHeight) / 2);
    return {kFormatInset, top, std::max(kFormatInset, client.right - kFormatInset), top + lineHeight};
}

int FormatWidth(HWND edit, const EditState& state) {
    const RECT format = FormatRect(edit, state);
    return format.right - format.left;
}

// The client x of the boundary before character index.
int XOfIndex(HWND edit, const EditState& state, int index) {
    return FormatRect(edit, state).left - state.scroll + WidthOf(state, state.text, 0, index);
}

// The character boundary nearest to a client x.
int IndexAtX(HWND edit, const EditState& state, int x) {
    int left = FormatRect(edit, state).left - state.scroll;
    for (int index = 0; index < Length(state); ++index) {
        const int width = WidthOf(state, state.text, index, index + 1);
        if (2 * x < 2 * left + width) return index;
        left += width;
    }
    return Length(state);
}

// With ES_AUTOHSCROLL the text scrolls so that the caret stays inside the formatting rectangle.
void KeepCaretInView(HWND edit, EditState& state) {
    if (!(StyleOf(edit) & ES_AUTOHSCROLL)) {
        state.scroll = 0;
        return;
    }
    const int caretX = WidthOf(state, state.text, 0, state.caret);
    const int width = FormatWidth(edit, state);
    if (caretX < state.scroll) state.scroll = caretX;
    if (caretX > state.scroll + width) state.scroll = caretX - width;
    const int textWidth = WidthOf(state, state.text, 0, Length(state));
    state.scroll = std::max(0, std::min(state.scroll, std::max(0, textWidth - width)));
}

void SetSelection(HWND edit, EditState& state, int anchor, int caret) {
    const int length = Length(state);
    state.anchor = std::clamp(anchor, 0, length);
    state.caret = std::clamp(caret, 0, length);
    KeepCaretInView(edit, state);
    InvalidateRect(edit, nullptr, TRUE);
}

void Changed(HWND edit) {
    NotifyParent(edit, EN_UPDATE);
    NotifyParent(edit, EN_CHANGE);
}

// Puts text in place of the selection. What would go past the length limit, or, without ES_AUTOHSCROLL, make
// the line wider than the formatting rectangle, is left out with a beep and EN_MAXTEXT; when nothing of a
// non-empty insertion is left, nothing changes. True when the text changed.
bool ReplaceSelection(HWND edit, EditState& state, std::string inserted) {
    const int start = SelectionStart(state), end = SelectionEnd(state);
    const bool wanted = !inserted.empty();
    const std::string before = state.text.substr(0, static_cast<std::size_t>(start));
    const std::string after = state.text.substr(static_cast<std::size_t>(end));
    bool cut = false;
    const int room = std::max(0, state.limit - static_cast<int>(before.size() + after.size()));
    if (static_cast<int>(inserted.size()) > room) {
        inserted.resize(static_cast<std::size_t>(room));
        cut = true;
    }
    if (!(StyleOf(edit) & ES_AUTOHSCROLL)) {
        const int width = FormatWidth(edit, state);
        const int kept = WidthOf(state, before, 0, static_cast<int>(before.size())) +
                         WidthOf(state, after, 0, static_cast<int>(after.size()));
        std::size_t fitting = 0;
        for (int used = kept; fitting < inserted.size(); ++fitting) {
            used += TextWidthInFace(FaceOf(state), &inserted[fitting], 1);
            if (used > width) break;
        }
        if (fitting < inserted.size()) {
            inserted.resize(fitting);
            cut = true;
        }
    }
    if (cut) {
        MessageBeep(0);
        NotifyParent(edit, EN_MAXTEXT);
        if (!IsWindow(edit)) return false;
    }
    if ((wanted && inserted.empty()) || (inserted.empty() && start == end)) return false;
    state.text = before + inserted + after;
    const int caret = start + static_cast<int>(inserted.size());
    SetSelection(edit, state, caret, caret);
    return true;
}

void ReplaceAndNotify(HWND edit, EditState& state, const std::string& inserted) {
    if (ReplaceSelection(edit, state, inserted)) Changed(edit);
}

bool ReadOnly(HWND edit) { return (StyleOf(edit) & ES_READONLY) != 0; }

void Copy(const EditState& state) {
    const int start = SelectionStart(state), end = SelectionEnd(state);
    if (start < end)
        BackendSetClipboardText(
            state.text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
}

void Paste(HWND edit, EditState& state) {
    std::string text = BackendClipboardText();
    // A one-line box takes the clipboard's first line only.
    const std::size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd != std::string::npos) text.resize(lineEnd);
    if (!text.empty()) ReplaceAndNotify(edit, state, text);
}

// A box that takes typing and has the keyboard tells the desktop where it lies, so that an input method or an
// on-screen keyboard can serve it; the characters come back as WM_CHAR like any other.
void TellDesktopOfTyping(HWND edit, const EditState& state) {
    WindowRecord* record = WindowFromHandle(edit);
    if (!record || !state.focused || ReadOnly(edit)) {
        BackendStopTextInput();
        return;
    }
    const POINT origin = ClientOriginInFramebuffer(record);
    RECT client;
    GetClientRect(edit, &client);
    BackendStartTextInput(TopLevelOf(record)->surface, origin.x, origin.y, client.right, client.bottom);
}

void Cut(HWND edit, EditState& state) {
    if (SelectionStart(state) == SelectionEnd(state)) return;
    Copy(state);
    ReplaceAndNotify(edit, state, "");
}

// Delete (forward) or Backspace: the selection when there is one, else the character beside the caret.
void DeleteCharacter(HWND edit, EditState& state, bool forward) {
    if (SelectionStart(state) == SelectionEnd(state)) {
        const int neighbour = forward ? state.caret + 1 : state.caret - 1;
        if (neighbour < 0 || neighbour > Length(state)) return;
        state.anchor = neighbour;
    }
    ReplaceAndNotify(edit, state, "");
}

void TypeCharacter(HWND edit, EditState& state, unsigned char character) {
    switch (character) {
    case 3:  // Ctrl+C
        Copy(state);
        return;
    case 8:  // Backspace
        if (!ReadOnly(edit)) DeleteCharacter(edit, state, false);
        return;
    case 22:  // Ctrl+V
        if (!ReadOnly(edit)) Paste(edit, state);
        return;
    case 24:  // Ctrl+X
        if (!ReadOnly(edit)) Cut(edit, state);
        return;
    default:
        break;
    }
    // Only printable Windows-1252 characters are typed; other control characters mean nothing here.
    if (character < 32 || character == 127) return;
    if (ReadOnly(edit)) {
        MessageBeep(0);
        return;
    }
    if ((StyleOf(edit) & ES_NUMBER) && (character < '0' || character > '9')) {
        MessageBeep(0);
        return;
    }
    ReplaceAndNotify(edit, state, std::string(1, static_cast<char>(character)));
}

// Moves the caret; with Shift held the selection grows or shrinks from its anchor, else it is dropped.
void MoveCaret(HWND edit, EditState& state, int caret) {
    const bool extend = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    caret = std::clamp(caret, 0, Length(state));
    SetSelection(edit, state, extend ? state.anchor : caret, caret);
}

void PressKey(HWND edit, EditState& state, WPARAM key) {
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    switch (key) {
    case VK_LEFT:
    case VK_UP:  // a one-line box takes Up and Down as Left and Right
        MoveCaret(edit, state, state.caret - 1);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        MoveCaret(edit, state, state.caret + 1);
        break;
    case VK_HOME:
        MoveCaret(edit, state, 0);
        break;
    case VK_END:
        MoveCaret(edit, state, Length(state));
        break;
    case VK_DELETE:
        if (ReadOnly(edit)) break;
        if (shift)  // Shift+Delete cuts
            Cut(edit, state);
        else
            DeleteCharacter(edit, state, true);
        break;
    case VK_INSERT:
        if (control)  // Ctrl+Insert copies, Shift+Insert pastes
            Copy(state);
        else if (shift && !ReadOnly(edit))
            Paste(edit, state);
        break;
    default:
        break;
    }
}

int SignedWord(WORD value) { return static_cast<short>(value); }

// A click puts the caret at the nearest character boundary (Shift: the selection grows to it); a drag selects.
void PressMouse(HWND edit, WPARAM buttons, LPARAM point) {
    if (GetFocus() != edit) SetFocus(edit);
    if (!IsWindow(edit)) return;  // the parent may have done anything on EN_SETFOCUS
    EditState& state = edits[edit];
    const int index = IndexAtX(edit, state, SignedWord(LOWORD(point)));
    SetSelection(edit, state, (buttons & MK_SHIFT) ? state.anchor : index, index);
    state.dragging = true;
    SetCapture(edit);
}

// EM_SETSEL: start -1 drops the selection and keeps the caret; an end of -1 (or past the text) is the end of it.
void SetSelectionFromMessage(HWND edit, EditState& state, WPARAM startParameter, LPARAM endParameter) {
    const int length = Length(state);
    const int start = static_cast<int>(static_cast<INT_PTR>(startParameter));
    int end = static_cast<int>(endParameter);
    if (start < 0) {
        SetSelection(edit, state, state.caret, state.caret);
        return;
    }
    if (end < 0 || end > length) end = length;
    SetSelection(edit, state, std::min(start, length), end);
}

// Draws part of the line from character from to character to, each run at its place.
void DrawRun(HDC dc, HWND edit, const EditState& state, int from, int to, int top) {
    if (from < to) TextOutA(dc, XOfIndex(edit, state, from), top, state.text.data() + from, to - from);
}

void PaintEdit(HWND edit, HDC dc) {
    const EditState& state = edits[edit];
    const bool enabled = IsWindowEnabled(edit) != FALSE;
    RECT client;
    GetClientRect(edit, &client);
    // A read-only or disabled box is painted in the colours of a static control, as the platform does.
    const UINT colours = ReadOnly(edit) || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    FillRect(dc, &client, ControlColours(edit, dc, colours));
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ previousFont = SelectControlFont(dc, state.font);
    SetBkMode(dc, TRANSPARENT);

    const RECT format = FormatRect(edit, state);
    DeviceContext* context = DeviceContextFromHandle(dc);
    const RECT clip = context->clip;
    // The text is cut at the formatting rectangle's sides, whatever lies beyond them.
    RECT inFramebuffer = {format.left, client.top, format.right, client.bottom};
    OffsetRect(&inFramebuffer, context->origin.x, context->origin.y);
    IntersectRect(&context->clip, &context->clip, &inFramebuffer);

    const int start = SelectionStart(state), end = SelectionEnd(state);
    const bool showSelection = start < end && (state.focused || (StyleOf(edit) & ES_NOHIDESEL));
    if (!showSelection) {
        DrawRun(dc, edit, state, 0, Length(state), format.top);
    } else {
        DrawRun(dc, edit, state, 0, start, format.top);
        DrawRun(dc, edit, state, end, Length(state), format.top);
        const RECT highlight = {XOfIndex(edit, state, start), format.top, XOfIndex(edit, state, end), format.bottom};
        FillRect(dc, &highlight, GetSysColorBrush(COLOR_HIGHLIGHT));
        const COLORREF colour = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        DrawRun(dc, edit, state, start, end, format.top);
        SetTextColor(dc, colour);
    }
    context->clip = clip;
    SelectObject(dc, previousFont);

    // A steady caret: a blinking one would make what a test sees of the screen depend on the time.
    if (state.focused) {
        const int x = XOfIndex(edit, state, state.caret);
        InvertLogicalRect(dc, {x, format.top, x + 1, format.bottom});
    }
}

LRESULT CopyText(const EditState& state, WPARAM size, LPARAM buffer) {
    char* text = reinterpret_cast<char*>(buffer);
    if (!text || size == 0) return 0;
    const std::size_t length = std::min(state.text.size(), static_cast<std::size_t>(size) - 1);
    state.text.copy(text, length);
    text[length] = '\0';
    return static_cast<LRESULT>(length);
}

void WriteDword(WPARAM where, int value) {
    if (where) *reinterpret_cast<DWORD*>(where) = static_cast<DWORD>(value);
}

void Created(HWND edit, const CREATESTRUCTA* create) {
    EditState& state = edits[edit];
    if (create->lpszName && !IS_INTRESOURCE(create->lpszName)) state.text = create->lpszName;
}

void Destroyed(HWND edit) { edits.erase(edit); }
constexpr ControlKind kEdit = {Created, Destroyed, PaintEdit};

}  // namespace

LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT answer;
    if (AnswerControlBasics(kEdit, edit, message, wParam, lParam, &answer)) return answer;
    EditState& state = edits[edit];
    switch (message) {
    case WM_SIZE:
        if (state.focused) TellDesktopOfTyping(edit, state);
        KeepCaretInView(edit, state);
        InvalidateRect(edit, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        state.font = reinterpret_cast<HFONT>(wParam);
        KeepCaretInView(edit, state);
        if (LOWORD(lParam)) InvalidateRect(edit, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    case WM_SETTEXT:
        // The whole text is taken, however long or wide: the limits are for what the user types.
        state.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        state.scroll = 0;
        SetSelection(edit, state, 0, 0);
        Changed(edit);
        return TRUE;
    case WM_GETTEXT:
        return CopyText(state, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return Length(state);
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_ENABLE:
        InvalidateRect(edit, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        state.focused = true;
        TellDesktopOfTyping(edit, state);
        InvalidateRect(edit, nullptr, TRUE);
        NotifyParent(edit, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state.focused = false;
        TellDesktopOfTyping(edit, state);
        if (state.dragging && GetCapture() == edit) ReleaseCapture();
        state.dragging = false;
        InvalidateRect(edit, nullptr, TRUE);
        NotifyParent(edit, EN_KILLFOCUS);
        return 0;
    case WM_CHAR:
        TypeCharacter(edit, state, static_cast<unsigned char>(wParam));
        return 0;
    case WM_KEYDOWN:
        PressKey(edit, state, wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        PressMouse(edit, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (state.dragging) {
            const int index = IndexAtX(edit, state, SignedWord(LOWORD(lParam)));
            if (index != state.caret) SetSelection(edit, state, state.anchor, index);
        }
        return 0;
    case WM_LBUTTONUP:
        if (state.dragging) {
            state.dragging = false;
            if (GetCapture() == edit) ReleaseCapture();
        }
        return 0;
    case WM_COPY:
        Copy(state);
        return 0;
    case WM_CUT:
        if (!ReadOnly(edit)) Cut(edit, state);
        return 0;
    case WM_PASTE:
        if (!ReadOnly(edit)) Paste(edit, state);
        return 0;
    case WM_CLEAR:
        if (!ReadOnly(edit) && SelectionStart(state) < SelectionEnd(state)) ReplaceAndNotify(edit, state, "");
        return 0;
    case EM_GETSEL:
        WriteDword(wParam, SelectionStart(state));
        WriteDword(static_cast<WPARAM>(lParam), SelectionEnd(state));
        return MAKELONG(SelectionStart(state), SelectionEnd(state));
    case EM_SETSEL:
        SetSelectionFromMessage(edit, state, wParam, lParam);
        return 0;
    case EM_REPLACESEL:
        // The program's own replacement goes in even in a read-only box, as on the platform.
        ReplaceAndNotify(edit, state, lParam ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
    case EM_LIMITTEXT:
        state.limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : kLimitForZero;
        return 0;
    case EM_GETLIMITTEXT:
        return state.limit;
    case EM_GETRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(edit, state);
        return 0;
    case EM_SETREADONLY: {
        const DWORD style = StyleOf(edit);
        SetWindowLongA(edit, GWL_STYLE,
                       static_cast<LONG>(wParam ? style | ES_READONLY : style & ~static_cast<DWORD>(ES_READONLY)));
        if (state.focused) TellDesktopOfTyping(edit, state);
        InvalidateRect(edit, nullptr, TRUE);
        return TRUE;
    }
    default:
        return DefWindowProcA(edit, message, wParam, lParam);
    }
}
