// The SDL backend's windows: a surface per window, its frames presented at the whole-number scale, and its icons.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "backend.h"
#include "changed_rows.h"
#include "codepage_1252.h"
#include "sdl_internal.h"
#include "sdl_scale.h"
#include "sdl_x11.h"
#include "sdl_x11_input.h"

// Draws rows [firstRow, lastRow) of a frame straight from the layer's pixels into the window's surface, scaled, and
// sends only them to the desktop: the surface holds the rest of the frame already. A surface that does not hold
// the last frame whole takes every row. A surface of another pixel format than the layer's takes the rows through
// one converted copy.
void ShowFrame(SdlSurface& surface, const std::uint32_t* pixels, int firstRow, int lastRow) {
    SDL_Surface* const holdingTheLastFrame = surface.pictureOn;
    surface.pictureOn = nullptr;
    const int scale = CurrentScale();
    const int width = surface.frameWidth * scale;
    const int height = surface.frameHeight * scale;
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(surface.window, &windowWidth, &windowHeight);
    if (windowWidth != width || windowHeight != height) {
        SDL_SetWindowSize(surface.window, width, height);
    }
    SDL_Surface* target = SDL_GetWindowSurface(surface.window);
    if (target == nullptr) {
        return;
    }
    // The window may not have taken its new size yet: draw what fits.
    const int columns = SDL_min(width, target->w);
    const int rows = SDL_min(height, target->h);
    if (target != holdingTheLastFrame || target->w != width || target->h != height) {
        firstRow = 0;
        lastRow = surface.frameHeight;
    }
    const int top = firstRow * scale;
    const int bandRows = SDL_min(lastRow * scale, rows) - top;
    if (columns <= 0 || bandRows <= 0) {
        return;
    }
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        return;
    }
    const std::uint32_t* band = pixels + static_cast<std::ptrdiff_t>(firstRow) * surface.frameWidth;
    auto* bandTarget = static_cast<std::uint8_t*>(target->pixels) + static_cast<std::ptrdiff_t>(top) * target->pitch;
    if (target->format->format == SDL_PIXELFORMAT_RGB888 || target->format->format == SDL_PIXELFORMAT_ARGB8888) {
        ScaleFrameInto(band, surface.frameWidth, scale, reinterpret_cast<std::uint32_t*>(bandTarget), target->pitch,
                       columns, bandRows);
    } else {
        backend.scaledFrame.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(bandRows));
        const int pitch = columns * static_cast<int>(sizeof(std::uint32_t));
        ScaleFrameInto(band, surface.frameWidth, scale, backend.scaledFrame.data(), pitch, columns, bandRows);
        SDL_ConvertPixels(columns, bandRows, SDL_PIXELFORMAT_RGB888, backend.scaledFrame.data(), pitch,
                          target->format->format, bandTarget, target->pitch);
    }
    if (SDL_MUSTLOCK(target)) {
        SDL_UnlockSurface(target);
    }
    const SDL_Rect sent{0, top, columns, bandRows};
    SDL_UpdateWindowSurfaceRects(surface.window, &sent, 1);
    if (columns == width && rows == height) {
        surface.pictureOn = target;
    }
}

// The window's surface still holds the last frame: putting it on the window again needs no copy.
void ShowFrameAgain(SdlSurface& surface) {
    if (surface.pictureOn != nullptr && SDL_GetWindowSurface(surface.window) == surface.pictureOn) {
        SDL_UpdateWindowSurface(surface.window);
    }
}

namespace {

// Gives the desktop a window's icon. Over X11 every picture goes, for the desktop to choose the size; elsewhere SDL
// takes one picture: the largest.
void SendIcon(SDL_Window* window, const SurfaceIcon* icons, int count) {
    if (X11SetIcons(window, icons, count)) {
        return;
    }
    const SurfaceIcon* largest = std::max_element(icons, icons + count, [](const SurfaceIcon& a, const SurfaceIcon& b) {
        return a.width * a.height < b.width * b.height;
    });
    if (largest == icons + count || largest->width <= 0 || largest->height <= 0) {
        return;
    }
    // SDL only reads the pixels, whatever its signature says.
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(largest->pixels), largest->width, largest->height,
                                           32, largest->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}

}  // namespace

// Gives the desktop the icon kept back for the window, and lets the copy go.
void GiveIconKeptBack(SdlSurface& surface) {
    if (!surface.iconKeptBack) {
        return;
    }
    std::vector<SurfaceIcon> icons = surface.iconSizes;
    const std::uint32_t* pixels = surface.iconPixels.data();
    for (SurfaceIcon& icon : icons) {
        icon.pixels = pixels;
        pixels += static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height);
    }
    SendIcon(surface.window, icons.data(), static_cast<int>(icons.size()));
    // Assigned anew, where = {} would empty them and keep their memory.
    surface.iconKeptBack = false;
    surface.iconPixels = std::vector<std::uint32_t>();
    surface.iconSizes = std::vector<SurfaceIcon>();
}

int BackendCreateSurface(int width, int height, int x, int y, const char* title, const SurfaceFrame& frame) {
    if (backend.scale == 0) {
        SDL_Rect usable;
        backend.scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? ScaleForScreen(usable.h, height) : 1;
    }
    const int scale = backend.scale;
    SDL_Window* window = nullptr;
    // A dialog stays out of the taskbar, as Windows keeps owned windows out of it.
    const Uint32 flags = SDL_WINDOW_HIDDEN | (frame.owner >= 0 ? SDL_WINDOW_SKIP_TASKBAR : 0);
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, frame.dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
    InUtf8Locale([&] {
        window = SDL_CreateWindow(Utf8FromWindows1252(title).c_str(), x * scale, y * scale, width * scale,
                                  height * scale, flags);
    });
    if (window == nullptr) {
        std::fprintf(stderr, "gravola: cannot make a window: %s\n", SDL_GetError());
        return -1;
    }
    SdlSurface* owner = FindSurface(frame.owner);
    if (owner != nullptr) {
        SDL_SetWindowModalFor(window, owner->window);
    }
    X11BoundInputQueue(window);
    SDL_Window* leader = MainWindow() != nullptr ? MainWindow() : window;
    X11DescribeFrame(window, owner != nullptr ? owner->window : nullptr, leader, frame);
    backend.surfaces.push_back({window, SDL_GetWindowID(window), frame, true, 0, 0, {}, nullptr, false, {}, {}});
    return static_cast<int>(backend.surfaces.size() - 1);
}

void BackendDestroySurface(int id) {
    if (SdlSurface* surface = FindSurface(id)) {
        SDL_DestroyWindow(surface->window);
        *surface = {nullptr, 0, {}, false, 0, 0, {}, nullptr, false, {}, {}};
    }
}

void BackendShowSurface(int id, bool shown) {
    SdlSurface* surface = FindSurface(id);
    if (surface == nullptr) {
        return;
    }
    if (shown) {
        SDL_ShowWindow(surface->window);
    } else {
        SDL_HideWindow(surface->window);
    }
}

void BackendActivateSurface(int id) {
    SdlSurface* surface = FindSurface(id);
    if (surface == nullptr || (SDL_GetWindowFlags(surface->window) & SDL_WINDOW_SHOWN) == 0) {
        return;
    }
    SDL_RaiseWindow(surface->window);
    // Without a window manager nobody answers the raise's request for the keyboard, and a closed dialog would
    // leave the keyboard with no window at all.
    if (SDL_GetKeyboardFocus() != surface->window) {
        SDL_SetWindowInputFocus(surface->window);
    }
}

void BackendEnableSurface(int id, bool enabled) {
    SdlSurface* surface = FindSurface(id);
    if (surface == nullptr || surface->enabled == enabled) {
        return;
    }
    surface->enabled = enabled;
    X11SetFrameEnabled(surface->window, surface->desktopFrame, enabled);
}

void BackendSetSurfaceTitle(int id, const char* title) {
    if (SdlSurface* surface = FindSurface(id)) {
        InUtf8Locale([&] { SDL_SetWindowTitle(surface->window, Utf8FromWindows1252(title).c_str()); });
    }
}

// Before the program's first picture the pictures are kept, to go to the desktop once it is up.
bool BackendShowsSurfaceIcons() { return true; }

void BackendSetSurfaceIcon(int id, const SurfaceIcon* icons, int count) {
    SdlSurface* surface = FindSurface(id);
    if (surface == nullptr || count <= 0) {
        return;
    }
    if (backend.pictureUp) {
        SendIcon(surface->window, icons, count);
        return;
    }
    std::size_t total = 0;
    for (const SurfaceIcon* icon = icons; icon != icons + count; ++icon) {
        if (icon->width > 0 && icon->height > 0) {
            total += static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height);
        }
    }
    surface->iconKeptBack = true;
    surface->iconSizes.clear();
    surface->iconPixels.clear();
    surface->iconPixels.reserve(total);
    for (const SurfaceIcon* icon = icons; icon != icons + count; ++icon) {
        if (icon->width > 0 && icon->height > 0) {
            surface->iconSizes.push_back({nullptr, icon->width, icon->height});
            surface->iconPixels.insert(surface->iconPixels.end(), icon->pixels,
                                       icon->pixels + static_cast<std::size_t>(icon->width) * icon->height);
        }
    }
}

// Only the rows that differ from the last frame are scaled and sent, as long as the window's surface holds that
// frame: at a scale of 3 the whole frame is nine times its pixels, for the program and the X server alike.
void BackendPresentSurface(int id, const std::uint32_t* pixels, int width, int height) {
    SdlSurface* surface = FindSurface(id);
    if (surface == nullptr || width <= 0 || height <= 0) {
        return;
    }
    int first = 0;
    int last = height;
    const std::size_t rowPixels = static_cast<std::size_t>(width);
    if (surface->pictureOn != nullptr && surface->frameWidth == width && surface->frameHeight == height) {
        ChangedRows(surface->lastFrame.data(), pixels, width, height, &first, &last);
        std::copy(
            pixels + rowPixels * static_cast<std::size_t>(first), pixels + rowPixels * static_cast<std::size_t>(last),
            surface->lastFrame.begin() + static_cast<std::ptrdiff_t>(rowPixels * static_cast<std::size_t>(first)));
    } else {
        surface->lastFrame.assign(pixels, pixels + rowPixels * static_cast<std::size_t>(height));
    }
    surface->frameWidth = width;
    surface->frameHeight = height;
    if (first < last) {
        ShowFrame(*surface, pixels, first, last);
    }
    StartWhatWaitedForThePicture();
}

void BackendWorkArea(int* width, int* height) {
    SDL_Rect usable{0, 0, 640, 480};
    if (!backend.videoUp || SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = {0, 0, 640, 480};
    }
    *width = usable.w / CurrentScale();
    *height = usable.h / CurrentScale();
}
