// The layout probe's icons and cursors: what is shared, and how absent ones fail.
#include "layout_probe.h"
#include "resource.h"

// Loads icons and cursors through a table of small functions and reports whether each load
// succeeds, whether a repeat gives the same handle and what error it leaves. It then destroys the
// program's icon and goes on drawing with that same handle, to see what destroying does to a
// shared icon, so the order of these steps matters. Drawing is judged by counting changed pixels
// in a white square on the main window, which is repainted at the end.
void MeasureIcons() {
    struct Load {
        const char* key;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        HICON (*load)();
    };
    static const Load loads[] = {
        {"icon.LoadIconA.program_icon", [] { return LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP)); }},
        {"icon.LoadIconA.program_icon_by_name_#1", [] { return LoadIconA(instance, "#1"); }},
        {"icon.LoadIconA.absent_program_icon", [] { return LoadIconA(instance, MAKEINTRESOURCEA(99)); }},
        {"icon.LoadIconA.IDI_APPLICATION", [] { return LoadIconA(nullptr, IDI_APPLICATION); }},
        {"icon.LoadIconA.unknown_system_icon", [] { return LoadIconA(nullptr, MAKEINTRESOURCEA(12345)); }},
        {"icon.LoadCursorA.IDC_ARROW", [] { return static_cast<HICON>(LoadCursorA(nullptr, IDC_ARROW)); }},
        {"icon.LoadCursorA.unknown_system_cursor",
         [] { return static_cast<HICON>(LoadCursorA(nullptr, MAKEINTRESOURCEA(12345))); }},
        {"icon.LoadCursorA.program_cursor",
         [] { return static_cast<HICON>(LoadCursorA(instance, MAKEINTRESOURCEA(1))); }},
    };
    for (const Load& each : loads) {
        SetLastError(0);
        HICON first = each.load();
        // Saved before the second load, which could overwrite it. That second load happens only
        // after a success, so two null handles are never reported as the same icon.
        DWORD error = GetLastError();
        Fact(each.key, "loaded=%d same_again=%d lasterror=%lu", first != nullptr,
             first != nullptr && each.load() == first, AsUnsigned(error));
    }
    HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP));
    Fact("icon.LoadIconA.program_icon_is_not_IDI_APPLICATION", "%d", icon != LoadIconA(nullptr, IDI_APPLICATION));
    SetLastError(77);
    BOOL destroyed = DestroyIcon(icon);
    Fact("icon.DestroyIcon.shared", "return=%d lasterror=%lu same_loaded_again=%d", destroyed,
         AsUnsigned(GetLastError()), LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP)) == icon);
    // 77 is a marker: reading it back means the call left the last error alone.
    SetLastError(77);
    BOOL destroyedNull = DestroyIcon(nullptr);
    Fact("icon.DestroyIcon.null", "return=%d lasterror=%lu", destroyedNull, AsUnsigned(GetLastError()));

    HDC dc = GetDC(mainWindow);
    RECT square = {0, 0, 40, 40};
    FillRect(dc, &square, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    BOOL drawn = DrawIcon(dc, 4, 4, icon);
    // White pixels within the icon are not counted, so this tells whether something was drawn
    // rather than how large it is. A 32-pixel icon placed at 4 ends at 36, inside the square.
    int changed = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) changed += GetPixel(dc, x, y) != RGB(255, 255, 255);
    Fact("icon.DrawIcon.program_icon_after_DestroyIcon", "return=%d pixels_not_white=%d", drawn, changed);
    // Painted white again, or the first icon's pixels would be counted for the second.
    FillRect(dc, &square, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    drawn = DrawIcon(dc, 4, 4, LoadIconA(nullptr, IDI_APPLICATION));
    changed = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) changed += GetPixel(dc, x, y) != RGB(255, 255, 255);
    Fact("icon.DrawIcon.IDI_APPLICATION", "return=%d pixels_not_white=%d", drawn, changed);
    SetLastError(77);
    // A made-up handle in place of the icon; the next case makes up the context instead, so each
    // failure has its own fact.
    BOOL noIcon = DrawIcon(dc, 0, 0, reinterpret_cast<HICON>(static_cast<ULONG_PTR>(0x12345678)));
    Fact("icon.DrawIcon.no_icon", "return=%d lasterror=%lu", noIcon, AsUnsigned(GetLastError()));
    SetLastError(77);
    BOOL noContext = DrawIcon(reinterpret_cast<HDC>(static_cast<ULONG_PTR>(0x1234)), 0, 0, icon);
    Fact("icon.DrawIcon.no_context", "return=%d lasterror=%lu", noContext, AsUnsigned(GetLastError()));
    ReleaseDC(mainWindow, dc);
    InvalidateRect(mainWindow, nullptr, TRUE);
    UpdateWindow(mainWindow);
}
