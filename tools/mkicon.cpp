// mkicon: makes the program's 32 x 32, 256-colour .ico file from a readable pixel map.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "generator_io.h"
#include "pixel_map.h"

namespace {

constexpr int kPaletteEntries = 256;
constexpr int kBitsPerPixel = 8;

// Bitmap rows are padded to whole 32-bit words.
std::uint32_t RowStride(int width, int bitsPerPixel) {
    return static_cast<std::uint32_t>((width * bitsPerPixel + 31) / 32 * 4);
}

std::uint32_t ColourBytes() { return RowStride(kIconSize, kBitsPerPixel) * kIconSize; }
std::uint32_t MaskBytes() { return RowStride(kIconSize, 1) * kIconSize; }

void AppendDirectory(std::vector<std::uint8_t>& bytes, std::uint32_t imageBytes) {
    const std::uint32_t kDirectoryBytes = 6 + 16;
    AppendU16(bytes, 0);  // reserved
    AppendU16(bytes, 1);  // resource type: icon
    AppendU16(bytes, 1);  // one image
    AppendU8(bytes, kIconSize);
    AppendU8(bytes, kIconSize);
    AppendU8(bytes, 0);   // colour count: 0 stands for 256
    AppendU8(bytes, 0);   // reserved
    AppendU16(bytes, 1);  // planes
    AppendU16(bytes, kBitsPerPixel);
    AppendU32(bytes, imageBytes);
    AppendU32(bytes, kDirectoryBytes);
}

void AppendBitmapHeader(std::vector<std::uint8_t>& bytes) {
    AppendU32(bytes, 40);             // header size
    AppendU32(bytes, kIconSize);      // width
    AppendU32(bytes, 2 * kIconSize);  // height of colour image and mask together
    AppendU16(bytes, 1);              // planes
    AppendU16(bytes, kBitsPerPixel);
    AppendU32(bytes, 0);  // uncompressed
    AppendU32(bytes, ColourBytes() + MaskBytes());
    AppendU32(bytes, 0);  // horizontal resolution, unused
    AppendU32(bytes, 0);  // vertical resolution, unused
    AppendU32(bytes, 0);  // colours used: 0 means all 256
    AppendU32(bytes, 0);  // important colours: all
}

void AppendPalette(std::vector<std::uint8_t>& bytes, const PixelMap& map) {
    for (int index = 0; index < kPaletteEntries; ++index) {
        Rgb colour = index < static_cast<int>(map.palette.size()) ? map.palette[index] : Rgb{};
        AppendU8(bytes, colour.blue);
        AppendU8(bytes, colour.green);
        AppendU8(bytes, colour.red);
        AppendU8(bytes, 0);
    }
}

// Both bitmaps are stored bottom row first.
void AppendColourPixels(std::vector<std::uint8_t>& bytes, const PixelMap& map) {
    const std::uint32_t padding = RowStride(kIconSize, kBitsPerPixel) - kIconSize;
    for (int row = kIconSize - 1; row >= 0; --row) {
        for (int column = 0; column < kIconSize; ++column) AppendU8(bytes, PaletteIndexAt(map, row, column));
        for (std::uint32_t pad = 0; pad < padding; ++pad) AppendU8(bytes, 0);
    }
}

// A set mask bit lets the background show through; the leftmost pixel is the high bit.
void AppendMask(std::vector<std::uint8_t>& bytes, const PixelMap& map) {
    const std::uint32_t stride = RowStride(kIconSize, 1);
    for (int row = kIconSize - 1; row >= 0; --row) {
        std::vector<std::uint8_t> line(stride, 0);
        for (int column = 0; column < kIconSize; ++column) {
            if (IsTransparentAt(map, row, column)) line[column / 8] |= static_cast<std::uint8_t>(0x80 >> (column % 8));
        }
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
}

std::vector<std::uint8_t> EncodeIcon(const PixelMap& map) {
    const std::uint32_t imageBytes = 40 + 4 * kPaletteEntries + ColourBytes() + MaskBytes();
    std::vector<std::uint8_t> bytes;
    AppendDirectory(bytes, imageBytes);
    AppendBitmapHeader(bytes);
    AppendPalette(bytes, map);
    AppendColourPixels(bytes, map);
    AppendMask(bytes, map);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkicon <pixel map> <output .ico>\n");
        return 2;
    }
    PixelMap map;
    if (!LoadPixelMap("mkicon", argv[1], map)) return 1;
    if (!WriteWholeFile(argv[2], EncodeIcon(map))) {
        std::fprintf(stderr, "mkicon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
