// Icons and cursors: the program's icon decoded from its resources, icon and cursor handles, and DrawIcon.
#include "gdi_internal.h"
#include "resources_internal.h"
#include "sysparams_internal.h"
#include "unsupported_internal.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

namespace {

// Icons in .res files are at most 256 pixels a side (a directory entry's 0 stands for 256).
constexpr int kLargestIcon = 256;

WORD ReadWordAt(const std::uint8_t* at) { return static_cast<WORD>(at[0] | (at[1] << 8)); }
DWORD ReadDwordAt(const std::uint8_t* at) {
    return static_cast<DWORD>(at[0]) | (static_cast<DWORD>(at[1]) << 8) | (static_cast<DWORD>(at[2]) << 16) |
           (static_cast<DWORD>(at[3]) << 24);
}

// The fields of a BITMAPINFOHEADER an icon image uses; the height counts the colour rows and the mask's.
constexpr std::size_t kInfoHeaderBytes = 40;
struct IconBitmapHeader {
    DWORD headerSize;
    LONG width;
    LONG doubledHeight;
    WORD bitCount;
    DWORD compression;
    DWORD coloursUsed;
};

IconBitmapHeader ReadIconBitmapHeader(const std::uint8_t* at) {
    return {ReadDwordAt(at),
            static_cast<LONG>(ReadDwordAt(at + 4)),
            static_cast<LONG>(ReadDwordAt(at + 8)),
            ReadWordAt(at + 14),
            ReadDwordAt(at + 16),
            ReadDwordAt(at + 32)};
}

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr DWORD kUncompressed = 0;  // BI_RGB

// Bitmap rows are padded to whole 32-bit words.
std::size_t RowStride(int width, int bitsPerPixel) {
    return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
}

bool IsSupportedDepth(WORD bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24 || bitCount == 32;
}

// The colour of one pixel of a bottom-up row, as 0x00RRGGBB.
std::uint32_t RowPixelColour(const std::uint8_t* row, int x, WORD bitCount, const std::uint8_t* palette,
                             std::size_t paletteEntries) {
    if (bitCount >= 24) {
        const std::uint8_t* bgr = row + static_cast<std::size_t>(x) * (bitCount / 8u);
        return (static_cast<std::uint32_t>(bgr[2]) << 16) | (static_cast<std::uint32_t>(bgr[1]) << 8) | bgr[0];
    }
    // Packed indices, the leftmost pixel in the highest bits of its byte.
    std::size_t bit = static_cast<std::size_t>(x) * bitCount;
    unsigned shift = 8u - bitCount - static_cast<unsigned>(bit % 8);
    std::size_t index = (row[bit / 8] >> shift) & ((1u << bitCount) - 1u);
    if (index >= paletteEntries) return 0;  // an index past a short palette: black, as a zeroed entry
    const std::uint8_t* entry = palette + index * 4;
    return (static_cast<std::uint32_t>(entry[2]) << 16) | (static_cast<std::uint32_t>(entry[1]) << 8) | entry[0];
}

bool MaskBitSet(const std::uint8_t* maskRow, int x) { return (maskRow[x / 8] >> (7 - x % 8)) & 1; }

// Icons pass 0 as a directory entry's width for 256.
int EntrySize(std::uint8_t width) { return width == 0 ? kLargestIcon : width; }

}  // namespace

// Nearest-neighbour scaling, for an icon group that has no image of the size wanted. Each source column is found
// once, and a row that repeats the one above (as every row of an enlargement but the first of its square does) is
// a copy: the desktop's icons are made before the first picture, 87,000 pixels of them.
IconImage ScaledIconImage(const IconImage& source, int size) {
    if (source.width == size && source.height == size) return source;
    const auto side = static_cast<std::size_t>(size);
    IconImage scaled{size, size, std::vector<std::uint32_t>(side * side)};
    std::vector<int> sourceColumns(side);
    for (int x = 0; x < size; ++x) sourceColumns[static_cast<std::size_t>(x)] = x * source.width / size;
    std::uint32_t* line = scaled.pixels.data();
    int previousRow = -1;
    for (int y = 0; y < size; ++y, line += side) {
        const int row = y * source.height / size;
        if (row == previousRow) {
            std::memcpy(line, line - side, side * sizeof(std::uint32_t));
            continue;
        }
        const std::uint32_t* from = source.pixels.data() + static_cast<std::size_t>(row) * source.width;
        for (std::size_t x = 0; x < side; ++x) line[x] = from[sourceColumns[x]];
        previousRow = row;
    }
    return scaled;
}

namespace {

// The system's application icon (IDI_APPLICATION), drawn plainly: a white window with a dark blue caption.
// [departure application-icon] Wine's is a shaded picture; the program never shows this one.
IconImage PlainApplicationIcon() {
    IconImage icon{kIconSize, kIconSize, std::vector<std::uint32_t>(kIconSize * kIconSize, 0)};
    constexpr int left = 2, top = 4, right = 29, bottom = 27;  // the window's outline, inclusive
    constexpr int captionBottom = top + 5;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            bool outline = x == left || x == right || y == top || y == bottom || y == captionBottom;
            std::uint32_t colour = outline ? 0x000000 : y < captionBottom ? 0x000080 : 0xFFFFFF;
            icon.pixels[static_cast<std::size_t>(y) * kIconSize + x] = 0xFF000000u | colour;
        }
    }
    return icon;
}

// Icons and cursors live as long as the program: LoadIconA and LoadCursorA give shared handles, one for
// each resource however often it is loaded, as Win32 does.
struct IconSlot {
    std::string key;  // where it came from, e.g. "program #1" or "system cursor #32512"
    bool cursor;
    IconImage image;  // empty for a cursor: the desktop draws the pointer
};

// A deque, so that the images IconImageOfHandle hands out stay where they are as icons are added.
std::deque<IconSlot>& IconSlots() {
    static std::deque<IconSlot> slots;
    return slots;
}

constexpr std::uintptr_t kFirstIconHandle = 0x10000;

HICON HandleOfSlot(std::size_t index) { return reinterpret_cast<HICON>(kFirstIconHandle + index); }

IconSlot* SlotOfHandle(HICON icon) {
    std::uintptr_t value = reinterpret_cast<std::uintptr_t>(icon);
    if (value < kFirstIconHandle || value - kFirstIconHandle >= IconSlots().size()) return nullptr;
    return &IconSlots()[value - kFirstIconHandle];
}

HICON FindSharedHandle(const std::string& key) {
    for (std::size_t index = 0; index < IconSlots().size(); ++index)
        if (IconSlots()[index].key == key) return HandleOfSlot(index);
    return nullptr;
}

HICON AddSharedHandle(std::string key, bool cursor, IconImage image) {
    IconSlots().push_back({std::move(key), cursor, std::move(image)});
    return HandleOfSlot(IconSlots().size() - 1);
}

// The same key for every spelling of a name: MAKEINTRESOURCEA(1) and "#1" alike, strings in upper case.
std::string NameKey(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    std::string key = name;
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

constexpr WORD kSystemCursorIds[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642,
                                     32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};
// The system's icons besides IDI_APPLICATION: IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK, IDI_WINLOGO.
constexpr WORD kOtherSystemIconIds[] = {32513, 32514, 32515, 32516, 32517};

// True when name is the ordinal of one of ids.
template <std::size_t Count>
bool IsOrdinalOf(LPCSTR name, const WORD (&ids)[Count]) {
    if (!IS_INTRESOURCE(name)) return false;
    auto id = static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

const LPCSTR kGroupCursorType = MAKEINTRESOURCEA(12);  // RT_GROUP_CURSOR

// Blends a partly see-through pixel over what the context shows there.
COLORREF BlendOver(COLORREF below, std::uint32_t pixel) {
    std::uint32_t alpha = pixel >> 24;
    std::uint32_t under = PixelFromColour(below);
    std::uint32_t mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        std::uint32_t top = (pixel >> shift) & 0xFF;
        std::uint32_t bottom = (under >> shift) & 0xFF;
        mixed |= ((top * alpha + bottom * (255 - alpha) + 127) / 255) << shift;
    }
    return ColourFromPixel(mixed);
}

}  // namespace

bool DecodeIconImage(const ResourceBytes& bytes, IconImage* image) {
    if (bytes.size >= sizeof kPngSignature && std::memcmp(bytes.data, kPngSignature, sizeof kPngSignature) == 0)
        return false;  // PNG-compressed images (Vista's 256-pixel icons) are not decoded here
    if (bytes.size < kInfoHeaderBytes) return false;
    IconBitmapHeader header = ReadIconBitmapHeader(bytes.data);
    int height = header.doubledHeight / 2;
    if (header.headerSize < kInfoHeaderBytes || header.headerSize > bytes.size || header.width <= 0 ||
        header.width > kLargestIcon || height <= 0 || height > kLargestIcon || header.doubledHeight % 2 != 0 ||
        header.compression != kUncompressed || !IsSupportedDepth(header.bitCount))
        return false;
    int width = header.width;
    // Depths of 8 bits or less index a palette of 2^depth entries unless the header says fewer.
    std::size_t paletteEntries = header.bitCount <= 8 ? std::size_t{1} << header.bitCount : 0;
    if (header.coloursUsed != 0) {
        if (header.coloursUsed > kLargestIcon || (header.bitCount <= 8 && header.coloursUsed > paletteEntries))
            return false;
        paletteEntries = header.coloursUsed;
    }
    std::size_t colourStride = RowStride(width, header.bitCount);
    std::size_t maskStride = RowStride(width, 1);
    std::size_t paletteAt = header.headerSize;
    std::size_t colourAt = paletteAt + paletteEntries * 4;
    std::size_t maskAt = colourAt + colourStride * static_cast<std::size_t>(height);
    if (maskAt + maskStride * static_cast<std::size_t>(height) > bytes.size) return false;

    // A 32-bit image with any alpha at all is see-through by its alpha; else the AND mask says.
    bool byAlpha = false;
    if (header.bitCount == 32)
        for (std::size_t row = 0; row < static_cast<std::size_t>(height) && !byAlpha; ++row)
            for (int x = 0; x < width && !byAlpha; ++x)
                byAlpha = bytes.data[colourAt + row * colourStride + x * 4u + 3] != 0;

    image->width = width;
    image->height = height;
    image->pixels.assign(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        std::size_t bottomUpRow = static_cast<std::size_t>(height - 1 - y);
        const std::uint8_t* colourRow = bytes.data + colourAt + bottomUpRow * colourStride;
        const std::uint8_t* maskRow = bytes.data + maskAt + bottomUpRow * maskStride;
        for (int x = 0; x < width; ++x) {
            std::uint32_t colour =
                RowPixelColour(colourRow, x, header.bitCount, bytes.data + paletteAt, paletteEntries);
            std::uint32_t pixel;
            if (byAlpha) pixel = (static_cast<std::uint32_t>(colourRow[x * 4u + 3]) << 24) | colour;
            // Where the mask is set over a colour Windows inverts the screen; here such pixels are see-through.
            else if (MaskBitSet(maskRow, x))
                pixel = 0;
            else
                pixel = 0xFF000000u | colour;
            image->pixels[static_cast<std::size_t>(y) * width + x] = pixel;
        }
    }
    return true;
}

bool LoadIconImage(LPCSTR name, int wantedSize, IconImage* image, ResourceBytes file) {
    ResourceBytes group;
    if (!FindResourceBytes(RT_GROUP_ICON, name, &group, file)) return false;
    // The group: reserved 0, type 1, a count, then 14-byte entries (width, height, colours, reserved,
    // planes, bit count, bytes, icon id).
    constexpr std::size_t kGroupHeaderBytes = 6, kEntryBytes = 14;
    if (group.size < kGroupHeaderBytes || ReadWordAt(group.data + 2) != 1) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
    }
    std::size_t count =
        std::min<std::size_t>(ReadWordAt(group.data + 4), (group.size - kGroupHeaderBytes) / kEntryBytes);
    struct Candidate {
        int sizeDifference;
        int bitCount;
        WORD id;
    };
    std::vector<Candidate> candidates;
    for (std::size_t index = 0; index < count; ++index) {
        const std::uint8_t* entry = group.data + kGroupHeaderBytes + index * kEntryBytes;
        int size = EntrySize(entry[0]);
        int difference = size > wantedSize ? size - wantedSize : wantedSize - size;
        candidates.push_back({difference, ReadWordAt(entry + 6), ReadWordAt(entry + 12)});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.sizeDifference != b.sizeDifference) return a.sizeDifference < b.sizeDifference;
        return a.bitCount > b.bitCount;
    });
    // An entry that cannot be read (a PNG image, say) gives way to the next nearest.
    for (const Candidate& candidate : candidates) {
        ResourceBytes bits;
        if (FindResourceBytes(RT_ICON, MAKEINTRESOURCEA(candidate.id), &bits, file) && DecodeIconImage(bits, image))
            return true;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
}

const IconImage* IconImageOfHandle(HICON icon) {
    IconSlot* slot = SlotOfHandle(icon);
    return slot && !slot->cursor ? &slot->image : nullptr;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    // Without an instance the name is one of the system's icons; only the plain application icon is here.
    std::string key = (instance ? "program icon " : "system icon ") + NameKey(name);
    if (HICON shared = FindSharedHandle(key)) return shared;
    if (!instance) {
        if (IsOrdinalOf(name, kOtherSystemIconIds)) {
            Unsupported("LoadIconA system icon", static_cast<long long>(reinterpret_cast<std::uintptr_t>(name)));
            return nullptr;
        }
        if (name != IDI_APPLICATION) {
            SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);  // what Wine answers for an unknown system icon
            return nullptr;
        }
        return AddSharedHandle(key, false, PlainApplicationIcon());
    }
    // Every instance is the program's: the layer runs one module, whose resources are the embedded ones.
    IconImage image;
    if (!LoadIconImage(name, kIconSize, &image)) {
        // [quirk icon-errors] Wine answers a missing program icon with the type's error, though the file has icon
        // groups.
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    return AddSharedHandle(key, false, ScaledIconImage(image, kIconSize));
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    std::string key = (instance ? "program cursor " : "system cursor ") + NameKey(name);
    if (HCURSOR shared = FindSharedHandle(key)) return shared;
    if (!instance && !IsOrdinalOf(name, kSystemCursorIds)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);  // as Wine answers
        return nullptr;
    }
    ResourceBytes unused;
    if (instance && !FindResourceBytes(kGroupCursorType, name, &unused)) return nullptr;
    return AddSharedHandle(key, true, IconImage{});
}

BOOL DestroyIcon(HICON icon) {
    // [quirk shared-icons] Shared icons outlive a DestroyIcon: the call succeeds and the handle stays good. A handle
    // that is none fails with the last error left as it was, both as measured under Wine.
    return SlotOfHandle(icon) ? TRUE : FALSE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    // A bad context or icon fails leaving the last error as it was, as under Wine.
    DeviceContext* context = DeviceContextFromHandle(dc);
    IconSlot* slot = SlotOfHandle(icon);
    if (!slot || !context) return FALSE;
    const IconImage& image = slot->image;  // a cursor's is empty: the desktop draws the pointer
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            std::uint32_t pixel = image.pixels[static_cast<std::size_t>(row) * image.width + column];
            std::uint32_t alpha = pixel >> 24;
            if (alpha == 0) continue;
            COLORREF colour = ColourFromPixel(pixel & 0xFFFFFF);
            if (alpha != 0xFF) {
                COLORREF below = GetPixel(dc, x + column, y + row);
                if (below == CLR_INVALID) continue;  // outside the clip: nothing to draw there anyway
                colour = BlendOver(below, pixel);
            }
            PutLogicalPixel(context, x + column, y + row, colour);
        }
    }
    return TRUE;
}
