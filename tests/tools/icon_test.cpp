// The icon generator: the .ico layout Windows reads, pixels and mask true to the map, bad maps refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tool_run.h"

namespace {

// Checks icon files byte by byte against the picture maps they are made from. The offsets below
// follow one another through the file, and the small readers use them to find a pixel's palette
// entry, colour and mask bit. Some tests look at the committed icon and its map; the others write
// a fixture map to a scratch folder, run the generator on it and inspect its exit code, output and
// icon. The readers index without bounds checks, so a test must confirm the file size before using
// them.
constexpr int kSize = 32;
constexpr std::size_t kDirectoryBytes = 6 + 16;
constexpr std::size_t kHeaderBytes = 40;
constexpr std::size_t kPaletteOffset = kDirectoryBytes + kHeaderBytes;
// The palette has 256 entries of 4 bytes, so with the sizes above the pixels start at 22 + 40 +
// 1024 = 1086, the mask at 2110, and the file ends at 2238.
constexpr std::size_t kPixelOffset = kPaletteOffset + 256 * 4;
constexpr std::size_t kMaskOffset = kPixelOffset + kSize * kSize;  // 32 one-byte pixels fill a row exactly
constexpr std::size_t kFileBytes = kMaskOffset + kSize * 4;        // 32 mask bits fill a row exactly

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

const std::string kFixtureLegend =
    "# a small fixture\n"
    "colour . transparent\n"
    "colour A 255 0 0\n"
    "colour B 0 128 255\n"
    "pixels\n";

// Asymmetric both ways, so a flipped or mirrored image shows.
char FixturePixel(int row, int column) {
    if ((row * 7 + column * 3) % 5 == 0) return '.';
    return column < row ? 'A' : 'B';
}

// Every character but 'A' gets B's colour, so callers must deal with '.' before asking.
Rgb FixtureColour(char pixel) { return pixel == 'A' ? Rgb{255, 0, 0} : Rgb{0, 128, 255}; }

std::vector<std::string> FixtureRows() {
    std::vector<std::string> rows(kSize, std::string(kSize, ' '));
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) rows[row][column] = FixturePixel(row, column);
    }
    return rows;
}

std::string MapText(const std::string& legend, const std::vector<std::string>& rows) {
    std::string text = legend;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

// Rows of both bitmaps are stored bottom first.
int PaletteIndexAt(const std::vector<std::uint8_t>& icon, int row, int column) {
    // Row 0 is the last one stored: it begins 31 * 32 = 992 bytes into the pixels, and row 31
    // begins at 0.
    return icon[kPixelOffset + (kSize - 1 - row) * kSize + column];
}

Rgb PaletteColour(const std::vector<std::uint8_t>& icon, int index) {
    std::size_t entry = kPaletteOffset + 4 * static_cast<std::size_t>(index);
    // A palette entry is stored as blue, green, red and a spare byte, so red is read from the
    // third byte.
    return Rgb{icon[entry + 2], icon[entry + 1], icon[entry]};
}

bool MaskBitAt(const std::vector<std::uint8_t>& icon, int row, int column) {
    // Each mask row is 4 bytes with the leftmost pixel in the highest bit. Row 0, column 9 is
    // therefore bit 0x40 of the second byte in the last stored row.
    return (icon[kMaskOffset + (kSize - 1 - row) * 4 + column / 8] & (0x80 >> (column % 8))) != 0;
}

void ExpectIconLayout(const std::vector<std::uint8_t>& icon) {
    // The size comes first because the reads below take fixed offsets. A failed ASSERT only
    // returns from this function, so a caller that goes on to read the icon wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(icon.size(), kFileBytes);
    struct Field {
        const char* name;
        std::uint32_t got;
        std::uint32_t expected;
    };
    const Field fields[] = {
        {"directory reserved", U16At(icon, 0), 0},
        {"directory type (icon)", U16At(icon, 2), 1},
        {"image count", U16At(icon, 4), 1},
        {"entry width", icon[6], 32},
        {"entry height", icon[7], 32},
        {"entry colour count (0 for 256)", icon[8], 0},
        {"entry reserved", icon[9], 0},
        {"entry planes", U16At(icon, 10), 1},
        {"entry bits per pixel", U16At(icon, 12), 8},
        {"entry image bytes", U32At(icon, 14), kFileBytes - kDirectoryBytes},
        {"entry image offset", U32At(icon, 18), kDirectoryBytes},
        {"header size", U32At(icon, 22), 40},
        {"bitmap width", U32At(icon, 26), 32},
        {"bitmap height (image and mask)", U32At(icon, 30), 64},
        {"bitmap planes", U16At(icon, 34), 1},
        {"bitmap bits per pixel", U16At(icon, 36), 8},
        {"compression", U32At(icon, 38), 0},
        {"image size", U32At(icon, 42), kFileBytes - kPixelOffset},
        {"colours used (0 for all 256)", U32At(icon, 54), 0},
    };
    // EXPECT rather than ASSERT, so one run names all the fields that differ.
    for (const Field& field : fields) EXPECT_EQ(field.got, field.expected) << field.name;
}

// The committed map's transparent character and its picture rows, read the plain way.
void ReadCommittedMap(char& transparent, std::vector<std::string>& rows) {
    std::string text = ReadTextFile(ICON_MAP_PATH);
    std::size_t marker = text.find("transparent\n");
    // ASSERT needs a function returning void, which is why the results go out through references.
    ASSERT_NE(marker, std::string::npos) << "the map names no transparent character";
    // When the transparent line is the very first, rfind gives npos and adding 1 wraps to 0, the
    // start of the text.
    std::size_t lineStart = text.rfind('\n', marker) + 1;
    transparent = text[lineStart + std::string("colour ").size()];
    std::size_t picture = text.find("\npixels\n");
    ASSERT_NE(picture, std::string::npos);
    // The 8 skips "\npixels\n" itself. Reading stops after 32 rows, so anything further down is
    // not looked at.
    for (std::size_t at = picture + 8; at < text.size() && rows.size() < kSize;) {
        std::size_t end = text.find('\n', at);
        rows.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSize));
}

TEST(ProgramIcon, HasTheLayoutWindowsReads) { ExpectIconLayout(ReadBytes(ASSET_DIR "/gravola.ico")); }

TEST(ProgramIcon, IsSeeThroughExactlyWhereItsMapIs) {
    std::vector<std::uint8_t> icon = ReadBytes(ASSET_DIR "/gravola.ico");
    ASSERT_EQ(icon.size(), kFileBytes);
    char transparent = 0;
    std::vector<std::string> rows;
    ASSERT_NO_FATAL_FAILURE(ReadCommittedMap(transparent, rows));
    int seeThrough = 0;
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            bool expected = rows[row][column] == transparent;
            seeThrough += expected;
            EXPECT_EQ(MaskBitAt(icon, row, column), expected) << "row " << row << " column " << column;
        }
    }
    // A mask that is all clear or all set could match a map that is equally blank, so the picture
    // must have both kinds of pixel.
    EXPECT_GT(seeThrough, 0);
    EXPECT_LT(seeThrough, kSize * kSize);
}

using IconTool = ScratchFolderTest;

TEST_F(IconTool, PixelsTakeTheirLegendColoursAndTheMaskMarksTransparentOnes) {
    WriteTextFile(folder + "/map.txt", MapText(kFixtureLegend, FixtureRows()));
    ToolRun run = RunTool(MKICON_PATH, {folder + "/map.txt", folder + "/out.ico"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::uint8_t> icon = ReadBytes(folder + "/out.ico");
    ASSERT_NO_FATAL_FAILURE(ExpectIconLayout(icon));
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            char pixel = FixturePixel(row, column);
            bool transparent = pixel == '.';
            EXPECT_EQ(MaskBitAt(icon, row, column), transparent) << "mask at row " << row << " column " << column;
            // Under a set mask bit the colour is drawn with XOR, so it must be black to leave the background alone.
            Rgb expected = transparent ? Rgb{0, 0, 0} : FixtureColour(pixel);
            EXPECT_EQ(PaletteColour(icon, PaletteIndexAt(icon, row, column)), expected)
                << "colour at row " << row << " column " << column;
        }
    }
}

TEST_F(IconTool, CarriageReturnsAtLineEndsAreAccepted) {
    std::string text = MapText(kFixtureLegend, FixtureRows());
    std::string crlf;
    // Only the line ends change, so the same fixture must give an icon of the usual size.
    for (char character : text) crlf += character == '\n' ? std::string("\r\n") : std::string(1, character);
    WriteTextFile(folder + "/map.txt", crlf);
    ToolRun run = RunTool(MKICON_PATH, {folder + "/map.txt", folder + "/out.ico"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadBytes(folder + "/out.ico").size(), kFileBytes);
}

TEST_F(IconTool, ABadMapIsRefusedWithAClearMessageAndNoIcon) {
    struct BadMap {
        const char* what;
        std::string text;
        const char* message;
    };
    std::vector<std::string> shortRow = FixtureRows();
    shortRow[4].pop_back();
    std::vector<std::string> longRow = FixtureRows();
    longRow[4] += 'A';
    std::vector<std::string> unknown = FixtureRows();
    // Messages count from 1, so the cell at [2][6] is reported as row 3, column 7.
    unknown[2][6] = 'Q';
    std::vector<std::string> tooFew = FixtureRows();
    tooFew.pop_back();
    std::vector<std::string> tooMany = FixtureRows();
    tooMany.push_back(tooMany[0]);
    const BadMap cases[] = {
        {"short row", MapText(kFixtureLegend, shortRow), "line 10: row 5 has 31 pixels, expected 32"},
        {"long row", MapText(kFixtureLegend, longRow), "line 10: row 5 has 33 pixels, expected 32"},
        {"unknown character", MapText(kFixtureLegend, unknown), "row 3, column 7: 'Q' is not in the legend"},
        {"too few rows", MapText(kFixtureLegend, tooFew), "the picture has 31 rows, expected 32"},
        {"too many rows", MapText(kFixtureLegend, tooMany), "the picture has more than 32 rows"},
        {"character given twice", MapText("colour A 1 2 3\n" + kFixtureLegend, FixtureRows()),
         "character 'A' is in the legend twice"},
        {"colour out of range", MapText("colour C 256 0 0\n" + kFixtureLegend, FixtureRows()), "line 1: a colour is"},
        {"two transparent characters", MapText("colour , transparent\n" + kFixtureLegend, FixtureRows()),
         "only one character may be transparent"},
        {"no picture", kFixtureLegend.substr(0, kFixtureLegend.find("pixels")), "no \"pixels\" line"},
    };
    // All cases share one output path, so an icon left by one case would also fail the check for a
    // missing file in those after it.
    for (const BadMap& bad : cases) {
        std::string output = folder + "/out.ico";
        WriteTextFile(folder + "/map.txt", bad.text);
        ToolRun run = RunTool(MKICON_PATH, {folder + "/map.txt", output});
        EXPECT_NE(run.exitCode, 0) << bad.what;
        // Only part of the message has to match, so the tool may print more around it, such as a
        // file name.
        EXPECT_NE(run.output.find(bad.message), std::string::npos)
            << bad.what << ": expected a message with \"" << bad.message << "\", got \"" << run.output << "\"";
        EXPECT_FALSE(FileExists(output)) << bad.what << ": an icon was written anyway";
    }
}

}  // namespace
