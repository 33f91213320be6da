// [departure whole-number-scale] The whole-number scale at which the SDL backend shows every surface.
#pragma once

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
