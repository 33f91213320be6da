// Saves a cut-out of the screen as an RGBA PNG, for the README's pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Row by row, each pixel's colour as the program names it, 0x00BBGGRR (red in the low byte), and whether it is
// shown; a pixel not shown is written fully transparent.
struct CutOutPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> colours;
    std::vector<bool> shown;
};

// False when the file cannot be written; nothing is promised about what it then holds.
bool WriteCutOutPng(const std::string& path, const CutOutPicture& picture);
