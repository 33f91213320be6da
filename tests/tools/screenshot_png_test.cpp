// The screenshot tool's PNG writer: colours named 0x00BBGGRR come out as the right red, green and blue, hidden
// pixels come out clear, and a file that cannot be made is reported.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "screenshot_png.h"
#include "tool_run.h"

namespace {

struct Rgba {
    int red, green, blue, alpha;
    bool operator==(const Rgba&) const = default;
};

void PrintTo(const Rgba& pixel, std::ostream* out) {
    char text[48];
    std::snprintf(text, sizeof text, "R=%02X G=%02X B=%02X A=%02X", pixel.red, pixel.green, pixel.blue, pixel.alpha);
    *out << text;
}

// Reads the file back through libpng as 8-bit RGBA, whatever layout it was stored in.
std::vector<Rgba> ReadPng(const std::string& path, int& width, int& height) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    std::vector<Rgba> pixels;
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4)
        pixels.push_back({bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]});
    return pixels;
}

using ScreenshotPngTest = ScratchFolderTest;

TEST_F(ScreenshotPngTest, ProgramColoursComeOutAsTheirRedGreenAndBlue) {
    // Three by two, no two pixels alike, so a swapped channel, a mirrored row or a transposed picture all show.
    const struct {
        const char* name;
        std::uint32_t colour;
        bool shown;
        Rgba expected;
    } pixels[] = {
        {"score text (a blue)", 0x00FF3232, true, {0x32, 0x32, 0xFF, 0xFF}},
        {"status text", 0x00FF1EFF, true, {0xFF, 0x1E, 0xFF, 0xFF}},
        {"yellow piece", 0x0000FFFF, true, {0xFF, 0xFF, 0x00, 0xFF}},
        {"cyan piece", 0x00FFFF00, true, {0x00, 0xFF, 0xFF, 0xFF}},
        {"one of each byte", 0x00123456, true, {0x56, 0x34, 0x12, 0xFF}},
        {"outside every window, only its alpha counts", 0x00FFFFFF, false, {0, 0, 0, 0x00}},
    };
    CutOutPicture picture{3, 2, {}, {}};
    for (const auto& pixel : pixels) {
        picture.colours.push_back(pixel.colour);
        picture.shown.push_back(pixel.shown);
    }
    const std::string path = folder + "/picture.png";
    ASSERT_TRUE(WriteCutOutPng(path, picture));

    int width = 0, height = 0;
    const std::vector<Rgba> got = ReadPng(path, width, height);
    ASSERT_EQ(width, 3);
    ASSERT_EQ(height, 2);
    ASSERT_EQ(got.size(), std::size(pixels));
    for (std::size_t at = 0; at < got.size(); ++at) {
        const Rgba compared = pixels[at].shown ? got[at] : Rgba{0, 0, 0, got[at].alpha};
        EXPECT_EQ(compared, pixels[at].expected) << pixels[at].name << " at (" << at % 3 << ", " << at / 3 << ")";
    }
}

TEST_F(ScreenshotPngTest, ReportsAPictureItCannotWrite) {
    const CutOutPicture onePixel{1, 1, {0x00FF3232}, {true}};
    EXPECT_FALSE(WriteCutOutPng(folder + "/no such folder/picture.png", onePixel));
    const CutOutPicture tooFewColours{2, 1, {0x00FF3232}, {true, true}};
    EXPECT_FALSE(WriteCutOutPng(folder + "/short.png", tooFewColours));
}

}  // namespace
