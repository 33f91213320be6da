// Keeps SDL 2.26 off a Wayland compositor it would crash on, deciding before SDL_Init tries its drivers, and off the
// drivers that show nothing unless the player asked for one.
#pragma once

#include <string>
#include <string_view>

// Whether a comma-separated list of SDL video drivers names Wayland, as SDL 2.26 matches an entry: the whole entry,
// in any case, no spaces trimmed.
bool VideoDriversNameWayland(std::string_view drivers);
// The same list with the entries naming Wayland, and the empty ones SDL skips, taken out.
std::string VideoDriversWithoutWayland(std::string_view drivers);

// Why SDL must not try the Wayland compositor it would connect to, or nullptr where it may: where the compositor
// offers what SDL needs, or where there is none to connect to (SDL then moves on to its next driver by itself).
const char* WaylandCompositorUnfitForSdl();

// SDL 2.26 crashes inside SDL_Init on a compositor without a seat, where no handler can recover; so the compositor
// is asked for its globals here first, with libwayland-client, and left out of SDL's drivers when it lacks them.
// Before SDL_Init: where SDL would try Wayland and the compositor is unfit, sets SDL's driver list to the others.
// Returns the reason Wayland was passed over, or nullptr; *nothingElse says that no other driver was left to try.
const char* PassOverAnUnfitWayland(bool* nothingElse);

// Whether SDL's chosen driver shows nothing on any screen (offscreen, or dummy and its evdev variant) though the
// player's SDL_VIDEODRIVER, as SDL matches its entries, did not name it: SDL's fall-back where no display answered.
bool FellBackToAnUnseenDriver(std::string_view chosen, std::string_view asked);
