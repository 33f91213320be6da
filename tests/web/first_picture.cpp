// Writes the native program's first picture, as the headless backend shows it, for the browser tests to hold the
// page's against: "width height\n" and then width x height 0x00RRGGBB pixels, four little-endian bytes each.
#include <windows.h>

#include <cstdio>

#include "headless.h"

int main() {
    // The program runs to its first picture and then, a second later, is closed as the desktop's close box does.
    BackendEvent close = {};
    close.kind = BACKEND_CLOSE;
    close.surface = 0;
    HeadlessQueueEvent(close, 1000000);
    static char emptyCommandLine[] = "";
    WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
    if (HeadlessSurfaces().empty() || HeadlessSurfaces()[0].frame.empty()) {
        std::fprintf(stderr, "first_picture: the program showed no picture\n");
        return 1;
    }
    const HeadlessSurface& main = HeadlessSurfaces()[0];
    std::printf("%d %d\n", main.width, main.height);
    for (const std::uint32_t pixel : main.frame) {
        const unsigned char bytes[4] = {static_cast<unsigned char>(pixel), static_cast<unsigned char>(pixel >> 8),
                                        static_cast<unsigned char>(pixel >> 16), 0};
        std::fwrite(bytes, 1, 4, stdout);
    }
    return 0;
}
