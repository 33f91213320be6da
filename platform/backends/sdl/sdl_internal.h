// What the SDL backend's files share: its surfaces, its state, and the helpers more than one of them calls.
#pragma once

#include <SDL.h>

#include <clocale>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "backend.h"

struct SdlSurface {
    SDL_Window* window;
    Uint32 windowId;
    SurfaceFrame desktopFrame;
    bool enabled;
    int frameWidth, frameHeight;  // of the last frame presented
    // The last frame presented, to find the rows a new one changes: only those are scaled and sent.
    std::vector<std::uint32_t> lastFrame;
    // The window's own surface while it holds the whole last frame, to show again whenever the desktop has lost
    // the window's pixels, and to draw only the changed rows into; null once SDL may have made it anew, when the
    // layer's present on the exposure redraws it whole.
    SDL_Surface* pictureOn;
    // An icon not yet given to the desktop: its pictures' pixels one after the other, and each one's size.
    bool iconKeptBack;
    std::vector<std::uint32_t> iconPixels;
    std::vector<SurfaceIcon> iconSizes;
};

struct SdlBackend {
    bool videoUp;
    Uint64 counterAtStart;
    Uint64 counterFrequency;
    // Fixed by the first surface made, the main window, and then used for every surface.
    int scale;
    std::vector<SdlSurface> surfaces;  // by id; a destroyed surface keeps its slot with no window
    std::vector<std::uint32_t> scaledFrame;
    std::uint64_t lastPump;  // when the X connection was last read, in microseconds
    // Characters of a text event not yet handed out, one event each, and the surface they were typed into.
    std::string pendingText;
    int pendingTextSurface;
    std::set<std::string> unsupportedSaid;  // the calls the layer does not support that the program met
    bool pictureUp;                         // the program's first picture is up, or it has waited before any
};

extern SdlBackend backend;

int CurrentScale();
SdlSurface* FindSurface(int id);
int SurfaceOfWindow(Uint32 windowId);
SDL_Window* MainWindow();
void StartWhatWaitedForThePicture();

// In sdl_window.cpp.
void ShowFrame(SdlSurface& surface, const std::uint32_t* pixels, int firstRow, int lastRow);
void ShowFrameAgain(SdlSurface& surface);
void GiveIconKeptBack(SdlSurface& surface);

// Runs work in a UTF-8 locale. SDL turns window titles into the locale's character set for X11 and sets no
// title at all when that fails, as it does in the program's C locale for any accented letter; its message box
// draws with the locale's fonts. The locale stays C otherwise: SDL 2.26 reads past a buffer when a key types
// a non-ASCII character in a UTF-8 locale.
template <typename Work>
void InUtf8Locale(Work work) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current != nullptr ? current : "C";
    std::setlocale(LC_CTYPE, "C.UTF-8");
    work();
    std::setlocale(LC_CTYPE, saved.c_str());
}

// For the tests: how many times the program has gone to wait for input with nothing left to do, all it was given
// before handled.
std::uint64_t SdlIdleWaits();
