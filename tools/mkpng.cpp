// mkpng: draws the program icon's pixel map as a PNG picture, each pixel a whole-number square, for desktops.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "generator_io.h"
#include "pixel_map.h"

namespace {

constexpr int kLargestScale = 16;               // 512 x 512, the largest size icon themes list
constexpr std::size_t kStoredBlockMax = 65535;  // a stored deflate block's length field is 16 bits
constexpr std::uint8_t kIndexedColour = 3;
constexpr std::uint8_t kNoFilter = 0;

void AppendBigU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t byte = 0; byte < 256; ++byte) {
            std::uint32_t value = byte;
            for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? 0xEDB88320u ^ (value >> 1) : value >> 1;
            entries[byte] = value;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t at = 0; at < size; ++at) crc = table[(crc ^ data[at]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(const std::vector<std::uint8_t>& data) {
    constexpr std::uint32_t kModulus = 65521;
    std::uint32_t low = 1;
    std::uint32_t high = 0;
    for (std::uint8_t byte : data) {
        low = (low + byte) % kModulus;
        high = (high + low) % kModulus;
    }
    return (high << 16) | low;
}

// A chunk is its length, its type, its data and a CRC over type and data.
void AppendChunk(std::vector<std::uint8_t>& png, const char type[5], const std::vector<std::uint8_t>& data) {
    AppendBigU32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    AppendBigU32(png, Crc32(png.data() + typeAt, png.size() - typeAt));
}

// A zlib stream of uncompressed deflate blocks: the pictures are small, and this needs no library.
std::vector<std::uint8_t> StoredZlibStream(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> stream = {0x78, 0x01};  // deflate, 32 KiB window, no dictionary; a multiple of 31
    std::size_t at = 0;
    do {
        const std::size_t length = std::min(kStoredBlockMax, raw.size() - at);
        const bool last = at + length == raw.size();
        stream.push_back(last ? 1 : 0);  // stored block, final bit on the last
        AppendU16(stream, static_cast<unsigned>(length));
        AppendU16(stream, static_cast<unsigned>(~length & 0xFFFF));
        stream.insert(stream.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                      raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    AppendBigU32(stream, Adler32(raw));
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

    AppendChunk(png, "IDAT", StoredZlibStream(ScaledRows(map, scale)));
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
    if (!WriteWholeFile(argv[3], EncodePng(map, scale))) {
        std::fprintf(stderr, "mkpng: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
