// The floor the native program is measured against: the least an SDL2 program of the game window's size does,
// showing one picture the way the SDL backend shows a frame and waking at the 9x timer's 18.2 Hz.
//
//   gravola_floor   (runs until its window is closed or it is killed)
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The game window's frame: its client area and the menu bar above it.
constexpr int kWidth = 194;
constexpr int kHeight = 425;
// The Windows 9x clock's tick, the period of every timer the game sets before New.
constexpr double kTickMilliseconds = 54.925;
constexpr const char* kTitle = "gravola floor";

// Rows copied into the window's surface one memcpy each, as the backend copies at scale 1.
void Present(SDL_Window* window, const std::vector<std::uint32_t>& frame) {
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr) return;
    const int rows = SDL_min(kHeight, target->h);
    const int columns = SDL_min(kWidth, target->w);
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    for (int row = 0; row < rows; ++row) {
        std::memcpy(static_cast<std::uint8_t*>(target->pixels) + static_cast<std::ptrdiff_t>(row) * target->pitch,
                    frame.data() + static_cast<std::ptrdiff_t>(row) * kWidth,
                    static_cast<std::size_t>(columns) * sizeof(std::uint32_t));
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(window);
}

}  // namespace

int main(int /*argc*/, char** /*argv*/) {
    // The backend's own hints that change what SDL sets up.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "gravola_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow(kTitle, 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        std::fprintf(stderr, "gravola_floor: %s\n", SDL_GetError());
        return 1;
    }
    // A grey window with a black well, so that a grab of it tells a picture from an empty window.
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kWidth) * kHeight, 0x00C0C0C0u);
    for (int y = 40; y < 400; ++y)
        for (int x = 12; x < 112; ++x) frame[static_cast<std::size_t>(y * kWidth + x)] = 0;
    SDL_ShowWindow(window);
    Present(window, frame);

    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    long ticks = 0;
    for (;;) {
        const double now =
            1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(frequency);
        const double due = kTickMilliseconds * static_cast<double>(ticks + 1);
        if (now >= due) {
            ++ticks;  // the tick the game's rules take before New: nothing to draw
            continue;
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(due - now) + 1) == 0) continue;
        if (event.type == SDL_QUIT) break;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) Present(window, frame);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
