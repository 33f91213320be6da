// Saves a cut-out of the screen as an RGBA PNG, for the README's pictures.
#include "screenshot_png.h"

#include <png.h>

#include <cstdio>

// Checks that both pixel lists match the picture's size, then streams it through libpng one row at
// a time, turning each colour and its shown flag into four bytes. An empty or mismatched picture
// is refused before the file is opened, so an existing file survives that case. Later failures
// release the libpng structures and close the file.
bool WriteCutOutPng(const std::string& path, const CutOutPicture& picture) {
    const std::size_t pixelCount = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    if (picture.width <= 0 || picture.height <= 0 || picture.colours.size() != pixelCount ||
        picture.shown.size() != pixelCount)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in any call below lands
    // in this cleanup branch. The null test comes first because png may itself be null.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 4);
    for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
        for (std::size_t x = 0; x < static_cast<std::size_t>(picture.width); ++x) {
            const std::size_t index = y * static_cast<std::size_t>(picture.width) + x;
            const std::uint32_t colour = picture.colours[index];
            png_byte* pixel = &row[x * 4];
            // Red sits in the low byte, so 0x00FF8040 is written as 40 80 FF, followed by the
            // alpha.
            pixel[0] = static_cast<png_byte>(colour);
            pixel[1] = static_cast<png_byte>(colour >> 8);
            pixel[2] = static_cast<png_byte>(colour >> 16);
            pixel[3] = picture.shown[index] ? 0xFF : 0x00;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last buffered bytes may fail to reach the disk only at this close.
    return std::fclose(file) == 0;
}
