// Checks that each desktop icon picture shows the program's .ico image, every pixel a whole-number square.
// Usage: icon_pictures_check <gravola.ico> <size> <picture.png> [<size> <picture.png>]...
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Rgba {
    int red = 0, green = 0, blue = 0, alpha = 0;
};

// The .ico's one 32 x 32, 8-bit image, top row first, see-through pixels with alpha 0.
struct IconImage {
    int side = 0;
    std::vector<Rgba> pixels;
};

// The bytes are taken from the last to the first, so the first one ends up lowest: 20 01 gives
// 0x01, then 0x01 << 8 | 0x20 = 0x120.
std::uint32_t LittleAt(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int index = size - 1; index >= 0; --index) value = value << 8 | bytes[at + index];
    return value;
}

bool ReadIcon(const char* path, IconImage& icon, std::string& why) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // 22 bytes are the 6-byte directory header and one 16-byte entry. A file that cannot be opened
    // leaves the vector empty and is refused here too. The type must be 1 (icon) and the count 1.
    if (bytes.size() < 22 || LittleAt(bytes, 2, 2) != 1 || LittleAt(bytes, 4, 2) != 1) {
        why = "not an icon file with one image";
        return false;
    }
    const std::size_t image = LittleAt(bytes, 18, 4);
    const int side = static_cast<int>(LittleAt(bytes, image + 4, 4));
    if (side != 32 || LittleAt(bytes, image + 14, 2) != 8) {
        why = "its image is not 32 x 32 with 8 bits a pixel";
        return false;
    }
    // The image header starts with its own size, so the palette follows it whatever its length.
    // With a 40-byte header at offset 22, the palette is at 62, the colours at 1086, the mask at
    // 2110 and the end at 2238.
    const std::size_t palette = image + LittleAt(bytes, image, 4);
    const std::size_t colours = palette + 256 * 4;
    const std::size_t mask = colours + 32 * 32;  // 32 bytes fill a row exactly
    if (bytes.size() < mask + 32 * 4) {
        why = "it is cut short";
        return false;
    }
    icon.side = side;
    icon.pixels.resize(32 * 32);
    for (int row = 0; row < 32; ++row) {
        const int stored = 31 - row;  // bottom row first
        for (int column = 0; column < 32; ++column) {
            const std::size_t entry = palette + 4 * bytes[colours + stored * 32 + column];
            // Mask bits run from the highest down, so column 10 is bit 0x20 of the row's second
            // byte.
            const bool seeThrough = (bytes[mask + stored * 4 + column / 8] & (0x80 >> (column % 8))) != 0;
            // Palette entries are stored blue, green, red.
            icon.pixels[row * 32 + column] =
                Rgba{bytes[entry + 2], bytes[entry + 1], bytes[entry], seeThrough ? 0 : 255};
        }
    }
    return true;
}

// Flat colours in whole-number squares deflate to well under this, where stored rows took up to 257 KiB.
constexpr std::uintmax_t kLargestPictureBytes = 8192;

// Decoded by libpng, so the writer's own idea of the format is not what checks it.
bool CheckPicture(const IconImage& icon, int size, const char* path) {
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    // The error has to be tested first: on failure file_size returns the largest value, which
    // would be reported as an oversized picture. A missing file goes on to libpng, which names the
    // real reason.
    if (!error && bytes > kLargestPictureBytes) {
        std::printf("%s: %ju bytes, more than %ju: its rows are not deflated\n", path, bytes, kLargestPictureBytes);
        return false;
    }
    png_image picture{};
    picture.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&picture, path)) {
        std::printf("%s: not a readable PNG: %s\n", path, picture.message);
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE, which works out the buffer from it: four bytes
    // a pixel.
    picture.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(picture));
    if (!png_image_finish_read(&picture, nullptr, pixels.data(), 0, nullptr)) {
        std::printf("%s: cannot be decoded: %s\n", path, picture.message);
        return false;
    }
    // The loop below indexes the buffer by size, so a picture of other dimensions has to be turned
    // away first.
    if (static_cast<int>(picture.width) != size || static_cast<int>(picture.height) != size) {
        std::printf("%s: expected %d x %d, got %u x %u\n", path, size, size, picture.width, picture.height);
        return false;
    }
    const int scale = size / icon.side;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Integer division maps each square back to its icon pixel: at size 64 the scale is 2,
            // and x = 5 belongs to icon column 2.
            const Rgba& expected = icon.pixels[(y / scale) * icon.side + x / scale];
            const png_byte* got = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            // A see-through pixel's colour is never shown, so only its alpha counts.
            const bool same = expected.alpha == 0 ? got[3] == 0
                                                  : got[0] == expected.red && got[1] == expected.green &&
                                                        got[2] == expected.blue && got[3] == 255;
            if (!same) {
                std::printf("%s: pixel (%d, %d): expected rgba(%d, %d, %d, %d), got rgba(%d, %d, %d, %d)\n", path, x, y,
                            expected.red, expected.green, expected.blue, expected.alpha, got[0], got[1], got[2],
                            got[3]);
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name and the icon make two arguments and each picture adds a pair, so a valid
    // count is even and at least 4.
    if (argc < 4 || argc % 2 != 0) {
        std::fprintf(stderr,
                     "usage: icon_pictures_check <gravola.ico> <size> <picture.png> "
                     "[<size> <picture.png>]...\n");
        return 2;
    }
    IconImage icon;
    std::string why;
    if (!ReadIcon(argv[1], icon, why)) {
        std::printf("%s: %s\n", argv[1], why.c_str());
        return 1;
    }
    bool allMatch = true;
    for (int at = 2; at + 1 < argc; at += 2) {
        const int size = std::stoi(argv[at]);
        if (size % icon.side != 0) {
            std::printf("%d is not a whole-number scaling of the icon's %d pixels\n", size, icon.side);
            allMatch = false;
            continue;
        }
        // CheckPicture stands left of && so that it still runs after an earlier failure and every
        // bad picture gets its own message.
        allMatch = CheckPicture(icon, size, argv[at + 1]) && allMatch;
    }
    return allMatch ? 0 : 1;
}
