// GDI on a window's framebuffer: objects and their lifetimes, rectangles and pixels as Windows draws them.
#include <gtest/gtest.h>

#include <windows.h>

#include "gdi_internal.h"
#include "test_window.h"

namespace {

// The tests draw on a shown, captioned window through a device context and then read back pixels,
// handles or object counts to see what the calls did. SetUp creates the window before taking its
// context, and TearDown releases the context before destroying the window. A test may replace dc,
// but has to leave a context there for TearDown to release. Colours are COLORREF values with red
// in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
class GdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = MakeShownWindow("gdi", DefWindowProcA, "gdi", WS_CAPTION, 200, 340);
        dc = GetDC(window);
    }
    void TearDown() override {
        ReleaseDC(window, dc);
        DestroyWindow(window);
    }
    HWND window = nullptr;
    HDC dc = nullptr;
};

TEST_F(GdiTest, RectangleOutlinesWithThePenOnItsEdgeAndFillsWithTheBrushInside) {
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBRUSH red = CreateSolidBrush(0x0000FF);
    // The old brush is kept so that it can go back before the delete: a brush still selected is
    // refused, as a later test shows.
    HGDIOBJ previous = SelectObject(dc, red);
    EXPECT_TRUE(Rectangle(dc, 0, 0, 15, 15));
    SelectObject(dc, previous);
    DeleteObject(red);
    struct PixelCase {
        int x, y;
        COLORREF expected;
    };
    // Right and bottom are exclusive: from 0 to 15 the black outline lies on 0 and 14, the red
    // fill covers 1 to 13, and column or row 15 keeps the white.
    const PixelCase cases[] = {{0, 0, 0x000000}, {14, 0, 0x000000},  {0, 14, 0x000000}, {14, 14, 0x000000},
                               {1, 1, 0x0000FF}, {13, 13, 0x0000FF}, {15, 7, 0xFFFFFF}, {7, 15, 0xFFFFFF}};
    for (const PixelCase& c : cases)
        EXPECT_EQ(c.expected, GetPixel(dc, c.x, c.y)) << "at (" << c.x << ", " << c.y << ")";
}

TEST_F(GdiTest, FrameRectDrawsOnePixelOnTheInnerEdgeOnly) {
    RECT well = {0, 0, 150, 300};
    FillRect(dc, &well, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    FrameRect(dc, &well, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    // The last pixel inside a 150 x 300 rectangle is (149, 299), so the far edges are drawn within
    // it.
    EXPECT_EQ(0x808080u, GetPixel(dc, 149, 299));
    EXPECT_EQ(0x808080u, GetPixel(dc, 0, 150));
    EXPECT_EQ(0x000000u, GetPixel(dc, 1, 1));
}

TEST_F(GdiTest, PixelsOutsideTheClientAreaCannotBeRead) {
    RECT client;
    GetClientRect(window, &client);
    // client.right and client.bottom lie one past the last readable column and row.
    const POINT outside[] = {{-1, -1}, {client.right, 0}, {0, client.bottom}, {500, 500}};
    for (POINT point : outside) EXPECT_EQ(CLR_INVALID, GetPixel(dc, point.x, point.y)) << point.x << ", " << point.y;
}

TEST_F(GdiTest, DefaultObjectsAndColoursOfANewContext) {
    EXPECT_EQ(GetStockObject(BLACK_PEN), GetCurrentObject(dc, OBJ_PEN));
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), GetCurrentObject(dc, OBJ_BRUSH));
    EXPECT_EQ(GetStockObject(SYSTEM_FONT), GetCurrentObject(dc, OBJ_FONT));
    EXPECT_NE(GetStockObject(SYSTEM_FONT), GetStockObject(DEFAULT_GUI_FONT));
    // Each setter returns the value it replaces, which here is the default of the new context.
    EXPECT_EQ(0xFFFFFFu, SetBkColor(dc, 0));
    EXPECT_EQ(0x000000u, SetTextColor(dc, 0xFF));
    EXPECT_EQ(OPAQUE, SetBkMode(dc, TRANSPARENT));
}

TEST_F(GdiTest, ASelectedObjectIsNotDeletedAndStockObjectsLiveOn) {
    HBRUSH brush = CreateSolidBrush(0x00FF00);
    HGDIOBJ previous = SelectObject(dc, brush);
    // The 9x family refuses; Wine, like NT, says yes and deletes the brush once it is deselected.
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(brush));
    SelectObject(dc, previous);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(0u, GetObjectType(brush));
    // Deleting a stock object reports success yet leaves it usable, as the next check shows.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(GetStockObject(BLACK_BRUSH)));
    EXPECT_FALSE(DeleteObject(nullptr));
}

TEST_F(GdiTest, AThousandPaintsReleaseEveryBrushAndContext) {
    // Only the difference counts, since the fixture's own context is live throughout.
    const int before = LiveGdiObjectCount();
    for (int paint = 0; paint < 1000; ++paint) {
        InvalidateRect(window, nullptr, FALSE);
        PAINTSTRUCT paintStruct;
        BeginPaint(window, &paintStruct);
        HDC windowDc = GetDC(window);
        LOGBRUSH description = {BS_SOLID, static_cast<COLORREF>(paint), 0};
        HBRUSH brush = CreateBrushIndirect(&description);
        HGDIOBJ previous = SelectObject(windowDc, brush);
        Rectangle(windowDc, 0, 0, 15, 15);
        SelectObject(windowDc, previous);
        DeleteObject(brush);
        ReleaseDC(window, windowDc);
        EndPaint(window, &paintStruct);
    }
    EXPECT_EQ(before, LiveGdiObjectCount());
}

TEST_F(GdiTest, DrawingStaysInTheFramebufferUntilDrawnOver) {
    RECT box = {10, 10, 20, 20};
    HBRUSH blue = CreateSolidBrush(0xFF0000);
    FillRect(dc, &box, blue);
    DeleteObject(blue);
    ReleaseDC(window, dc);
    // Stored in dc again so that TearDown releases this context and not the one already given
    // back.
    dc = GetDC(window);  // another context sees the same pixels, as on a screen
    EXPECT_EQ(0xFF0000u, GetPixel(dc, 15, 15));
}

}  // namespace
