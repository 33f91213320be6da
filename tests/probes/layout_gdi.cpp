// The layout probe's GDI: a DC's defaults, deleting what is selected, where Rectangle, FrameRect and TextOutA draw.
#include <cstdio>
#include <cstring>
#include <string>

#include "layout_probe.h"

// Drawing facts of one device context, width x height pixels, printed through the given sink.
using Sink = void (*)(const char* key, const char* format, ...);

// Runs the same cases on any device context and puts the prefix before each key, so that a window
// and a bitmap can be compared fact by fact. The context must arrive with its default objects
// selected, because the first facts read them before anything is changed. Pens, brushes and
// colours are put back, but the pixels are left painted over.
static void DrawingFacts(Sink sink, const char* prefix, HDC dc, int width, int height) {
    char key[128];
    // Each key is built in the one shared buffer, so a returned pointer holds its text only until
    // the next call. Use one Key per sink call.
    auto Key = [&key, prefix](const char* name) {
        std::snprintf(key, sizeof key, "%s.%s", prefix, name);
        return key;
    };
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    sink(Key("default.pen_type"), "%lu", AsUnsigned(GetObjectType(GetCurrentObject(dc, OBJ_PEN))));
    sink(Key("default.brush_type"), "%lu", AsUnsigned(GetObjectType(GetCurrentObject(dc, OBJ_BRUSH))));
    sink(Key("default.font_type"), "%lu", AsUnsigned(GetObjectType(GetCurrentObject(dc, OBJ_FONT))));
    // Handles are compared, not looks: the answer is 1 only when the default object is the stock
    // object itself.
    sink(Key("default.pen_is_BLACK_PEN"), "%d", GetCurrentObject(dc, OBJ_PEN) == GetStockObject(BLACK_PEN));
    sink(Key("default.brush_is_WHITE_BRUSH"), "%d", GetCurrentObject(dc, OBJ_BRUSH) == GetStockObject(WHITE_BRUSH));
    sink(Key("default.font_is_SYSTEM_FONT"), "%d", GetCurrentObject(dc, OBJ_FONT) == GetStockObject(SYSTEM_FONT));
    sink(Key("default.font_is_DEFAULT_GUI_FONT"), "%d",
         GetCurrentObject(dc, OBJ_FONT) == GetStockObject(DEFAULT_GUI_FONT));
    sink(Key("GetObjectType"), "%lu", AsUnsigned(GetObjectType(dc)));

    // Deleting a brush while it is selected, then drawing with it.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ previousBrush = SelectObject(dc, red);
    // Cleared first so that an error left by some earlier call cannot appear in the fact.
    SetLastError(0);
    BOOL deleted = DeleteObject(red);
    sink(Key("DeleteObject.selected_brush"), "return=%d lasterror=%lu type_after=%lu still_selected=%d", deleted,
         AsUnsigned(GetLastError()), AsUnsigned(GetObjectType(red)), GetCurrentObject(dc, OBJ_BRUSH) == red);
    // With the null pen no outline is drawn, so the rectangle shows what the selected brush alone
    // paints.
    HGDIOBJ previousPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 0, 0, 6, 6);
    SelectObject(dc, previousPen);
    // A COLORREF keeps red in its low byte, so a fill that is still red prints as 0x0000FF.
    sink(Key("DeleteObject.selected_brush.fill_pixel"), "0x%06lX", AsUnsigned(GetPixel(dc, 2, 2)));
    // Putting the old brush back releases the red one. Asking for its type again shows whether
    // letting go of it changed anything, and the DeleteObject that follows frees it where the
    // first call refused to.
    SelectObject(dc, previousBrush);
    sink(Key("DeleteObject.selected_brush.type_after_deselect"), "%lu", AsUnsigned(GetObjectType(red)));
    DeleteObject(red);
    SetLastError(0);
    // Stock objects belong to the system and need no deleting. The type is read afterwards to see
    // whether the brush outlived the call.
    BOOL stockDeleted = DeleteObject(GetStockObject(BLACK_BRUSH));
    sink(Key("DeleteObject.stock_brush"), "return=%d lasterror=%lu type_after=%lu", stockDeleted,
         AsUnsigned(GetLastError()), AsUnsigned(GetObjectType(GetStockObject(BLACK_BRUSH))));
    sink(Key("DeleteObject.null"), "%d", DeleteObject(nullptr));

    // Rectangle with a solid brush and the default pen.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    previousBrush = SelectObject(dc, green);
    sink(Key("Rectangle_0_0_15_15.return"), "%d", Rectangle(dc, 0, 0, 15, 15));
    // Here the brush is deselected before it is deleted, the usual order, so this case does not
    // depend on the outcome of the one above.
    SelectObject(dc, previousBrush);
    DeleteObject(green);
    // The grid is two pixels larger each way than the rectangle, so an outline that spilled over
    // would show in row or column 15 or 16. Rectangle leaves out its right and bottom edges, which
    // puts the outline of 0 to 15 on 0 and 14.
    for (int y = 0; y < 17; ++y) {
        std::string row;
        // Only pure black prints as #; the green fill and the white around it both print as a dot.
        for (int x = 0; x < 17; ++x) row += GetPixel(dc, x, y) == RGB(0, 0, 0) ? '#' : '.';
        char rowName[64];
        std::snprintf(rowName, sizeof rowName, "Rectangle_0_0_15_15.black.row%02d", y);
        sink(Key(rowName), "%s", row.c_str());
    }
    // The three pixels are one in the fill, the bottom-right corner of the outline, and the first
    // pixel diagonally outside it.
    sink(Key("Rectangle_0_0_15_15.pixel_7_7"), "0x%06lX", AsUnsigned(GetPixel(dc, 7, 7)));
    sink(Key("Rectangle_0_0_15_15.pixel_14_14"), "0x%06lX", AsUnsigned(GetPixel(dc, 14, 14)));
    sink(Key("Rectangle_0_0_15_15.pixel_15_15"), "0x%06lX", AsUnsigned(GetPixel(dc, 15, 15)));

    // FrameRect over the game-sized rectangle.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT frame = {0, 0, 150, 300};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    sink(Key("FrameRect_0_0_150_300.return"), "%d", FrameRect(dc, &frame, blue));
    // FrameRect takes the brush as an argument and it was never selected, so it can be deleted
    // straight away.
    DeleteObject(blue);
    auto isBlue = [dc](int x, int y) { return GetPixel(dc, x, y) == RGB(0, 0, 255) ? 1 : 0; };
    // The points come in pairs on either side of the edges. Column 149 and row 299 are the last
    // ones inside, 150 and 300 the first outside, while (1,1) and (148,298) lie just within a
    // border one pixel thick.
    sink(Key("FrameRect_0_0_150_300.pixels"),
         "(0,0)=%d (149,0)=%d (150,0)=%d (0,299)=%d (0,300)=%d (149,299)=%d (1,1)=%d (148,298)=%d (75,0)=%d "
         "(75,299)=%d (75,1)=%d (149,150)=%d (148,150)=%d",
         isBlue(0, 0), isBlue(149, 0), isBlue(150, 0), isBlue(0, 299), isBlue(0, 300), isBlue(149, 299), isBlue(1, 1),
         isBlue(148, 298), isBlue(75, 0), isBlue(75, 299), isBlue(75, 1), isBlue(149, 150), isBlue(148, 150));

    // TextOutA with an opaque background: the box it fills.
    COLORREF oldBk = SetBkColor(dc, RGB(0, 0, 255));
    COLORREF oldText = SetTextColor(dc, RGB(255, 255, 0));
    sink(Key("SetBkColor.return_first"), "0x%06lX", AsUnsigned(oldBk));
    sink(Key("SetTextColor.return_first"), "0x%06lX", AsUnsigned(oldText));
    // The call returns the colour it replaces, so setting the same blue again shows whether the
    // first call took effect.
    sink(Key("SetBkColor.return_second"), "0x%06lX", AsUnsigned(SetBkColor(dc, RGB(0, 0, 255))));
    const char* texts[] = {"SCORE: 0", "* G A M E   O V E R *", "PAUSED..."};
    for (const char* text : texts) {
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        TextOutA(dc, 10, 20, text, static_cast<int>(std::strlen(text)));
        SIZE extent;
        GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &extent);
        // Everything not white counts, the blue box as well as the yellow letters. Only the top 60
        // rows are searched, which has to cover text drawn at row 20.
        const InkExtent box = InkBox({0, 0, width, 60}, {0, 0},
                                     [dc](LONG x, LONG y) { return GetPixel(dc, x, y) != RGB(255, 255, 255); });
        char name[96];
        std::snprintf(name, sizeof name, "TextOutA_at_10_20.\"%s\"", text);
        sink(Key(name), "filled_box=%ld,%ld,%ld,%ld (exclusive) extent=%ld,%ld", box.left, box.top, box.right,
             box.bottom, AsLong(extent.cx), AsLong(extent.cy));
    }
    SetBkColor(dc, oldBk);
    SetTextColor(dc, oldText);
}

// Measures the main window's own context first and, in a Windows build, a bitmap of 200 by 320 in
// memory. The tests draw over the client area, so the window is repainted at the end.
void MeasureGdi() {
    HDC screen = GetDC(mainWindow);
    RECT clientRect;
    GetClientRect(mainWindow, &clientRect);
    DrawingFacts(Fact, "gdi.window_dc", screen, static_cast<int>(clientRect.right),
                 static_cast<int>(clientRect.bottom));
    Fact("gdi.OBJ_constants", "pen=%d brush=%d font=%d dc=%d", OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_DC);
    Fact("gdi.GetStockObject.SYSTEM_FONT_eq_DEFAULT_GUI_FONT", "%d",
         GetStockObject(SYSTEM_FONT) == GetStockObject(DEFAULT_GUI_FONT));
    // GetPixel answers 0xFFFFFFFF for a point outside the clipping region, hence eight digits.
    // Client columns run from 0 to the width less one, so client_w is the first column outside.
    Fact("gdi.window_dc.GetPixel_outside_client",
         "(-1,-1)=0x%08lX (client_w,0)=0x%08lX (0,client_h)=0x%08lX (500,500)=0x%08lX (0,-20)=0x%08lX",
         AsUnsigned(GetPixel(screen, -1, -1)), AsUnsigned(GetPixel(screen, clientRect.right, 0)),
         AsUnsigned(GetPixel(screen, 0, clientRect.bottom)), AsUnsigned(GetPixel(screen, 500, 500)),
         AsUnsigned(GetPixel(screen, 0, -20)));
#ifdef _WIN32
    HDC memory = CreateCompatibleDC(screen);
    // The bitmap is made to match the screen context because a fresh memory context holds a
    // monochrome one. Its 320 rows leave room to read row 300, just below the frame.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 320);
    HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
    DrawingFacts(WineOnly, "gdi.memory_dc", memory, 200, 320);
    WineOnly("gdi.memory_dc.GetBkMode.default", "%d", GetBkMode(memory));
    WineOnly("gdi.memory_dc.GetTextAlign.default", "%u", GetTextAlign(memory));
    WineOnly("gdi.OBJ_constants.memory", "memdc=%d bitmap=%d", OBJ_MEMDC, OBJ_BITMAP);
    WineOnly("gdi.memory_dc.GetPixel_outside_bitmap", "(-1,-1)=0x%08lX (200,0)=0x%08lX", GetPixel(memory, -1, -1),
             GetPixel(memory, 200, 0));
    // The bitmap must be out of the context before it can be deleted.
    SelectObject(memory, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
#endif
    ReleaseDC(mainWindow, screen);
    InvalidateRect(mainWindow, nullptr, TRUE);
    UpdateWindow(mainWindow);
}
