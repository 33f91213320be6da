// mkicon: makes the program's 32 x 32, 256-colour .ico file from a readable pixel map.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "generator_io.h"

namespace {

constexpr int kIconSize = 32;
constexpr int kPaletteEntries = 256;
constexpr int kBitsPerPixel = 8;
constexpr int kNotInLegend = -1;
constexpr int kTransparentIndex = 0;  // see-through pixels are black under a set mask bit

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

struct PixelMap {
    std::array<int, 256> paletteIndexOf{};  // by character
    std::vector<Rgb> palette{Rgb{}};        // entry 0 is for see-through pixels
    char transparentCharacter = 0;
    std::vector<std::string> rows;
};

struct ParseState {
    PixelMap map;
    std::string error;
    int lineNumber = 0;
    bool inPicture = false;
};

bool Fail(ParseState& state, const std::string& message) {
    state.error = LineError(state.lineNumber, message);
    return false;
}

bool ParseChannel(std::string_view word, std::uint8_t& channel) {
    int value = -1;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < 0 || value > 255) return false;
    channel = static_cast<std::uint8_t>(value);
    return true;
}

bool IsLegendCharacter(std::string_view word) {
    return word.size() == 1 && word[0] > ' ' && word[0] <= '~' && word[0] != '#';
}

bool ParseColourLine(ParseState& state, const std::vector<std::string_view>& words) {
    const std::string usage = "a colour is \"colour <character> <red> <green> <blue>\" (0 to 255) "
                              "or \"colour <character> transparent\"";
    if (words.size() != 3 && words.size() != 5) return Fail(state, usage);
    if (!IsLegendCharacter(words[1])) return Fail(state, "a legend character is one printable character other than '#'");
    unsigned char character = static_cast<unsigned char>(words[1][0]);
    if (state.map.paletteIndexOf[character] != kNotInLegend)
        return Fail(state, std::string("character '") + words[1][0] + "' is in the legend twice");
    if (words.size() == 3) {
        if (words[2] != "transparent") return Fail(state, usage);
        if (state.map.transparentCharacter != 0)
            return Fail(state, std::string("only one character may be transparent, and '") +
                                   state.map.transparentCharacter + "' already is");
        state.map.transparentCharacter = words[1][0];
        state.map.paletteIndexOf[character] = kTransparentIndex;
        return true;
    }
    Rgb colour;
    if (!ParseChannel(words[2], colour.red) || !ParseChannel(words[3], colour.green) ||
        !ParseChannel(words[4], colour.blue))
        return Fail(state, usage);
    // Printable characters are fewer than 255, so the palette never overflows.
    state.map.paletteIndexOf[character] = static_cast<int>(state.map.palette.size());
    state.map.palette.push_back(colour);
    return true;
}

bool ParsePictureRow(ParseState& state, std::string_view line) {
    int rowNumber = static_cast<int>(state.map.rows.size()) + 1;
    if (rowNumber > kIconSize) {
        if (line.find_first_not_of(" \t") == std::string_view::npos) return true;
        return Fail(state, "the picture has more than " + std::to_string(kIconSize) + " rows");
    }
    if (line.size() != kIconSize)
        return Fail(state, "row " + std::to_string(rowNumber) + " has " + std::to_string(line.size()) +
                               " pixels, expected " + std::to_string(kIconSize));
    for (std::size_t column = 0; column < line.size(); ++column) {
        if (state.map.paletteIndexOf[static_cast<unsigned char>(line[column])] == kNotInLegend)
            return Fail(state, "row " + std::to_string(rowNumber) + ", column " + std::to_string(column + 1) + ": '" +
                                   line[column] + "' is not in the legend");
    }
    state.map.rows.emplace_back(line);
    return true;
}

bool ParseLine(ParseState& state, std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (state.inPicture) return ParsePictureRow(state, line);
    std::vector<std::string_view> words = SplitWords(line);
    if (words.empty() || words[0][0] == '#') return true;
    if (words[0] == "colour") return ParseColourLine(state, words);
    if (words[0] == "pixels" && words.size() == 1) {
        state.inPicture = true;
        return true;
    }
    return Fail(state, "expected \"colour ...\" or \"pixels\", got \"" + std::string(line) + "\"");
}

bool ParsePixelMap(const std::string& text, PixelMap& map, std::string& error) {
    ParseState state;
    state.map.paletteIndexOf.fill(kNotInLegend);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        ++state.lineNumber;
        if (!ParseLine(state, std::string_view(text).substr(at, end - at))) {
            error = state.error;
            return false;
        }
        at = end + 1;
    }
    if (!state.inPicture) {
        error = "no \"pixels\" line, so there is no picture";
        return false;
    }
    if (state.map.rows.size() != kIconSize) {
        error = "the picture has " + std::to_string(state.map.rows.size()) + " rows, expected " +
                std::to_string(kIconSize);
        return false;
    }
    map = state.map;
    return true;
}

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
    AppendU8(bytes, 0);  // colour count: 0 stands for 256
    AppendU8(bytes, 0);  // reserved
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

int PaletteIndexAt(const PixelMap& map, int row, int column) {
    return map.paletteIndexOf[static_cast<unsigned char>(map.rows[row][column])];
}

bool IsTransparentAt(const PixelMap& map, int row, int column) {
    return map.transparentCharacter != 0 && map.rows[row][column] == map.transparentCharacter;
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
    std::string text;
    if (!ReadWholeFile(argv[1], text)) {
        std::fprintf(stderr, "mkicon: cannot read %s\n", argv[1]);
        return 1;
    }
    PixelMap map;
    std::string error;
    if (!ParsePixelMap(text, map, error)) {
        std::fprintf(stderr, "mkicon: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!WriteWholeFile(argv[2], EncodeIcon(map))) {
        std::fprintf(stderr, "mkicon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
