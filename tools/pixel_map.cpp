// Reads the icon's pixel map: legend lines, then exactly 32 rows of 32 legend characters.
#include "pixel_map.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "generator_io.h"

namespace {

// Turns the map's text into a PixelMap in one pass over its lines, with a ParseState carrying the
// half-built map, the line number and the first error. Legend lines fill the palette and the
// character lookup until a "pixels" line switches to picture rows, for which there is no way back.
// Each row is checked against the legend as it is read, so PaletteIndexAt and IsTransparentAt can
// later look pixels up without checks of their own. LoadPixelMap wraps this with file reading and
// messages for the command-line tools.
constexpr int kNotInLegend = -1;

struct ParseState {
    PixelMap map;
    std::string error;
    int lineNumber = 0;
    bool inPicture = false;
};

// Returns false so that a caller can record the error and refuse the line in one return statement.
bool Fail(ParseState& state, const std::string& message) {
    state.error = LineError(state.lineNumber, message);
    return false;
}

bool ParseChannel(std::string_view word, std::uint8_t& channel) {
    int value = -1;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be consumed, so "12x" is refused, and the range is tested on the int
    // before narrowing, so 256 cannot wrap to 0.
    if (error != std::errc() || end != word.data() + word.size() || value < 0 || value > 255) return false;
    channel = static_cast<std::uint8_t>(value);
    return true;
}

bool IsLegendCharacter(std::string_view word) {
    return word.size() == 1 && word[0] > ' ' && word[0] <= '~' && word[0] != '#';
}

bool ParseColourLine(ParseState& state, const std::vector<std::string_view>& words) {
    const std::string usage =
        "a colour is \"colour <character> <red> <green> <blue>\" (0 to 255) "
        "or \"colour <character> transparent\"";
    if (words.size() != 3 && words.size() != 5) return Fail(state, usage);
    if (!IsLegendCharacter(words[1]))
        return Fail(state, "a legend character is one printable character other than '#'");
    unsigned char character = static_cast<unsigned char>(words[1][0]);
    // This also catches a character declared once as a colour and once as transparent, since both
    // kinds are entered in the same table.
    if (state.map.paletteIndexOf[character] != kNotInLegend)
        return Fail(state, std::string("character '") + words[1][0] + "' is in the legend twice");
    if (words.size() == 3) {
        if (words[2] != "transparent") return Fail(state, usage);
        // Zero can mean "none so far" because a legend character is always above the space.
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
    // The index was taken from the size before this push; entry 0 already exists, so the first
    // colour gets index 1.
    state.map.palette.push_back(colour);
    return true;
}

bool ParsePictureRow(ParseState& state, std::string_view line) {
    int rowNumber = static_cast<int>(state.map.rows.size()) + 1;
    if (rowNumber > kIconSize) {
        // Blank lines are accepted only after the last row; an earlier empty line counts as a row
        // of 0 pixels and fails.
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
    // Without this, a file with CRLF line ends would give picture rows of 33 characters.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // This comes before the word splitting because a picture row is taken literally: '#' starts no
    // comment there and spaces are not skipped.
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

}  // namespace

bool ParsePixelMap(const std::string& text, PixelMap& map, std::string& error) {
    ParseState state;
    // The array starts as zeros, which equal kTransparentIndex, so unfilled entries would make
    // every character look already declared.
    state.map.paletteIndexOf.fill(kNotInLegend);
    if (!ParseEachLine(text, state.lineNumber, [&](std::string_view line) { return ParseLine(state, line); })) {
        error = state.error;
        return false;
    }
    if (!state.inPicture) {
        error = "no \"pixels\" line, so there is no picture";
        return false;
    }
    // Only too few rows can get this far, as ParsePictureRow refuses any extra one.
    if (state.map.rows.size() != kIconSize) {
        error =
            "the picture has " + std::to_string(state.map.rows.size()) + " rows, expected " + std::to_string(kIconSize);
        return false;
    }
    // The caller's map is assigned only here, so a failed parse leaves it untouched.
    map = state.map;
    return true;
}

int PaletteIndexAt(const PixelMap& map, int row, int column) {
    // The row and column must lie within a fully parsed map. The cast keeps a character from
    // becoming a negative index where char is signed.
    return map.paletteIndexOf[static_cast<unsigned char>(map.rows[row][column])];
}

bool IsTransparentAt(const PixelMap& map, int row, int column) {
    return map.transparentCharacter != 0 && map.rows[row][column] == map.transparentCharacter;
}

bool LoadPixelMap(const char* tool, const char* path, PixelMap& map) {
    std::string text;
    if (!ReadWholeFile(path, text)) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, path);
        return false;
    }
    std::string error;
    if (!ParsePixelMap(text, map, error)) {
        std::fprintf(stderr, "%s: %s: %s\n", tool, path, error.c_str());
        return false;
    }
    return true;
}
