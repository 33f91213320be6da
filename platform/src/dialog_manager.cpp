// Dialog boxes from templates: creation in dialog units, the modal loop and the dialog manager's keys.
#include <algorithm>
#include <map>

#include "controls_internal.h"
#include "messages_internal.h"
#include "resources_internal.h"
#include "sysparams_internal.h"
#include "text_internal.h"
#include "window_internal.h"

namespace {

// Builds dialogs from templates, keeps a DialogState for each live one and moves the focus between
// their controls. CreateDialogFromTemplate sets pendingDialog, makes the window, whose WM_NCCREATE
// stores that state in the map, and then adds the controls and calls the procedure with
// WM_INITDIALOG. DialogBoxParamA adds a modal loop around this, in which IsDialogMessageA gives
// keys to HandleDialogKey first. EndDialog only marks the state; the loop sees the mark, destroys
// the window, and WM_NCDESTROY removes the entry.
constexpr char kDialogClass[] = "#32770";
constexpr int kDialogExtraBytes = 3 * sizeof(LONG_PTR);  // DWLP_MSGRESULT, the procedure, the user's value

// A pointer to an entry stays good while other dialogs come and go, since std::map doesn't move
// its elements, but not beyond its own dialog's WM_NCDESTROY.
struct DialogState {
    DLGPROC procedure;
    HFONT font;
    int baseX, baseY;  // pixels for 4 horizontal and 8 vertical dialog units
    bool ended;
    INT_PTR result;
    HWND lastFocus;  // given back when the dialog is active again
    int defaultId;
};

std::map<HWND, DialogState> dialogs;
DialogState pendingDialog;  // what WM_NCCREATE of the dialog being made takes up

// Null means that the window is no dialog or has already gone, so callers also use this to test
// whether a dialog still lives.
DialogState* DialogOf(HWND dialog) {
    auto found = dialogs.find(dialog);
    return found == dialogs.end() ? nullptr : &found->second;
}

// With a message the control can decide about that very key; without one it describes itself in
// general.
UINT DialogCode(HWND control, const MSG* message) {
    return static_cast<UINT>(
        SendMessageA(control, WM_GETDLGCODE, message ? message->wParam : 0, reinterpret_cast<LPARAM>(message)));
}

bool IsPushButton(HWND control) {
    return control && (DialogCode(control, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

int UnitsToPixels(int units, int base, int per) {
    // Doubling both sides keeps the half in integers: 3 units at base 6 per 4 are 4.5 pixels,
    // computed as (36 + 4) / 8 = 5.
    return (units * base * 2 + per) / (per * 2);  // rounded half up, as MulDiv rounds
}

// Moves the focus as the dialog manager does: an edit box gets all its text selected, and the focused push
// button is the default one while it has the focus.
void SetDialogFocus(HWND dialog, HWND control) {
    DialogState* state = DialogOf(dialog);
    if (!state || !control) return;
    HWND previous = GetFocus();
    // The button being left becomes plain before the default is chosen below. In the other order,
    // moving from the default button to an edit box would leave the dialog without a marked
    // default.
    if (previous != control && IsPushButton(previous) && IsChild(dialog, previous))
        SendMessageA(previous, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    // With the focus on something other than a push button, the default mark returns to the button
    // of defaultId.
    HWND defaultButton = IsPushButton(control) ? control : GetDlgItem(dialog, state->defaultId);
    if (defaultButton && IsPushButton(defaultButton)) SendMessageA(defaultButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    SetFocus(control);
    state->lastFocus = control;
    if (DialogCode(control, nullptr) & DLGC_HASSETSEL) SendMessageA(control, EM_SETSEL, 0, -1);
}

bool Takes(HWND control) { return IsWindowVisible(control) && IsWindowEnabled(control); }

// Children of the dialog in tab order that Tab can reach.
std::vector<HWND> TabStops(HWND dialog) {
    // Siblings are walked in window order, and hidden or disabled controls are passed over.
    std::vector<HWND> stops;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if ((GetWindowLongA(child, GWL_STYLE) & WS_TABSTOP) && Takes(child)) stops.push_back(child);
    return stops;
}

void PressButtonOf(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) return;
    // A dialog without a button of this id still gets the command, with a null control handle;
    // only a disabled button swallows it.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// The keys the dialog manager keeps for itself; false for a key the focused control should have.
bool HandleDialogKey(HWND dialog, const MSG* message) {
    const UINT code = DialogCode(message->hwnd, message);
    // The control that received the key is asked first, so one that wants all keys gets even Tab,
    // Enter and Escape.
    if (code & DLGC_WANTALLKEYS) return false;
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (message->wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB) return false;
        // When no tab stop has the focus, GetNextDlgTabItem answers with the first one, whichever
        // way Tab goes.
        SetDialogFocus(dialog, GetNextDlgTabItem(dialog, GetFocus(), shift));
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if (code & DLGC_WANTARROWS) return false;
        SetDialogFocus(dialog,
                       GetNextDlgGroupItem(dialog, GetFocus(), message->wParam == VK_LEFT || message->wParam == VK_UP));
        return true;
    case VK_RETURN: {
        // The focused push button, or else the dialog's default button, answers Enter.
        HWND focus = GetFocus();
        // DM_GETDEFID is sent rather than read from the state, so the dialog's procedure can
        // answer it. LOWORD drops the DC_HASDEFID flag from the high word.
        const int id = IsPushButton(focus) && IsChild(dialog, focus) ? GetDlgCtrlID(focus)
                                                                     : LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0));
        PressButtonOf(dialog, id);
        return true;
    }
    case VK_ESCAPE:
        // The command goes out even if the dialog has no Cancel button; the handle is then null.
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return true;
    default:
        return false;
    }
}

void CreateControls(HWND dialog, const DialogTemplate& dialogTemplate, HINSTANCE instance, const DialogState& state) {
    for (const DialogTemplateItem& item : dialogTemplate.items) {
        // The extra style keeps the controls from sending WM_PARENTNOTIFY to the dialog when they
        // are made and destroyed.
        DWORD style = item.style, exStyle = item.exStyle | WS_EX_NOPARENTNOTIFY;
        const bool edit = item.className == "Edit" || item.className == "edit" || item.className == "EDIT";
        if (edit && (style & WS_BORDER)) {
            // The dialog manager gives a bordered edit box the sunken 3-D edge instead.
            style &= ~WS_BORDER;
            exStyle |= WS_EX_CLIENTEDGE;
        }
        // Horizontal measures count in quarters of baseX and vertical ones in eighths of baseY: 10
        // units across at base 6 give 15 pixels.
        const int x = UnitsToPixels(item.x, state.baseX, 4), y = UnitsToPixels(item.y, state.baseY, 8);
        const int width = UnitsToPixels(item.cx, state.baseX, 4), height = UnitsToPixels(item.cy, state.baseY, 8);
        // An ordinal travels as an integer resource name in the text pointer, which is how a
        // static names its icon.
        LPCSTR text = item.textOrdinal >= 0 ? MAKEINTRESOURCEA(item.textOrdinal) : item.text.c_str();
        HWND control = CreateWindowExA(exStyle, item.className.c_str(), text, style, x, y, width, height, dialog,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
        // A control that can't be made is skipped, and the rest of the dialog is still built.
        if (!control) continue;
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
        // An icon static takes the size of its icon, whatever the template says.
        const bool icon =
            (style & SS_TYPEMASK) == SS_ICON && (item.className == "Static" || item.className == "STATIC");
        // The styles for centring or for the real size keep the template's rectangle.
        if (icon && !(style & (SS_CENTERIMAGE | SS_REALSIZEIMAGE))) MoveWindow(control, x, y, 32, 32, FALSE);
    }
}

HWND CreateDialogFromTemplate(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure,
                              LPARAM parameter) {
    EnsurePlatformStarted();
    // Both registrations run for each dialog, before the first window of these classes is created.
    RegisterSystemClass(kDialogClass, DefDlgProcA, kDialogExtraBytes, nullptr);
    RegisterControlClasses();
    ResourceBytes bytes;
    DialogTemplate dialogTemplate;
    // Parsing is tried only when the resource was found; either failure ends here, before a window
    // exists.
    if (!FindResourceBytes(RT_DIALOG, templateName, &bytes) || !ParseDialogTemplate(bytes, &dialogTemplate)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    int face = (dialogTemplate.style & DS_SETFONT)
                   ? FaceByName(dialogTemplate.faceName.c_str(), dialogTemplate.pointSize)
                   : -1;
    // The system face stands in both for a template without DS_SETFONT and for a negative answer
    // to the name lookup.
    if (face < 0) face = FACE_SYSTEM;
    // The base units start as 0 and are filled in by the next call, which must precede the
    // conversions below. Enter answers with IDOK until DM_SETDEFID changes it.
    DialogState state = {procedure, StockFontOfFace(face), 0, 0, false, 0, nullptr, IDOK};
    BaseUnitsOfFace(face, &state.baseX, &state.baseY);

    DWORD exStyle = dialogTemplate.exStyle | WS_EX_CONTROLPARENT;
    if (dialogTemplate.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    // Visibility is held back until the controls exist and WM_INITDIALOG has been answered, so a
    // half-built dialog isn't shown.
    const DWORD style = dialogTemplate.style & ~WS_VISIBLE;
    RECT frame = {0, 0, UnitsToPixels(dialogTemplate.cx, state.baseX, 4),
                  UnitsToPixels(dialogTemplate.cy, state.baseY, 8)};
    // The template gives the client area's size; this grows the rectangle outwards by borders and
    // caption, so left and top usually become negative.
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    int x, y;
    if (dialogTemplate.style & DS_CENTER) {
        RECT workArea;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
        // Half of the spare room goes to the left: a 300-pixel dialog in a work area from 0 to 800
        // starts at 250.
        x = workArea.left + (workArea.right - workArea.left - width) / 2;
        y = workArea.top + (workArea.bottom - workArea.top - height) / 2;
    } else {
        // The template's place is where the dialog's client area starts, counted from the owner's client origin.
        POINT origin = {UnitsToPixels(dialogTemplate.x, state.baseX, 4),
                        UnitsToPixels(dialogTemplate.y, state.baseY, 8)};
        // Without an owner the converted position is taken as screen coordinates.
        if (owner) ClientToScreen(owner, &origin);
        // Adding the negative frame offset moves the window out so that its client area lands on
        // the origin: client 100 with frame.left -3 puts the window at 97.
        x = origin.x + frame.left;
        y = origin.y + frame.top;
    }

    // This must be set just before the creation, because WM_NCCREATE arrives inside
    // CreateWindowExA and copies it into the map.
    pendingDialog = state;
    HWND dialog = CreateWindowExA(exStyle, kDialogClass, dialogTemplate.caption.c_str(), style, x, y, width, height,
                                  owner, nullptr, instance, nullptr);
    if (!dialog) return nullptr;
    SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    CreateControls(dialog, dialogTemplate, instance, state);
    HWND firstStop = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // A true answer leaves the focus to the dialog manager; after a false one, the focus the
    // procedure chose is kept and noted below.
    if (procedure(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstStop), parameter) && firstStop) {
        SetFocus(firstStop);
        // The state is looked up afresh because the procedure may have destroyed the dialog during
        // WM_INITDIALOG.
        if (DialogState* made = DialogOf(dialog)) made->lastFocus = firstStop;
    } else if (DialogState* made = DialogOf(dialog)) {
        made->lastFocus = GetFocus() && IsChild(dialog, GetFocus()) ? GetFocus() : firstStop;
    }
    if (IsWindow(dialog) && (dialogTemplate.style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

// Messages whose answer is the procedure's own return value rather than DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
    // Every WM_CTLCOLOR* message, the list box's and the scroll bar's lying between the edit's and the static's.
    return message == WM_INITDIALOG || (message >= WM_CTLCOLOREDIT && message <= WM_CTLCOLORSTATIC);
}

}  // namespace

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The entry is made before the lookup, so the dialog's procedure sees WM_NCCREATE as well.
    if (message == WM_NCCREATE) dialogs[dialog] = pendingDialog;
    DialogState* state = DialogOf(dialog);
    if (state && state->procedure) {
        const INT_PTR handled = state->procedure(dialog, message, wParam, lParam);
        // The procedure may have destroyed the dialog, which would leave the old pointer dangling.
        state = DialogOf(dialog);
        // A nonzero return only means "handled" for ordinary messages, whose real answer lies in
        // DWLP_MSGRESULT. For a colour message the return value is the brush itself.
        if (handled) return AnswersDirectly(message) ? handled : GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
    }
    switch (message) {
    case WM_ERASEBKGND: {
        // The dialog asks itself for its colour: its procedure may supply a brush, and otherwise
        // DefWindowProcA gives the button face.
        HBRUSH brush =
            reinterpret_cast<HBRUSH>(SendMessageA(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        RECT client;
        GetClientRect(dialog, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    // Nothing is destroyed here; the procedure receives IDCANCEL and decides whether the dialog
    // ends.
    case WM_CLOSE:
        // The close button and Alt+F4 ask the dialog to cancel, as Escape does.
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return 0;
    case WM_ACTIVATE:
        if (!state) return 0;
        // A low word of 0 means the dialog is being deactivated, so the focused child is
        // remembered for its return.
        if (LOWORD(wParam) == 0) {
            if (GetFocus() && IsChild(dialog, GetFocus())) state->lastFocus = GetFocus();
        } else if (state->lastFocus && IsWindow(state->lastFocus)) {
            SetFocus(state->lastFocus);
        } else if (HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE)) {
            SetFocus(first);
        }
        return 0;
    case WM_SETFOCUS:
        // The dialog doesn't keep the focus for itself but passes it on to the control that had it
        // last.
        if (state && state->lastFocus && IsWindow(state->lastFocus)) SetFocus(state->lastFocus);
        return 0;
    case WM_NEXTDLGCTL:
        // A nonzero lParam makes wParam the control to focus; otherwise wParam gives the
        // direction, nonzero meaning backwards.
        if (lParam) {
            SetDialogFocus(dialog, reinterpret_cast<HWND>(wParam));
        } else {
            SetDialogFocus(dialog, GetNextDlgTabItem(dialog, GetFocus(), wParam != 0));
        }
        return 0;
    case WM_GETFONT:
        return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    case DM_GETDEFID:
        return state ? MAKELONG(state->defaultId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        // The id is only stored; SetDialogFocus uses it when it next restyles the buttons.
        if (state) state->defaultId = static_cast<int>(wParam);
        return TRUE;
    case WM_NCDESTROY:
        // The entry goes after the procedure has seen this last message, and its absence also ends
        // a modal loop still running for the dialog.
        dialogs.erase(dialog);
        return 0;
    default:
        return DefWindowProcA(dialog, message, wParam, lParam);
    }
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM parameter) {
    // A child given as owner is replaced by its top-level window, since that is the one to
    // disable.
    if (WindowRecord* record = WindowFromHandle(owner)) owner = TopLevelOf(record)->handle;
    // Remembering this keeps an owner that was already disabled, say by another dialog, from being
    // enabled at the end.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    HWND dialog = CreateDialogFromTemplate(instance, templateName, owner, procedure, parameter);
    if (!dialog) {
        if (ownerWasEnabled) EnableWindow(owner, TRUE);
        return -1;
    }
    if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
    // The dialog's own loop hands every other window its timers and paints, so play goes on behind it.
    MSG message;
    // The state is looked up on each round, because a message may have destroyed the dialog as
    // well as ended it.
    while (DialogOf(dialog) && !DialogOf(dialog)->ended) {
        // GetMessageA returns 0 for WM_QUIT, which it has then taken from the queue; posting it
        // again passes the exit code on.
        if (!GetMessageA(&message, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(message.wParam));  // the quit is for the loop outside
            break;
        }
        // False means the message belongs to another window, so it is dispatched here in the usual
        // way.
        if (!IsDialogMessageA(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    // The result must be read before DestroyWindow erases the state. It is 0 if the dialog was
    // destroyed directly or a quit came before EndDialog.
    const INT_PTR result = DialogOf(dialog) ? DialogOf(dialog)->result : 0;
    if (ownerWasEnabled) EnableWindow(owner, TRUE);  // before the dialog goes, so the owner takes the activation back
    DestroyWindow(dialog);
    return result;
}

// This returns without a loop, so the caller's own message loop must pass messages to
// IsDialogMessageA for the dialog keys to work.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM parameter) {
    return CreateDialogFromTemplate(instance, templateName, owner, procedure, parameter);
}

// The window stays until the modal loop regains control, so a procedure can go on using it after
// this call. A modeless dialog has to be closed with DestroyWindow instead.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* state = DialogOf(dialog);
    if (!state) return FALSE;
    state->ended = true;
    state->result = result;
    return TRUE;
}

BOOL IsDialogMessageA(HWND dialog, LPMSG message) {
    // False leaves the message untouched for the caller to dispatch; that includes thread
    // messages, which have no window.
    if (!DialogOf(dialog) || (message->hwnd != dialog && !IsChild(dialog, message->hwnd))) return FALSE;
    if (message->message == WM_KEYDOWN && HandleDialogKey(dialog, message)) return TRUE;
    // Keys the dialog manager declined go to the control from here, and the true result tells the
    // caller not to dispatch them again.
    TranslateMessage(message);
    DispatchMessageA(message);
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
    // Only direct children are searched, and the first one wins if two share an id.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgCtrlID(child) == id) return child;
    return nullptr;
}

int GetDlgCtrlID(HWND control) { return static_cast<int>(GetWindowLongPtrA(control, GWLP_ID)); }

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size) {
    // Clearing first leaves an empty string when the control is missing; with size 0 the buffer
    // isn't touched.
    if (size > 0) text[0] = '\0';
    HWND control = GetDlgItem(dialog, id);
    return control ? static_cast<UINT>(GetWindowTextA(control, text, size)) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control && SetWindowTextA(control, text);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The longest output, "-2147483648", takes 12 bytes with its terminator.
    char text[16];
    wsprintfA(text, isSigned ? "%d" : "%u", value);
    return SetDlgItemTextA(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    char text[32];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    const char* at = text;
    while (*at == ' ') ++at;
    // A minus sign counts only in signed mode; in unsigned mode it stops the digit loop at once
    // and the text is refused.
    const bool negative = isSigned && *at == '-';
    if (negative) ++at;
    long long value = 0;
    bool digits = false;
    for (; *at >= '0' && *at <= '9'; ++at, digits = true) value = value * 10 + (*at - '0');
    // The whole rest of the text must be digits, so "12a" and an empty text fail. In signed mode
    // the limit grows by one for a negative number: -2147483648 passes, 2147483648 doesn't.
    const bool good = digits && *at == '\0' && value <= (isSigned ? 0x7FFFFFFFLL + negative : 0xFFFFFFFFLL);
    // Without this flag a caller can't tell a failed reading from a real 0.
    if (translated) *translated = good;
    if (!good) return 0;
    // Negative values come back in two's complement, -5 as 0xFFFFFFFB, for the caller to cast to
    // int.
    return static_cast<UINT>(negative ? -value : value);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> stops = TabStops(dialog);
    if (stops.empty()) return nullptr;
    auto at = std::find(stops.begin(), stops.end(), control);
    if (at == stops.end()) return stops.front();  // from no control, either way starts at the first
    const std::size_t index = static_cast<std::size_t>(at - stops.begin());
    // Adding the size before subtracting keeps the unsigned index from wrapping below 0: from
    // index 0 of 3, back gives (0 + 3 - 1) % 3 = 2.
    return previous ? stops[(index + stops.size() - 1) % stops.size()] : stops[(index + 1) % stops.size()];
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    // The group is the run of controls from one with WS_GROUP up to the next such one.
    std::vector<HWND> all;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) all.push_back(child);
    auto at = std::find(all.begin(), all.end(), control);
    // A control that isn't a direct child of the dialog is returned as it came, so the focus
    // doesn't move.
    if (at == all.end()) return control;
    // The walk back stops at a control with WS_GROUP, which may be the starting one, or at the
    // first child.
    auto first = at;
    while (first != all.begin() && !(GetWindowLongA(*first, GWL_STYLE) & WS_GROUP)) --first;
    // The search forward starts one further on, so the control's own WS_GROUP doesn't end its
    // group at once.
    auto last = at + 1;
    while (last != all.end() && !(GetWindowLongA(*last, GWL_STYLE) & WS_GROUP)) ++last;
    std::vector<HWND> group;
    // The starting control is kept even if hidden or disabled, so the group is never empty and the
    // search below finds it. Static texts and controls that can't take the focus are left out.
    for (auto each = first; each != last; ++each)
        if (*each == control || (Takes(*each) && !(DialogCode(*each, nullptr) & DLGC_STATIC))) group.push_back(*each);
    const auto index = static_cast<std::size_t>(std::find(group.begin(), group.end(), control) - group.begin());
    return previous ? group[(index + group.size() - 1) % group.size()] : group[(index + 1) % group.size()];
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    DialogState* state = DialogOf(dialog);
    if (!state || !rect) return FALSE;
    // Each edge is rounded on its own, with the base units of the dialog's font: at baseX 6, a
    // left edge of 7 units becomes 11 pixels.
    rect->left = UnitsToPixels(rect->left, state->baseX, 4);
    rect->right = UnitsToPixels(rect->right, state->baseX, 4);
    rect->top = UnitsToPixels(rect->top, state->baseY, 8);
    rect->bottom = UnitsToPixels(rect->bottom, state->baseY, 8);
    return TRUE;
}
