// The layout probe's edit box, the Name dialog's: styles, where its text is drawn, capacity, selection, limit.
#include <cstdio>
#include <cstring>

#include "layout_probe.h"
#include "resource.h"

// Creates the Name dialog modelessly, so control stays here while messages go to its edit control
// and each answer is reported through Fact. The first readings describe the control as created;
// the later ones change its text, selection and limit, and nothing is restored between them
// because each section sets the text it needs. The limit is lowered only after the capacity and
// selection cases, since a small limit would go on restricting typed characters. The screenshots
// come last and show the selection with and without focus.
void MeasureEdit() {
    HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_NAME), mainWindow, TrivialDialogProc, 0);
    PumpFor(200);
    HWND edit = GetDlgItem(dialog, IDC_NAME_EDIT);
#ifdef _WIN32
    // Both widths come back in one value, the left margin in the low word and the right in the
    // high word.
    LRESULT margins = SendMessageA(edit, EM_GETMARGINS, 0, 0);
    WineOnly("edit.EM_GETMARGINS", "left=%d right=%d", LOWORD(margins), HIWORD(margins));
#endif
    Fact("edit.style", "0x%08lX", AsUnsigned(static_cast<DWORD>(GetWindowLongA(edit, GWL_STYLE))));
    Fact("edit.exstyle", "0x%08lX", AsUnsigned(static_cast<DWORD>(GetWindowLongA(edit, GWL_EXSTYLE))));
    RECT formatRect;
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&formatRect));
    RectFact("edit.EM_GETRECT", formatRect);
    RECT clientRect;
    GetClientRect(edit, &clientRect);
    RectFact("edit.client_rect", clientRect);
    Fact("edit.EM_GETLIMITTEXT", "%ld", static_cast<long>(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0)));

    // Where the ink of the first character lies in the client area.
    const char* inkSamples[] = {"W", "Anonymous", "i"};
    for (const char* sample : inkSamples) {
        SetWindowTextA(edit, sample);
        UpdateWindow(edit);
        PumpFor(150);
        HDC dc = GetDC(edit);
        // The bottom-right pixel stands for the background, so ink is whatever differs from it.
        // This needs a sample that leaves that corner empty.
        COLORREF background = GetPixel(dc, clientRect.right - 1, clientRect.bottom - 1);
        // -1 means no ink was found. Rows are scanned downwards, so the first hit fixes the top
        // and the last hit leaves the bottom. The bounds are inclusive: ink in columns 3 to 12
        // gives left=3 right=12.
        long inkLeft = -1, inkRight = -1, inkTop = -1, inkBottom = -1;
        for (long y = 0; y < clientRect.bottom; ++y) {
            for (long x = 0; x < clientRect.right; ++x) {
                if (GetPixel(dc, static_cast<int>(x), static_cast<int>(y)) != background) {
                    if (inkLeft < 0 || x < inkLeft) inkLeft = x;
                    if (x > inkRight) inkRight = x;
                    if (inkTop < 0) inkTop = y;
                    inkBottom = y;
                }
            }
        }
        ReleaseDC(edit, dc);
        char key[96];
        std::snprintf(key, sizeof key, "edit.ink.\"%s\"", sample);
        Fact(key, "left=%ld right=%ld top=%ld bottom=%ld background=%s", inkLeft, inkRight, inkTop, inkBottom,
             ColourName(background, {COLOR_WINDOW}).c_str());
    }

    const char characters[] = {'W', 'n', 'i'};
    for (char character : characters) {
        SetWindowTextA(edit, "");
        // The count starts at zero: if 20 characters are accepted, the next attempt is number 20
        // and is the one refused. -1 means all 400 were taken.
        int firstRefused = -1;
        for (int count = 0; count < 400; ++count) {
            LRESULT before = SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0);
            // Characters are typed because an edit control without automatic horizontal scrolling
            // refuses typed characters that no longer fit its width, so a wide W and a narrow i
            // can give different capacities.
            SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(character), 1);
            LRESULT after = SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0);
            if (after == before) {
                firstRefused = count;
                break;
            }
        }
        char key[64];
        std::snprintf(key, sizeof key, "edit.typed_capacity.'%c'", character);
        Fact(key, "%ld (first refused at attempt %d)", static_cast<long>(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0)),
             firstRefused);
    }
    char longText[121];
    std::memset(longText, 'W', 120);
    longText[120] = 0;
    LRESULT setResult = SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(longText));
    Fact("edit.WM_SETTEXT_120_W", "return=%ld length_after=%d", static_cast<long>(setResult),
         GetWindowTextLengthA(edit));

    SetWindowTextA(edit, "Anonymous");
    DWORD start = 0, end = 0;
    // 0 and -1 select the whole text. For nine letters the ends are 0 and 9, which pack into the
    // return value as 0x00090000, the start in the low word.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    LRESULT packed = SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    Fact("edit.EM_SETSEL_0_-1.EM_GETSEL", "start=%lu end=%lu return=0x%08lX", AsUnsigned(start), AsUnsigned(end),
         static_cast<unsigned long>(packed));
    // The ends are given in reverse to see in which order the control hands them back.
    SendMessageA(edit, EM_SETSEL, 5, 2);
    packed = SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    Fact("edit.EM_SETSEL_5_2.EM_GETSEL", "start=%lu end=%lu return=0x%08lX", AsUnsigned(start), AsUnsigned(end),
         static_cast<unsigned long>(packed));
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    packed = SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    Fact("edit.EM_SETSEL_-1_0.EM_GETSEL", "start=%lu end=%lu", AsUnsigned(start), AsUnsigned(end));

    // The limit a zero asks for, and what a smaller limit keeps of a longer text.
    SendMessageA(edit, EM_LIMITTEXT, 0, 0);
    Fact("edit.EM_LIMITTEXT_0.EM_GETLIMITTEXT", "%ld", static_cast<long>(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0)));
    // The limit binds typing but not text set by the program. A length of 9 therefore means the
    // long text was kept and the typed x refused.
    SendMessageA(edit, EM_LIMITTEXT, 4, 0);
    SetWindowTextA(edit, "Anonymous");
    SendMessageA(edit, WM_CHAR, 'x', 1);
    Fact("edit.EM_LIMITTEXT_4.set_then_typed", "length=%d", GetWindowTextLengthA(edit));

    SetForegroundWindow(dialog);
    SetFocus(edit);
    // Unless its style says otherwise, an edit control hides its selection when it loses the
    // focus, hence one shot before the focus moves to OK and one after.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    RECT dialogRect;
    GetWindowRect(dialog, &dialogRect);
    Shot("edit-selected", dialogRect);
    SetFocus(GetDlgItem(dialog, IDOK));
    Shot("edit-unfocused", dialogRect);
    DestroyWindow(dialog);
    PumpFor(100);
}
