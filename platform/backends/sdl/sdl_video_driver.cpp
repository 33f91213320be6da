// Keeps SDL 2.26 off a Wayland compositor it would crash on, deciding before SDL_Init tries its drivers, and off the
// drivers that show nothing unless the player asked for one.
#include "sdl_video_driver.h"

#include <SDL.h>
#include <wayland-client.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// An entry of a driver list names a driver as SDL 2.26 matches it: the whole entry, in any case.
bool NamesDriver(std::string_view entry, std::string_view driver) {
    if (entry.size() != driver.size()) {
        return false;
    }
    for (std::size_t i = 0; i < entry.size(); ++i) {
        const char c = entry[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != driver[i]) {
            return false;
        }
    }
    return true;
}

bool NamesWayland(std::string_view entry) { return NamesDriver(entry, "wayland"); }

bool ListNames(std::string_view drivers, std::string_view driver) {
    for (;;) {
        const std::size_t comma = drivers.find(',');
        if (NamesDriver(drivers.substr(0, comma), driver)) {
            return true;
        }
        if (comma == std::string_view::npos) {
            return false;
        }
        drivers.remove_prefix(comma + 1);
    }
}

struct OfferedGlobals {
    bool seat = false;
    bool desktopWindows = false;
};

void NoteGlobal(void* data, wl_registry* /*registry*/, std::uint32_t /*name*/, const char* interface,
                std::uint32_t /*version*/) {
    auto* offered = static_cast<OfferedGlobals*>(data);
    if (std::strcmp(interface, "wl_seat") == 0) {
        offered->seat = true;
    } else if (std::strcmp(interface, "xdg_wm_base") == 0) {
        offered->desktopWindows = true;
    }
}

void IgnoreGlobalRemoval(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener kGlobalsListener = {NoteGlobal, IgnoreGlobalRemoval};

void DropWaylandLog(const char* /*format*/, va_list /*arguments*/) {}

// libwayland's own default, which has no getter to restore it by.
void WaylandLogToStderr(const char* format, va_list arguments) { std::vfprintf(stderr, format, arguments); }

}  // namespace

bool VideoDriversNameWayland(std::string_view drivers) { return ListNames(drivers, "wayland"); }

bool FellBackToAnUnseenDriver(std::string_view chosen, std::string_view asked) {
    for (const std::string_view unseen : {"offscreen", "dummy", "evdev"}) {
        if (NamesDriver(chosen, unseen)) {
            return !ListNames(asked, unseen);
        }
    }
    return false;
}

std::string VideoDriversWithoutWayland(std::string_view drivers) {
    std::string kept;
    for (;;) {
        const std::size_t comma = drivers.find(',');
        const std::string_view entry = drivers.substr(0, comma);
        if (!entry.empty() && !NamesWayland(entry)) {
            if (!kept.empty()) {
                kept += ',';
            }
            kept += entry;
        }
        if (comma == std::string_view::npos) {
            return kept;
        }
        drivers.remove_prefix(comma + 1);
    }
}

const char* WaylandCompositorUnfitForSdl() {
    // Where SDL's own attempt would not connect either, libwayland's complaint is SDL's to make, if it gets there.
    wl_log_set_handler_client(DropWaylandLog);
    wl_display* display = wl_display_connect(nullptr);
    wl_log_set_handler_client(WaylandLogToStderr);
    if (display == nullptr) {
        return nullptr;
    }
    OfferedGlobals offered;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kGlobalsListener, &offered);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered) {
        return "the compositor did not answer";
    }
    // SDL 2.26 sets up its pointer on the seat without checking there is one.
    if (!offered.seat) {
        return "the compositor offers no seat (keyboard or pointer), and SDL 2.26 crashes without one";
    }
    // Without xdg_wm_base, libdecor's window frames crash in SDL_Init, and without them no window would show.
    if (!offered.desktopWindows) {
        return "the compositor offers no desktop windows (xdg_wm_base), and SDL 2.26 crashes without them";
    }
    return nullptr;
}

const char* PassOverAnUnfitWayland(bool* nothingElse) {
    *nothingElse = false;
    std::string drivers;
    if (const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER); chosen != nullptr && *chosen != '\0') {
        drivers = chosen;
    } else {
        // SDL's own order, every driver it was built with; dummy and evdev still need naming alone to be used.
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            drivers += (i > 0 ? "," : "");
            drivers += SDL_GetVideoDriver(i);
        }
    }
    if (!VideoDriversNameWayland(drivers)) {
        return nullptr;
    }
    const char* unfit = WaylandCompositorUnfitForSdl();
    if (unfit == nullptr) {
        return nullptr;
    }
    const std::string others = VideoDriversWithoutWayland(drivers);
    if (others.empty()) {
        *nothingElse = true;
        return unfit;
    }
    // Over the player's own SDL_VIDEODRIVER too: its other drivers still stand, in its order.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, others.c_str(), SDL_HINT_OVERRIDE);
    return unfit;
}
