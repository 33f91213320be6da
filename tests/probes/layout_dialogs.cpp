// The layout probe's dialogs, modeless and modal: frames, fonts, children, focus, tab order and their OK buttons.
#include <cstdio>
#include <string>

#include "layout_probe.h"
#include "resource.h"

// Opens three dialogs from their resources, each first modeless and then modal, and records their
// measurements under keys that begin with the dialog's name and mode. MeasureDialogs drives both
// runs. It calls MeasureDialog directly for the modeless dialog; for the modal one
// ModalMeasureProc calls it from a timer, because DialogBoxParamA does not return before the
// dialog ends. modalPrefix carries the key prefix into that procedure. ButtonFacts and PixelRows
// read pixels from the screen, so a dialog has to be shown and painted before it is measured.
static const char* const kDesktopPlace = "a place on the screen, which depends on the desktop's size";

// TRUE for WM_INITDIALOG leaves the first focus to the dialog manager, and that choice is among
// the things measured. No button closes the dialog here; MeasureDialogs destroys it.
INT_PTR CALLBACK TrivialDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
// Buttons: where the text goes and how the focus rectangle is dotted

// A row of marks per pixel row of a window's client area: '#' where the test holds, '.' elsewhere.
template <typename Test>
static void PixelRows(const char* key, HDC dc, int width, int height, Test test) {
    // Each pixel row is a fact of its own, from .row00 on, so a difference names the row it is in.
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) row += test(GetPixel(dc, x, y)) ? '#' : '.';
        char rowKey[128];
        std::snprintf(rowKey, sizeof rowKey, "%s.row%02d", key, y);
        Fact(rowKey, "%s", row.c_str());
    }
}

static void ButtonFacts(const char* prefix, HWND button) {
    RECT client;
    GetClientRect(button, &client);
    HDC dc = GetDC(button);
    // Inside the edges only the face, the text and the focus dots are drawn, whatever the colour scheme.
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    // Three pixels come off each side: a client area of 75 by 23 gives 3, 3, 72, 20.
    const RECT inside = {3, 3, client.right - 3, client.bottom - 3};
    char key[160];
    std::snprintf(key, sizeof key, "%s.text_box", prefix);
    const InkExtent box = InkBox(inside, {0, 0}, [dc, text](LONG x, LONG y) { return GetPixel(dc, x, y) == text; });
    Fact(key, "%s", InkBoxText(box).c_str());
    // A focus rectangle is drawn by XOR, so a dot on the button face has the face's colour with
    // all 24 bits inverted: 0xC0C0C0 becomes 0x3F3F3F. The top byte stays 0, so the CLR_INVALID
    // that GetPixel gives for a pixel it cannot read never counts as a dot.
    const COLORREF dot = GetSysColor(COLOR_BTNFACE) ^ 0xFFFFFF;
    std::snprintf(key, sizeof key, "%s.focus_dots", prefix);
    PixelRows(key, dc, static_cast<int>(client.right), static_cast<int>(client.bottom),
              [dot](COLORREF pixel) { return pixel == dot; });
    ReleaseDC(button, dc);
}

// ---------------------------------------------------------------------------------------------
// Dialogs

static const char* DialogName(int id) { return id == IDD_NAME ? "name" : id == IDD_HISCORES ? "hiscores" : "about"; }

// 0 stands for no window, so a missing focus can still be printed as a number.
int ChildId(HWND child) { return child == nullptr ? 0 : GetDlgCtrlID(child); }

static std::string TabOrder(HWND dialog, BOOL previous) {
    std::string order;
    // Both directions start at the first tab stop, whatever previous says. With the stops 1, 2 and
    // 3 the forward order reads "1 2 3" and the backward one "1 3 2".
    HWND start = GetNextDlgTabItem(dialog, nullptr, FALSE);
    HWND item = start;
    // The search wraps round, so coming back to start ends the walk. The limit of ten ends one
    // that circles without meeting start again, and also cuts off a longer tab order.
    for (int step = 0; step < 10 && item != nullptr; ++step) {
        order += Format("%s%d", step == 0 ? "" : " ", ChildId(item));
        item = GetNextDlgTabItem(dialog, item, previous);
        if (item == start) break;
    }
    return order;
}

// Records one open dialog as it stands, with mainWindow as the reference for owner and placement.
// The key buffer is used again for each fact, so a name has to be built right before the call that
// prints it.
static void MeasureDialog(const char* prefix, HWND dialog, bool takeShot) {
    char key[160];
    RECT windowRect;
    GetWindowRect(dialog, &windowRect);
    std::snprintf(key, sizeof key, "%s.window_rect", prefix);
    Varying(key, kDesktopPlace, "%s", RectText(windowRect).c_str());
    std::snprintf(key, sizeof key, "%s.window_size", prefix);
    Fact(key, "%ld %ld", AsLong(windowRect.right - windowRect.left), AsLong(windowRect.bottom - windowRect.top));
    RECT clientRect;
    GetClientRect(dialog, &clientRect);
    std::snprintf(key, sizeof key, "%s.client_rect", prefix);
    RectFact(key, clientRect);
    POINT origin = {0, 0};
    ClientToScreen(dialog, &origin);
    POINT mainOrigin = {0, 0};
    ClientToScreen(mainWindow, &mainOrigin);
    std::snprintf(key, sizeof key, "%s.client_origin_screen", prefix);
    Varying(key, kDesktopPlace, "%ld %ld", AsLong(origin.x), AsLong(origin.y));
    // A centred dialog's place depends on the desktop, an owned one's only on its owner.
    DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
    std::snprintf(key, sizeof key, "%s.placement", prefix);
    if (style & DS_CENTER) {
        RECT workArea;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
        // The halves are whole numbers: a window from 299 to 500 has its centre at 399, so in a
        // work area from 0 to 800 this gives -1, not 0.
        Fact(key, "centre minus work area centre %ld %ld",
             AsLong((windowRect.left + windowRect.right) / 2 - (workArea.left + workArea.right) / 2),
             AsLong((windowRect.top + windowRect.bottom) / 2 - (workArea.top + workArea.bottom) / 2));
    } else {
        // Subtracting the owner's origin takes out where the main window happens to be on the
        // screen.
        Fact(key, "client origin minus owner client origin %ld %ld", AsLong(origin.x - mainOrigin.x),
             AsLong(origin.y - mainOrigin.y));
    }
    std::snprintf(key, sizeof key, "%s.client_offset_in_window", prefix);
    // The thickness of the left border, and of the top border together with the caption.
    Fact(key, "%ld %ld", AsLong(origin.x - windowRect.left), AsLong(origin.y - windowRect.top));
    std::snprintf(key, sizeof key, "%s.style", prefix);
    Fact(key, "0x%08lX", AsUnsigned(style));
    std::snprintf(key, sizeof key, "%s.exstyle", prefix);
    Fact(key, "0x%08lX", AsUnsigned(static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE))));
    std::snprintf(key, sizeof key, "%s.owner_is_main", prefix);
    Fact(key, "%d", GetWindow(dialog, GW_OWNER) == mainWindow);
    // Four horizontal and eight vertical dialog units make up one base unit each way, so the
    // mapped right and bottom are the font's base units in pixels, such as 6 and 13.
    RECT units = {0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    std::snprintf(key, sizeof key, "%s.MapDialogRect_0_0_4_8", prefix);
    RectFact(key, units);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
#ifdef _WIN32
    LOGFONTA logFont = {};
    GetObjectA(font, sizeof logFont, &logFont);
    std::snprintf(key, sizeof key, "%s.font.logfont", prefix);
    WineOnly(key,
             "lfHeight=%ld lfWidth=%ld lfWeight=%ld lfItalic=%d lfCharSet=%d lfQuality=%d lfPitchAndFamily=0x%02X "
             "face=\"%s\"",
             logFont.lfHeight, logFont.lfWidth, logFont.lfWeight, logFont.lfItalic, logFont.lfCharSet,
             logFont.lfQuality, logFont.lfPitchAndFamily, logFont.lfFaceName);
#endif
    {
        HDC dc = GetDC(dialog);
        // The metrics are those of the font selected into the DC, so the dialog's font goes in
        // first; the old one goes back before the DC is released.
        HGDIOBJ previous = SelectObject(dc, font);
        TEXTMETRICA metrics;
        GetTextMetricsA(dc, &metrics);
        std::snprintf(key, sizeof key, "%s.font.realized", prefix);
        Fact(key, "tmHeight=%ld tmAveCharWidth=%ld", AsLong(metrics.tmHeight), AsLong(metrics.tmAveCharWidth));
#ifdef _WIN32
        char face[64] = "";
        GetTextFaceA(dc, sizeof face, face);
        std::snprintf(key, sizeof key, "%s.font.realized_face", prefix);
        WineOnly(key, "\"%s\"", face);
#endif
        SelectObject(dc, previous);
        ReleaseDC(dialog, dc);
    }

    int childIndex = 0;
    // Goes down the children's z-order. The index in the key is the place in that order, so a
    // control added in the middle renames the facts of those after it.
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[64] = "";
        GetClassNameA(child, className, sizeof className);
        char text[200] = "";
        GetWindowTextA(child, text, sizeof text);
        for (char* cursor = text; *cursor != 0; ++cursor) {
            if (*cursor == '\n') *cursor = '|';
            if (*cursor == '\t') *cursor = '>';
            if (static_cast<unsigned char>(*cursor) < 0x20 || static_cast<unsigned char>(*cursor) > 0x7E) *cursor = '?';
        }
        RECT childRect;
        GetWindowRect(child, &childRect);
        // From the screen, which null stands for, to the dialog's client area. A RECT is laid out
        // as two POINTs, hence the cast and the count of 2.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&childRect), 2);
        RECT childClient;
        GetClientRect(child, &childClient);
        std::snprintf(key, sizeof key, "%s.child.%d", prefix, childIndex++);
        Fact(key,
             "class=%s id=%d style=0x%08lX exstyle=0x%08lX rect=%ld,%ld,%ld,%ld size=%ld,%ld client=%ld,%ld,%ld,%ld "
             "text=\"%.40s\"",
             className, GetDlgCtrlID(child), AsUnsigned(static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE))),
             AsUnsigned(static_cast<DWORD>(GetWindowLongA(child, GWL_EXSTYLE))), AsLong(childRect.left),
             AsLong(childRect.top), AsLong(childRect.right), AsLong(childRect.bottom),
             AsLong(childRect.right - childRect.left), AsLong(childRect.bottom - childRect.top),
             AsLong(childClient.left), AsLong(childClient.top), AsLong(childClient.right), AsLong(childClient.bottom),
             text);
    }
    HWND focus = GetFocus();
    std::snprintf(key, sizeof key, "%s.focus_id", prefix);
    Fact(key, "%d (focus_is_child=%d focus_is_dialog=%d)", ChildId(focus), focus != nullptr && IsChild(dialog, focus),
         focus == dialog);
    std::snprintf(key, sizeof key, "%s.active_is_dialog", prefix);
    Fact(key, "%d", GetActiveWindow() == dialog);
    std::snprintf(key, sizeof key, "%s.foreground_is_dialog", prefix);
    Fact(key, "%d", GetForegroundWindow() == dialog);
    std::snprintf(key, sizeof key, "%s.tab_order_from_null", prefix);
    Fact(key, "%s", TabOrder(dialog, FALSE).c_str());
    std::snprintf(key, sizeof key, "%s.tab_order_previous", prefix);
    Fact(key, "%s", TabOrder(dialog, TRUE).c_str());
    // The low word is the default button's id and the high word DC_HASDEFID if there is one; with
    // OK as the default that makes 0x534B0001.
    LRESULT defId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    std::snprintf(key, sizeof key, "%s.DM_GETDEFID", prefix);
    Fact(key, "0x%08lX (id=%d hasdefid=%d)", static_cast<unsigned long>(defId), LOWORD(defId),
         HIWORD(defId) == DC_HASDEFID);
    HWND okButton = GetDlgItem(dialog, IDOK);
    // The low four bits of a button's style are its type. The dialog manager changes the type as
    // the default button moves, so this is the state now, not the template's.
    LONG okType = GetWindowLongA(okButton, GWL_STYLE) & 0x0F;
    std::snprintf(key, sizeof key, "%s.ok_button_type", prefix);
    Fact(key, "%ld (BS_DEFPUSHBUTTON=%d)", AsLong(okType), okType == BS_DEFPUSHBUTTON);
    std::snprintf(key, sizeof key, "%s.ok_button_WM_GETDLGCODE", prefix);
    Fact(key, "0x%04lX", static_cast<unsigned long>(SendMessageA(okButton, WM_GETDLGCODE, 0, 0)));
    std::snprintf(key, sizeof key, "%s.ok_button", prefix);
    // Passing key on as the prefix works because ButtonFacts builds its names in a buffer of its
    // own.
    ButtonFacts(key, okButton);
    if (takeShot) {
        char shotName[80];
        // Works on a copy, as the prefix belongs to the caller: "dialog.name.modal" becomes
        // "dialog-name-modal".
        std::snprintf(shotName, sizeof shotName, "%s", prefix);
        for (char* cursor = shotName; *cursor != 0; ++cursor)
            if (*cursor == '.') *cursor = '-';
        Shot(shotName, windowRect);
    }
}

// Points at an array local to one turn of the loop in MeasureDialogs, so it is valid only while
// that turn's DialogBoxParamA runs.
static const char* modalPrefix = nullptr;

static INT_PTR CALLBACK ModalMeasureProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // WM_INITDIALOG comes before the dialog is shown, when there are no pixels to read and the
        // focus is not settled. The timer puts the measuring off until the modal loop is running.
        SetTimer(dialog, 77, 300, nullptr);
        return TRUE;
    }
    if (message == WM_TIMER && wParam == 77) {
        // A timer repeats until it is killed. Stopping it first keeps a second measurement from
        // starting if messages are handled during this one.
        KillTimer(dialog, 77);
        MeasureDialog(modalPrefix, dialog, true);
        // The 5 is what DialogBoxParamA returns, and MeasureDialogs records it.
        EndDialog(dialog, 5);
        return TRUE;
    }
    return FALSE;
}

void MeasureDialogs() {
    const int ids[] = {IDD_NAME, IDD_HISCORES, IDD_ABOUT};
    for (int id : ids) {
        char prefix[64];
        std::snprintf(prefix, sizeof prefix, "dialog.%s.modeless", DialogName(id));
        HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(id), mainWindow, TrivialDialogProc, 0);
        char key[96];
        std::snprintf(key, sizeof key, "%s.focus_id_right_after_create", prefix);
        // Read before any messages are pumped, so it shows the focus that creation itself left;
        // MeasureDialog records the focus again after the pumping.
        Fact(key, "%d", ChildId(GetFocus()));
        PumpFor(200);
        MeasureDialog(prefix, dialog, true);
        if (id == IDD_NAME) {
            // The OK button once the focus has gone to the edit box: no dots, the text where it was.
            SetFocus(GetDlgItem(dialog, IDC_NAME_EDIT));
            PumpFor(200);
            ButtonFacts("dialog.name.modeless.ok_button_unfocused", GetDlgItem(dialog, IDOK));
        }
        // Gone before the modal run starts, so the two dialogs of the same template are not open
        // together.
        DestroyWindow(dialog);
        PumpFor(100);

        char modal[64];
        std::snprintf(modal, sizeof modal, "dialog.%s.modal", DialogName(id));
        // Has to be set before DialogBoxParamA, whose timer message uses it before the call
        // returns.
        modalPrefix = modal;
        INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(id), mainWindow, ModalMeasureProc, 0);
        std::snprintf(key, sizeof key, "%s.DialogBoxParamA_return", modal);
        Fact(key, "%d", static_cast<int>(result));
        PumpFor(100);
    }
}
