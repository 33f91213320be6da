// GDI: brushes, pens and fonts, device contexts, and drawing rectangles, lines and pixels into framebuffers.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "gdi_internal.h"
#include "sysparams_internal.h"
#include "text_internal.h"
#include "unsupported_internal.h"

namespace {

// Records behind handles, kept in slots that are used again: a paint makes and deletes a brush for every cell,
// so a handle must be found without a search and a freed record must not cost an allocation. A handle holds its
// slot and the slot's use count, so one deleted a while ago names nothing rather than its slot's new record.
template <typename Record>
class HandleTable {
public:
    // Room for every slot a handle can name, so records never move; only the pages used are ever touched.
    explicit HandleTable(std::uintptr_t kind) : kind_(kind) { slots_.reserve(kSlotMask + 1); }

    // 0 when every slot is taken, as the platform refuses more objects than its table holds.
    std::uintptr_t Add(const Record& record) {
        std::uint32_t slot;
        if (freeSlots_.empty() && slots_.size() > kSlotMask) return 0;
        if (!freeSlots_.empty()) {
            slot = freeSlots_.back();
            freeSlots_.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        }
        Slot& entry = slots_[slot];
        entry.record = record;
        entry.alive = true;
        return kind_ | (std::uintptr_t{entry.uses & kUseMask} << kUseShift) | (std::uintptr_t{slot} << kSlotShift);
    }

    Record* Find(std::uintptr_t handle) {
        if ((handle & ~kValueMask) != kind_ || (handle & kLowBits) != 0) return nullptr;
        const std::uintptr_t slot = (handle >> kSlotShift) & kSlotMask;
        if (slot >= slots_.size()) return nullptr;
        Slot& entry = slots_[slot];
        if (!entry.alive || (entry.uses & kUseMask) != ((handle >> kUseShift) & kUseMask)) return nullptr;
        return &entry.record;
    }

    void Remove(std::uintptr_t handle) {
        if (!Find(handle)) return;
        const auto slot = static_cast<std::uint32_t>((handle >> kSlotShift) & kSlotMask);
        slots_[slot].alive = false;
        ++slots_[slot].uses;
        freeSlots_.push_back(slot);
    }

private:
    struct Slot {
        Record record;
        bool alive;
        std::uint32_t uses;
    };
    // Handle bits: the table's kind above bit 28, the slot's use count in bits 18 to 27, the slot in bits 4 to 17.
    static constexpr int kSlotShift = 4;
    static constexpr std::uintptr_t kSlotMask = 0x3FFF;
    static constexpr int kUseShift = 18;
    static constexpr std::uint32_t kUseMask = 0x3FF;
    static constexpr std::uintptr_t kValueMask = 0x0FFFFFFF;
    static constexpr std::uintptr_t kLowBits = 0xF;

    std::uintptr_t kind_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
};

HandleTable<GdiObject> objects(0x20000000);
HandleTable<DeviceContext> contexts(0x40000000);
int liveCount;  // objects and contexts, stock objects aside

HGDIOBJ AddObject(const GdiObject& object) {
    const std::uintptr_t handle = objects.Add(object);
    if (handle && !object.stock) ++liveCount;
    return reinterpret_cast<HGDIOBJ>(handle);
}

HGDIOBJ StockObject(int index) {
    static HGDIOBJ stock[DEFAULT_GUI_FONT + 1];
    if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
    if (stock[index]) return stock[index];
    switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH: {
        constexpr COLORREF kGreys[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        stock[index] = AddObject({GDI_BRUSH, true, false, kGreys[index], 0, 0});
        break;
    }
    case NULL_BRUSH:
        stock[index] = AddObject({GDI_BRUSH, true, true, 0, 0, 0});
        break;
    case WHITE_PEN:
    case BLACK_PEN:
        stock[index] = AddObject({GDI_PEN, true, false, index == WHITE_PEN ? 0xFFFFFFu : 0u, 0, 0});
        break;
    case NULL_PEN:
        stock[index] = AddObject({GDI_PEN, true, true, 0, 0, 0});
        break;
    case SYSTEM_FONT:
        stock[index] = AddObject({GDI_FONT, true, false, 0, FACE_SYSTEM, 0});
        break;
    case DEFAULT_GUI_FONT:
        stock[index] = AddObject({GDI_FONT, true, false, 0, FACE_MS_SANS_SERIF, 0});
        break;
    default:  // the fixed, OEM and device fonts and the palette are not made here
        Unsupported("GetStockObject index", index);
        return nullptr;
    }
    return stock[index];
}

// Small values stand for system colours (COLOR_x + 1), as the class background of a window may.
bool IsSystemColourBrush(HGDIOBJ brush) {
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(brush);
    return value >= 1 && value <= kSystemColourCount;
}

bool BrushColour(HGDIOBJ brush, COLORREF* colour) {
    if (IsSystemColourBrush(brush)) {
        *colour = GetSysColor(static_cast<int>(reinterpret_cast<std::uintptr_t>(brush)) - 1);
        return true;
    }
    const GdiObject* object = GdiObjectFromHandle(brush);
    if (!object || object->kind != GDI_BRUSH || object->hollow) return false;
    *colour = object->colour;
    return true;
}

void SetFramebufferPixel(DeviceContext* dc, int x, int y, std::uint32_t pixel) {
    dc->target->pixels[static_cast<std::size_t>(y * dc->target->width + x)] = pixel;
}

// SetTextColor and SetBkColor: one of a context's colours replaced, the one before returned.
COLORREF ReplaceContextColour(HDC handle, COLORREF DeviceContext::*which, COLORREF colour) {
    DeviceContext* dc = DeviceContextFromHandle(handle);
    if (!dc) return CLR_INVALID;
    const COLORREF previous = dc->*which;
    dc->*which = colour & 0xFFFFFF;
    return previous;
}

// Puts the object (whose record is given, when the caller has it) in the context's slot, counting who holds what.
void Select(HGDIOBJ* slot, HGDIOBJ object, GdiObject* record = nullptr) {
    if (GdiObject* old = GdiObjectFromHandle(*slot)) --old->selectedCount;
    *slot = object;
    if (GdiObject* now = record ? record : GdiObjectFromHandle(object)) ++now->selectedCount;
}

}  // namespace

GdiObject* GdiObjectFromHandle(HGDIOBJ handle) { return objects.Find(reinterpret_cast<std::uintptr_t>(handle)); }

DeviceContext* DeviceContextFromHandle(HDC dc) { return contexts.Find(reinterpret_cast<std::uintptr_t>(dc)); }

HDC OpenDeviceContext(HWND window, Framebuffer* target, POINT origin, const RECT& clip) {
    const std::uintptr_t handle =
        contexts.Add({window, target, origin, clip, nullptr, nullptr, nullptr, 0x000000, 0xFFFFFF, OPAQUE, {0, 0}});
    if (!handle) return nullptr;
    DeviceContext& dc = *contexts.Find(handle);
    RECT whole = {0, 0, target->width, target->height};
    IntersectRect(&dc.clip, &dc.clip, &whole);
    Select(&dc.brush, StockObject(WHITE_BRUSH));
    Select(&dc.pen, StockObject(BLACK_PEN));
    Select(&dc.font, StockObject(SYSTEM_FONT));
    ++liveCount;
    return reinterpret_cast<HDC>(handle);
}

void CloseDeviceContext(HDC handle) {
    DeviceContext* dc = DeviceContextFromHandle(handle);
    if (!dc) return;
    Select(&dc->brush, nullptr);
    Select(&dc->pen, nullptr);
    Select(&dc->font, nullptr);
    contexts.Remove(reinterpret_cast<std::uintptr_t>(handle));
    --liveCount;
}

HBRUSH MakeBrushObject(COLORREF colour, bool stock) {
    return static_cast<HBRUSH>(AddObject({GDI_BRUSH, stock, false, colour, 0, 0}));
}

HFONT MakeFontObject(int face, bool stock) {
    if (stock && face == FACE_SYSTEM) return static_cast<HFONT>(StockObject(SYSTEM_FONT));
    if (stock && face == FACE_MS_SANS_SERIF) return static_cast<HFONT>(StockObject(DEFAULT_GUI_FONT));
    return static_cast<HFONT>(AddObject({GDI_FONT, stock, false, 0, face, 0}));
}

int LiveGdiObjectCount() { return liveCount; }

void FillLogicalRect(DeviceContext* dc, const RECT& rect, COLORREF colour) {
    // Clipped here rather than through the rectangle calls, and filled a row at a time: a paint makes a thousand
    // fills, and their overheads were most of its cost.
    const int left = std::max(rect.left + dc->origin.x, dc->clip.left);
    const int top = std::max(rect.top + dc->origin.y, dc->clip.top);
    const int right = std::min(rect.right + dc->origin.x, dc->clip.right);
    const int bottom = std::min(rect.bottom + dc->origin.y, dc->clip.bottom);
    if (left >= right || top >= bottom) return;
    Framebuffer& target = *dc->target;
    const std::uint32_t pixel = PixelFromColour(colour);
    const std::size_t width = static_cast<std::size_t>(right - left);
    const std::ptrdiff_t stride = target.width;  // a local: the pixel stores could otherwise change it, to the compiler
    std::uint32_t* row = target.pixels.data() + static_cast<std::ptrdiff_t>(top) * stride + left;
    std::uint32_t* const end = row + static_cast<std::ptrdiff_t>(bottom - top) * stride;
    if (width == 1) {  // the sides of outlines
        for (; row != end; row += stride) *row = pixel;
    } else if (pixel == 0 && width >= 32) {  // long runs of black, the game's background: the C library clears
                                             // them faster than a loop fills, and short ones slower
        for (; row != end; row += stride) std::memset(row, 0, width * sizeof *row);
    } else {
        for (; row != end; row += stride) std::fill_n(row, width, pixel);
    }
    target.changed = true;
}

// A rectangle with a one-pixel outline, drawn in one pass down its rows: the game draws two hundred of them a paint,
// and as an inside and four edges each they cost five clipped fills and columns written one pixel a row.
static void FillOutlinedRect(DeviceContext* dc, const RECT& rect, COLORREF outline, const COLORREF* inside) {
    const int outerLeft = rect.left + dc->origin.x, outerRight = rect.right + dc->origin.x;
    const int outerTop = rect.top + dc->origin.y, outerBottom = rect.bottom + dc->origin.y;
    const int left = std::max(outerLeft, dc->clip.left), right = std::min(outerRight, dc->clip.right);
    const int top = std::max(outerTop, dc->clip.top), bottom = std::min(outerBottom, dc->clip.bottom);
    if (left >= right || top >= bottom) return;
    Framebuffer& target = *dc->target;
    const std::ptrdiff_t stride = target.width;
    const std::uint32_t edge = PixelFromColour(outline);
    const std::uint32_t fill = inside ? PixelFromColour(*inside) : 0;
    const int innerLeft = std::max(outerLeft + 1, left), innerRight = std::min(outerRight - 1, right);
    const bool leftEdgeShown = outerLeft == left, rightEdgeShown = outerRight == right;
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* row = target.pixels.data() + y * stride;
        if (y == outerTop || y == outerBottom - 1) {
            std::fill(row + left, row + right, edge);
            continue;
        }
        if (inside && innerLeft < innerRight) std::fill(row + innerLeft, row + innerRight, fill);
        if (leftEdgeShown) row[outerLeft] = edge;
        if (rightEdgeShown) row[outerRight - 1] = edge;
    }
    target.changed = true;
}

void FillEdgeRing(HDC handle, const RECT& ring, COLORREF topLeft, COLORREF bottomRight) {
    if (DeviceContext* dc = DeviceContextFromHandle(handle)) FillEdgeRingIn(dc, ring, topLeft, bottomRight);
}

void FillEdgeRingIn(DeviceContext* dc, const RECT& ring, COLORREF topLeft, COLORREF bottomRight) {
    if (ring.right <= ring.left || ring.bottom <= ring.top) return;
    // The top and left lines stop one short of the far corners, which belong to the bottom and right lines.
    FillLogicalRect(dc, {ring.left, ring.top, ring.right - 1, ring.top + 1}, topLeft);
    FillLogicalRect(dc, {ring.left, ring.top, ring.left + 1, ring.bottom - 1}, topLeft);
    FillLogicalRect(dc, {ring.left, ring.bottom - 1, ring.right, ring.bottom}, bottomRight);
    FillLogicalRect(dc, {ring.right - 1, ring.top, ring.right, ring.bottom}, bottomRight);
}

void PutLogicalPixel(DeviceContext* dc, int x, int y, COLORREF colour) {
    const POINT at = {x + dc->origin.x, y + dc->origin.y};
    if (!PtInRect(&dc->clip, at)) return;
    SetFramebufferPixel(dc, at.x, at.y, PixelFromColour(colour));
    dc->target->changed = true;
}

HGDIOBJ GetStockObject(int object) { return StockObject(object); }

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return nullptr;
    if (brush->lbStyle == BS_NULL) return static_cast<HBRUSH>(StockObject(NULL_BRUSH));
    // Hatched and pattern brushes are not drawn by anything here; they paint as solid brushes of their colour.
    return MakeBrushObject(brush->lbColor & 0xFFFFFF, false);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    LOGBRUSH brush = {BS_SOLID, colour, 0};
    return CreateBrushIndirect(&brush);
}

HPEN CreatePen(int style, int, COLORREF colour) {
    // Every pen is one pixel wide; nothing in the program asks for more.
    return static_cast<HPEN>(AddObject({GDI_PEN, false, style == PS_NULL, colour & 0xFFFFFF, 0, 0}));
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
    DeviceContext* dc = DeviceContextFromHandle(handle);
    GdiObject* record = GdiObjectFromHandle(object);
    if (!dc || !record) return nullptr;
    HGDIOBJ* slot = record->kind == GDI_BRUSH ? &dc->brush : record->kind == GDI_PEN ? &dc->pen : &dc->font;
    HGDIOBJ previous = *slot;
    Select(slot, object, record);
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    GdiObject* record = GdiObjectFromHandle(object);
    if (!record) return FALSE;
    if (record->stock) return TRUE;  // stock objects live for ever; deleting one is allowed and does nothing
    // [departure delete-selected-object] As the 9x family, an object still selected is not deleted; Wine, as NT,
    // says yes and deletes it once it is deselected.
    if (record->selectedCount > 0) return FALSE;
    objects.Remove(reinterpret_cast<std::uintptr_t>(object));
    --liveCount;
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
    if (DeviceContextFromHandle(static_cast<HDC>(object))) return OBJ_DC;
    GdiObject* record = GdiObjectFromHandle(object);
    return record ? static_cast<DWORD>(record->kind) : 0;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
    DeviceContext* dc = DeviceContextFromHandle(handle);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_BRUSH:
        return dc->brush;
    case OBJ_PEN:
        return dc->pen;
    case OBJ_FONT:
        return dc->font;
    default:
        Unsupported("GetCurrentObject type", type);
        return nullptr;
    }
}

int FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = DeviceContextFromHandle(handle);
    COLORREF colour;
    if (!dc || !rect || !BrushColour(brush, &colour)) return 0;
    FillLogicalRect(dc, *rect, colour);
    return 1;
}

int FrameRect(HDC handle, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = DeviceContextFromHandle(handle);
    COLORREF colour;
    if (!dc || !rect || !BrushColour(brush, &colour)) return 0;
    FillEdgeRingIn(dc, *rect, colour, colour);
    return 1;
}

BOOL Rectangle(HDC handle, int left, int top, int right, int bottom) {
    DeviceContext* dc = DeviceContextFromHandle(handle);
    if (!dc) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    const GdiObject* pen = GdiObjectFromHandle(dc->pen);
    COLORREF inside;
    const bool filled = BrushColour(dc->brush, &inside);
    // The pen's outline lies on the rectangle's edge, right and bottom exclusive; the brush fills within.
    if (pen && !pen->hollow) {
        FillOutlinedRect(dc, {left, top, right, bottom}, pen->colour, filled ? &inside : nullptr);
    } else if (filled) {
        FillLogicalRect(dc, {left, top, right, bottom}, inside);
    }
    return TRUE;
}

BOOL MoveToEx(HDC handle, int x, int y, LPPOINT previous) {
    DeviceContext* dc = DeviceContextFromHandle(handle);
    if (!dc) return FALSE;
    if (previous) *previous = dc->penPosition;
    dc->penPosition = {x, y};
    return TRUE;
}

BOOL LineTo(HDC handle, int x, int y) {
    DeviceContext* dc = DeviceContextFromHandle(handle);
    if (!dc) return FALSE;
    const GdiObject* pen = GdiObjectFromHandle(dc->pen);
    // Lines are drawn from the pen position up to, not including, the end point, as on Windows.
    int cx = dc->penPosition.x, cy = dc->penPosition.y;
    const int dx = std::abs(x - cx), dy = -std::abs(y - cy);
    const int stepX = cx < x ? 1 : -1, stepY = cy < y ? 1 : -1;
    for (int error = dx + dy; cx != x || cy != y;) {
        if (pen && !pen->hollow) PutLogicalPixel(dc, cx, cy, pen->colour);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            cx += stepX;
        }
        if (twice <= dx) {
            error += dx;
            cy += stepY;
        }
    }
    dc->penPosition = {x, y};
    return TRUE;
}

COLORREF SetPixel(HDC handle, int x, int y, COLORREF colour) {
    DeviceContext* dc = DeviceContextFromHandle(handle);
    if (!dc) return CLR_INVALID;
    const POINT at = {x + dc->origin.x, y + dc->origin.y};
    if (!PtInRect(&dc->clip, at)) return CLR_INVALID;
    PutLogicalPixel(dc, x, y, colour);
    return colour & 0xFFFFFF;
}

COLORREF GetPixel(HDC handle, int x, int y) {
    DeviceContext* dc = DeviceContextFromHandle(handle);
    if (!dc) return CLR_INVALID;
    const POINT at = {x + dc->origin.x, y + dc->origin.y};
    if (!PtInRect(&dc->clip, at)) return CLR_INVALID;  // outside what this context can see
    return ColourFromPixel(dc->target->pixels[static_cast<std::size_t>(at.y * dc->target->width + at.x)]);
}

COLORREF SetTextColor(HDC handle, COLORREF colour) {
    return ReplaceContextColour(handle, &DeviceContext::textColour, colour);
}

COLORREF SetBkColor(HDC handle, COLORREF colour) {
    return ReplaceContextColour(handle, &DeviceContext::backgroundColour, colour);
}

int SetBkMode(HDC handle, int mode) {
    DeviceContext* dc = DeviceContextFromHandle(handle);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int previous = dc->backgroundMode;
    dc->backgroundMode = mode;
    return previous;
}

BOOL GdiFlush() { return TRUE; }  // drawing here is never batched
