// mkpng: draws the program icon's pixel map as a PNG picture, each pixel a whole-number square, for desktops.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "generator_io.h"
#include "pixel_map.h"

namespace {

constexpr int kLargestScale = 16;  // 512 x 512, the largest size icon themes list
constexpr std::uint8_t kIndexedColour = 3;
constexpr std::uint8_t kNoFilter = 0;

void AppendBigU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk is its length, its type, its data and a CRC over type and data.
void AppendChunk(std::vector<std::uint8_t>& png, const char type[5], const std::vector<std::uint8_t>& data) {
    AppendBigU32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    AppendBigU32(png,
                 static_cast<std::uint32_t>(crc32(0, png.data() + typeAt, static_cast<uInt>(png.size() - typeAt))));
}

// The rows deflated at zlib's best: a picture of a few flat colours shrinks to a few hundred bytes.
std::vector<std::uint8_t> ZlibStream(const std::vector<std::uint8_t>& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> stream(size);
    if (compress2(stream.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    stream.resize(size);
    return stream;
}

// One palette index a pixel, each row led by its filter byte.
std::vector<std::uint8_t> ScaledRows(const PixelMap& map, int scale) {
    const int side = kIconSize * scale;
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(side) * (side + 1));
    for (int y = 0; y < side; ++y) {
        raw.push_back(kNoFilter);
        for (int x = 0; x < side; ++x) {
            raw.push_back(static_cast<std::uint8_t>(PaletteIndexAt(map, y / scale, x / scale)));
        }
    }
    return raw;
}

std::vector<std::uint8_t> EncodePng(const PixelMap& map, int scale) {
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> png(signature, signature + sizeof signature);

    std::vector<std::uint8_t> header;
    AppendBigU32(header, static_cast<std::uint32_t>(kIconSize * scale));
    AppendBigU32(header, static_cast<std::uint32_t>(kIconSize * scale));
    header.insert(header.end(), {8, kIndexedColour, 0, 0, 0});  // depth, colour type, deflate, adaptive, no interlace
    AppendChunk(png, "IHDR", header);

    std::vector<std::uint8_t> palette;
    for (const Rgb& colour : map.palette) palette.insert(palette.end(), {colour.red, colour.green, colour.blue});
    AppendChunk(png, "PLTE", palette);
    // Entries past the transparency list are opaque, so only the see-through entry needs one.
    static_assert(kTransparentIndex == 0);
    if (map.transparentCharacter != 0) AppendChunk(png, "tRNS", {0});

    const std::vector<std::uint8_t> rows = ZlibStream(ScaledRows(map, scale));
    if (rows.empty()) return {};
    AppendChunk(png, "IDAT", rows);
    AppendChunk(png, "IEND", {});
    return png;
}

bool ParseScale(const char* text, int& scale) {
    const char* end = text + std::strlen(text);
    auto [stop, error] = std::from_chars(text, end, scale);
    return error == std::errc() && stop == end && scale >= 1 && scale <= kLargestScale;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkpng <pixel map> <scale> <output .png>\n");
        return 2;
    }
    int scale = 0;
    if (!ParseScale(argv[2], scale)) {
        std::fprintf(stderr, "mkpng: the scale is a whole number from 1 to %d, not \"%s\"\n", kLargestScale, argv[2]);
        return 2;
    }
    PixelMap map;
    if (!LoadPixelMap("mkpng", argv[1], map)) return 1;
    const std::vector<std::uint8_t> png = EncodePng(map, scale);
    if (png.empty()) {
        std::fprintf(stderr, "mkpng: zlib could not deflate the picture\n");
        return 1;
    }
    if (!WriteWholeFile(argv[3], png)) {
        std::fprintf(stderr, "mkpng: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
