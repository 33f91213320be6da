// The layout probe's text: the metrics and extents of the window's font and of the dialogs' "MS Sans Serif" 8.
#include <cstdio>
#include <cstring>

#include "layout_probe.h"
#include "resource.h"

// Prints the same kinds of facts for two fonts by running one routine twice over a single device
// context: first with the font the main window's DC arrives with, then with the font that a dialog
// made from IDD_NAME reports. Each run takes the metrics, then the extents of sample strings, then
// those of single control bytes, and its prefix keeps the two sets of keys apart. The routine
// measures whatever font is selected at the time, so the caller selects before the call and
// restores afterwards. The main window must already exist.
static void TextFacts(const char* prefix, HDC dc, const char* const* samples, int sampleCount) {
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    char key[128];
    std::snprintf(key, sizeof key, "%s.tm", prefix);
    Fact(key,
         "tmHeight=%ld tmAscent=%ld tmDescent=%ld tmInternalLeading=%ld tmExternalLeading=%ld "
         "tmAveCharWidth=%ld tmMaxCharWidth=%ld tmWeight=%ld tmPitchAndFamily=0x%02X tmCharSet=%d",
         AsLong(metrics.tmHeight), AsLong(metrics.tmAscent), AsLong(metrics.tmDescent),
         AsLong(metrics.tmInternalLeading), AsLong(metrics.tmExternalLeading), AsLong(metrics.tmAveCharWidth),
         AsLong(metrics.tmMaxCharWidth), AsLong(metrics.tmWeight), metrics.tmPitchAndFamily, metrics.tmCharSet);
#ifdef _WIN32
    char face[64] = "";
    GetTextFaceA(dc, sizeof face, face);
    std::snprintf(key, sizeof key, "%s.face", prefix);
    WineOnly(key, "\"%s\"", face);
#endif
    for (int index = 0; index < sampleCount; ++index) {
        SIZE extent;
        GetTextExtentPoint32A(dc, samples[index], static_cast<int>(std::strlen(samples[index])), &extent);
        std::snprintf(key, sizeof key, "%s.extent.\"%s\"", prefix, samples[index]);
        Fact(key, "%ld %ld", AsLong(extent.cx), AsLong(extent.cy));
    }
    // Bytes below the first character the face has are drawn as some character of it: as which, by its width.
    const char controls[] = {'\x01', '\x09', '\x0A', '\x1F'};
    for (char control : controls) {
        SIZE extent;
        GetTextExtentPoint32A(dc, &control, 1, &extent);
        // The four bytes are all below 0x80, so the cast cannot sign-extend a char: 0x1F gives the
        // key ending byte_0x1F.
        std::snprintf(key, sizeof key, "%s.extent.byte_0x%02X", prefix, static_cast<unsigned>(control));
        Fact(key, "%ld %ld", AsLong(extent.cx), AsLong(extent.cy));
    }
}

void MeasureText() {
    HDC dc = GetDC(mainWindow);
    static const char* const gameSamples[] = {"SCORE: 0", "LEVEL: 0", "* G A M E   O V E R *", "PAUSED..."};
    TextFacts("text.window_dc", dc, gameSamples, 4);
    HGDIOBJ selectedFont = GetCurrentObject(dc, OBJ_FONT);
    // Compares handles, not appearance: 1 means the DC holds that very stock object.
    Fact("text.window_dc_font_is_SYSTEM_FONT", "%d", selectedFont == GetStockObject(SYSTEM_FONT));
    Fact("text.window_dc_font_is_DEFAULT_GUI_FONT", "%d", selectedFont == GetStockObject(DEFAULT_GUI_FONT));
#ifdef _WIN32
    int logPixelsY = GetDeviceCaps(dc, LOGPIXELSY);
    WineOnly("text.LOGPIXELSY", "%d", logPixelsY);
    WineOnly("text.LOGPIXELSX", "%d", GetDeviceCaps(dc, LOGPIXELSX));
    // A negative height asks for character height without internal leading: at 96 pixels per inch,
    // 8 * 96 / 72 = 10.67, which MulDiv rounds to 11, giving -11.
    WineOnly("text.dialog_font.height", "%d", -MulDiv(8, logPixelsY, 72));
#endif

    // "MS Sans Serif" 8 as the dialogs' templates ask for it.
    HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_NAME), mainWindow, TrivialDialogProc, 0);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    HGDIOBJ previous = SelectObject(dc, font);
    static const char* const dialogSamples[] = {"OK",   "Anonymous", "W",  "WWWWWWWWWW",
                                                "name", "score",     "Ok", "I hope, I will be there sometimes."};
    TextFacts("text.ms_sans_serif_8", dc, dialogSamples, 8);
    // The font belongs to the dialog and goes with it, so it must leave the DC before
    // DestroyWindow.
    SelectObject(dc, previous);
    DestroyWindow(dialog);
    LONG baseUnits = GetDialogBaseUnits();
    Fact("text.GetDialogBaseUnits", "%d %d", LOWORD(baseUnits), HIWORD(baseUnits));
    ReleaseDC(mainWindow, dc);
    PumpFor(100);
}
