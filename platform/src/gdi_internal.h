// What GDI's parts share inside the layer: pixel blocks, device contexts and drawing objects.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// The pixels of one top-level window as the screen shows them: 0x00RRGGBB, row by row.
struct Framebuffer {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    bool changed = false;  // drawn on since it was last shown
};

enum GdiObjectKind { GDI_BRUSH = OBJ_BRUSH, GDI_PEN = OBJ_PEN, GDI_FONT = OBJ_FONT };

struct GdiObject {
    GdiObjectKind kind;
    bool stock;         // never deleted
    bool hollow;        // a null brush or pen draws nothing
    COLORREF colour;    // brushes and pens
    int font;           // fonts: the face's index in the text module
    int selectedCount;  // device contexts that hold it now
};

// A device context draws into a framebuffer through an origin and a clip rectangle, both in framebuffer pixels.
struct DeviceContext {
    HWND window;
    Framebuffer* target;
    POINT origin;  // where the window's client (0, 0) lies in the framebuffer
    RECT clip;     // framebuffer pixels that may be drawn; empty when the window is hidden
    HGDIOBJ brush;
    HGDIOBJ pen;
    HGDIOBJ font;
    COLORREF textColour;
    COLORREF backgroundColour;
    int backgroundMode;
    POINT penPosition;
};

// 0x00BBGGRR to the framebuffer's 0x00RRGGBB, and back.
inline std::uint32_t PixelFromColour(COLORREF colour) {
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}
inline COLORREF ColourFromPixel(std::uint32_t pixel) {
    return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
}

// The object behind a GDI handle, or null for a handle that is not (or no longer) one.
GdiObject* GdiObjectFromHandle(HGDIOBJ handle);
// The context behind an HDC, or null.
DeviceContext* DeviceContextFromHandle(HDC dc);
// Opens a context on a framebuffer with default objects selected; clip is in framebuffer pixels.
HDC OpenDeviceContext(HWND window, Framebuffer* target, POINT origin, const RECT& clip);
// Closes a context made by OpenDeviceContext, releasing what it holds selected.
void CloseDeviceContext(HDC dc);
// Makes a solid brush of a colour (a stock brush, never deleted, when stock is true).
HBRUSH MakeBrushObject(COLORREF colour, bool stock);
// Makes a font object for a text-module face (a stock font when stock is true).
HFONT MakeFontObject(int face, bool stock);
// How many brushes, pens, fonts and device contexts exist besides the stock objects: tests watch it for leaks.
int LiveGdiObjectCount();

// Fills a rectangle given in the context's logical (client) coordinates, clipped, with a colour.
void FillLogicalRect(DeviceContext* dc, const RECT& rect, COLORREF colour);
// Fills one ring of a 3-D edge: its top and left lines in one colour, its bottom and right lines in another.
void FillEdgeRing(HDC dc, const RECT& ring, COLORREF topLeft, COLORREF bottomRight);
// The same on a context already looked up.
void FillEdgeRingIn(DeviceContext* dc, const RECT& ring, COLORREF topLeft, COLORREF bottomRight);
// Sets one pixel given in logical coordinates when it lies inside the clip.
void PutLogicalPixel(DeviceContext* dc, int x, int y, COLORREF colour);
