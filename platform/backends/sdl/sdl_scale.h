// [departure whole-number-scale] The whole-number scale at which the SDL backend shows every surface, and the copy
// that puts a frame on screen at it.
#pragma once

#include <cstdint>

// The largest factor that keeps the main window within two thirds of the usable screen height, at least 1.
constexpr int ScaleForScreen(int usableHeight, int mainWindowHeight) {
    if (mainWindowHeight <= 0 || usableHeight <= 0) {
        return 1;
    }
    const int scale = (2 * usableHeight) / (3 * mainWindowHeight);
    return scale < 1 ? 1 : scale;
}

// Screen pixels back to surface pixels; rounds towards minus infinity, since a captured mouse goes negative.
constexpr int Unscale(int screenCoordinate, int scale) {
    const int quotient = screenCoordinate / scale;
    return (screenCoordinate % scale != 0 && screenCoordinate < 0) ? quotient - 1 : quotient;
}

// Copies a frame of frameWidth-pixel rows into rows of 32-bit pixels targetPitch bytes apart, each pixel a
// scale x scale square, and only the top-left columns x rows of that picture (a window not yet grown to its
// size takes what fits). Each source pixel is read once; each scaled row after the first of its square is a copy.
void ScaleFrameInto(const std::uint32_t* frame, int frameWidth, int scale, std::uint32_t* target, int targetPitch,
                    int columns, int rows);
