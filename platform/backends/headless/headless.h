// What tests see of the headless backend: a virtual clock, injected input, shown frames and played sounds.
// A wait with no deadline and nothing queued, which on a desktop waits for the player, ends the test program with a
// message instead of hanging it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backend.h"

// Forgets every surface, queued event, sound and clipboard text; the clock goes on from where it is.
void HeadlessReset();

// Queues an event for the layer to take at virtual time at (microseconds; now or later).
void HeadlessQueueEvent(const BackendEvent& event, std::uint64_t at);
// Queues a key press (down, then up) at the given time; character is what the key types.
void HeadlessQueueKeyPress(unsigned virtualKey, unsigned char character, std::uint64_t at);
// Events queued but not yet taken.
std::size_t HeadlessPendingEvents();

struct HeadlessSurface {
    int id;
    bool alive;
    bool shown;
    std::string title;
    int x, y;
    int width, height;
    std::vector<std::uint32_t> frame;  // the last frame presented, 0x00RRGGBB
    int presentCount;
    std::vector<int> iconSizes;  // the edge of each picture of the icon, in the order given
    SurfaceFrame desktopFrame;
    bool enabled;
    int activations;  // how often the layer gave it the keyboard
};
// Every surface made since the last reset, alive or not, by id.
const std::vector<HeadlessSurface>& HeadlessSurfaces();
// The surface last given the keyboard, or -1.
int HeadlessActiveSurface();
// The live, shown surface with this title, or null.
const HeadlessSurface* HeadlessSurfaceTitled(const std::string& title);

struct HeadlessSound {
    std::uint64_t at;  // virtual microseconds
    std::vector<std::int16_t> samples;
    int rate;
    int channels;
};
// Every sound started since the last reset; a stop shows as a sound of no samples.
const std::vector<HeadlessSound>& HeadlessSounds();
// Whether playing and stopping find an audio device (default true).
void HeadlessSetAudioDevice(bool present);
// How many sounds are loaded and not yet freed; HeadlessReset leaves them.
std::size_t HeadlessLoadedSounds();

// Where the layer last said a text box has the keyboard (BackendStartTextInput), or surface -1 when none has.
struct HeadlessTextInput {
    int surface;
    int x, y, width, height;
};
HeadlessTextInput HeadlessTextInputPlace();
// Whether the layer said a menu loop runs (BackendMenuLoop).
bool HeadlessMenuLoopRuns();

// Messages shown with BackendShowMessage: caption, a line feed, then the text.
const std::vector<std::string>& HeadlessMessages();

// The work area BackendWorkArea reports (default 1024 x 768 less nothing).
void HeadlessSetWorkArea(int width, int height);
