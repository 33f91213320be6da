// The icon's readable pixel map: a legend of colours and a 32 x 32 picture, as both icon generators read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kIconSize = 32;
constexpr int kTransparentIndex = 0;  // see-through pixels take palette entry 0, which is black

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

struct PixelMap {
    std::array<int, 256> paletteIndexOf{};  // by character
    std::vector<Rgb> palette{Rgb{}};        // entry 0 is for see-through pixels
    char transparentCharacter = 0;
    std::vector<std::string> rows;  // top row first
};

// Reads the map's text; on a fault, error says where and what ("line N: ...").
bool ParsePixelMap(const std::string& text, PixelMap& map, std::string& error);
int PaletteIndexAt(const PixelMap& map, int row, int column);
bool IsTransparentAt(const PixelMap& map, int row, int column);
// Reads and parses the file, printing "<tool>: <path>: <why>" on failure.
bool LoadPixelMap(const char* tool, const char* path, PixelMap& map);
