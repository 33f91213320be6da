// The layout probe's input, waiting and screen over the native layer: the headless backend's queue, clock and frames.
#include "probe_platform.h"

#include <vector>

#include "headless.h"

namespace {

bool altDown;
bool shiftDown;

// What a key types on a desktop's keyboard: nothing while Alt is held, as the SDL backend reports it.
unsigned char TypedCharacter(WORD virtualKey) {
    if (altDown) return 0;
    if (virtualKey == VK_SPACE) return ' ';
    if (virtualKey >= '0' && virtualKey <= '9') return static_cast<unsigned char>(virtualKey);
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return static_cast<unsigned char>(shiftDown ? virtualKey : virtualKey + ('a' - 'A'));
    return 0;
}

bool IsExtended(WORD virtualKey) {
    return (virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN) || virtualKey == VK_INSERT || virtualKey == VK_DELETE;
}

// The shown surface that lies over a screen point, the one made last where several do.
const HeadlessSurface* SurfaceAt(POINT screen) {
    const std::vector<HeadlessSurface>& surfaces = HeadlessSurfaces();
    for (auto surface = surfaces.rbegin(); surface != surfaces.rend(); ++surface) {
        if (!surface->alive || !surface->shown) continue;
        if (screen.x >= surface->x && screen.y >= surface->y && screen.x < surface->x + surface->width &&
            screen.y < surface->y + surface->height)
            return &*surface;
    }
    return nullptr;
}

}  // namespace

void ProbeKey(WORD virtualKey, bool up) {
    if (virtualKey == VK_MENU) altDown = !up;
    if (virtualKey == VK_SHIFT) shiftDown = !up;
    BackendEvent event = {};
    event.kind = up ? BACKEND_KEY_UP : BACKEND_KEY_DOWN;
    event.virtualKey = virtualKey;
    event.extended = IsExtended(virtualKey);
    event.character = up ? 0 : TypedCharacter(virtualKey);
    HeadlessQueueEvent(event, BackendNow());
}

void ProbeMouseButton(POINT screen, bool down) {
    const HeadlessSurface* surface = SurfaceAt(screen);
    if (!surface) return;
    BackendEvent event = {};
    event.surface = surface->id;
    event.x = screen.x - surface->x;
    event.y = screen.y - surface->y;
    event.button = 1;
    event.kind = BACKEND_MOUSE_MOVE;
    HeadlessQueueEvent(event, BackendNow());
    event.kind = down ? BACKEND_MOUSE_DOWN : BACKEND_MOUSE_UP;
    HeadlessQueueEvent(event, BackendNow());
}

void ProbeSleep(DWORD milliseconds) {
    // The virtual clock moves only while the backend waits; what arrives meanwhile goes back in the queue.
    const std::uint64_t end = BackendNow() + std::uint64_t{milliseconds} * 1000;
    std::vector<BackendEvent> arrived;
    BackendEvent event;
    while (BackendNow() < end)
        if (BackendWaitEvent(end, &event)) arrived.push_back(event);
    for (const BackendEvent& each : arrived) HeadlessQueueEvent(each, BackendNow());
}

COLORREF ProbeScreenPixel(POINT screen) {
    const HeadlessSurface* surface = SurfaceAt(screen);
    if (!surface || surface->frame.empty()) return CLR_INVALID;
    const std::uint32_t pixel =
        surface->frame[static_cast<std::size_t>((screen.y - surface->y) * surface->width + (screen.x - surface->x))];
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// The layer draws its menus in "MS Sans Serif" 8, the face of its DEFAULT_GUI_FONT.
HFONT ProbeMenuFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
