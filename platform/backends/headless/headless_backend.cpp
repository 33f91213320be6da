// The headless backend: no window system, a virtual clock that jumps to what is due next, and a record of it all.
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "headless.h"

namespace {

// An event with the virtual microsecond it is due at. HeadlessQueueEvent puts it in its place by
// time, and BackendPollEvent takes it out once the clock has reached that time, whether the layer
// polls or waits.
struct QueuedEvent {
    BackendEvent event;
    std::uint64_t at;
};

// Only BackendWaitEvent moves the clock, and only forward; no real time enters it, so a run gives
// the same times again.
std::uint64_t now;
std::deque<QueuedEvent> queued;  // in the order of their times
// A surface's id is its index here, so a destroyed one keeps its entry. Making another may move
// the entries, which ends the use of pointers into them.
std::vector<HeadlessSurface> surfaces;
std::vector<HeadlessSound> sounds;
std::vector<std::string> messages;
std::string clipboard;
bool menuLoopRuns = false;
bool audioDevice = true;
int workAreaWidth = 1024;
int workAreaHeight = 768;
int activeSurface = -1;
HeadlessTextInput textInput = {-1, 0, 0, 0, 0};

// Null for an id out of range, -1 included. A destroyed surface is still found, so callers that
// care must look at alive or shown.
HeadlessSurface* FindSurface(int surface) {
    if (surface < 0 || surface >= static_cast<int>(surfaces.size())) return nullptr;
    return &surfaces[static_cast<std::size_t>(surface)];
}

}  // namespace

// Surface ids start from 0 again afterwards, so ids from before must not be used any more.
void HeadlessReset() {
    queued.clear();
    surfaces.clear();
    sounds.clear();
    messages.clear();
    clipboard.clear();
    audioDevice = true;
    activeSurface = -1;
    textInput = {-1, 0, 0, 0, 0};
}

void HeadlessQueueEvent(const BackendEvent& event, std::uint64_t at) {
    // A time already past becomes the present one, so that taking the event can't turn the clock
    // back.
    if (at < now) at = now;
    // The search runs from the back and passes only later events, so equal times keep the order of
    // queueing: with 100, 200 and 200 waiting, a new 200 goes last and a 150 goes after the 100.
    auto place = queued.end();
    while (place != queued.begin() && (place - 1)->at > at) --place;
    queued.insert(place, {event, at});
}

// Both events carry the same time; the release follows the press because equal times stay in
// queueing order. Only the press types the character.
void HeadlessQueueKeyPress(unsigned virtualKey, unsigned char character, std::uint64_t at) {
    BackendEvent event = {};
    event.kind = BACKEND_KEY_DOWN;
    event.virtualKey = virtualKey;
    event.character = character;
    HeadlessQueueEvent(event, at);
    event.kind = BACKEND_KEY_UP;
    event.character = 0;
    HeadlessQueueEvent(event, at);
}

std::size_t HeadlessPendingEvents() { return queued.size(); }

const std::vector<HeadlessSurface>& HeadlessSurfaces() { return surfaces; }

int HeadlessActiveSurface() { return activeSurface; }

const HeadlessSurface* HeadlessSurfaceTitled(const std::string& title) {
    for (const HeadlessSurface& surface : surfaces)
        if (surface.alive && surface.shown && surface.title == title) return &surface;
    return nullptr;
}

const std::vector<HeadlessSound>& HeadlessSounds() { return sounds; }
void HeadlessSetAudioDevice(bool present) { audioDevice = present; }
const std::vector<std::string>& HeadlessMessages() { return messages; }

void HeadlessSetWorkArea(int width, int height) {
    workAreaWidth = width;
    workAreaHeight = height;
}

bool BackendStart() { return true; }

std::uint64_t BackendNow() { return now; }

// Never moves the clock: an event due later stays queued. Looking at the front is enough, as the
// queue is in time order.
bool BackendPollEvent(BackendEvent* event) {
    if (queued.empty() || queued.front().at > now) return false;
    *event = queued.front().event;
    queued.pop_front();
    return true;
}

bool BackendWaitEvent(std::uint64_t deadline, BackendEvent* event) {
    // An event due exactly at the deadline still counts. With the clock at 1000 and an event at
    // 5000, a deadline of 8000 moves the clock to 5000 and delivers it; a deadline of 3000 moves
    // the clock to 3000 and returns false.
    if (!queued.empty() && queued.front().at <= deadline) {
        if (queued.front().at > now) now = queued.front().at;
        return BackendPollEvent(event);
    }
    // Every queued time is within this largest deadline, so coming here with it means that the
    // queue is empty.
    if (deadline == kBackendForever) {
        // Nothing will ever happen: a real desktop would wait for the player, a test would hang.
        std::fprintf(stderr, "headless backend: waiting for input that no test queued\n");
        std::abort();
    }
    if (deadline > now) now = deadline;
    return false;
}

// The id is the count of surfaces before this one is added. It starts alive, hidden and enabled,
// with no frame and no icon.
int BackendCreateSurface(int width, int height, int x, int y, const char* title, const SurfaceFrame& frame) {
    // clang-format off
    surfaces.push_back({static_cast<int>(surfaces.size()), true, false, title ? title : "", x, y, width, height, {}, 0,
                        {}, frame, true, 0});
    // clang-format on
    return surfaces.back().id;
}

void BackendDestroySurface(int surface) {
    if (HeadlessSurface* found = FindSurface(surface)) found->alive = found->shown = false;
}

void BackendShowSurface(int surface, bool shown) {
    if (HeadlessSurface* found = FindSurface(surface)) found->shown = shown;
}

void BackendActivateSurface(int surface) {
    // A hidden surface can't take the keyboard: the request is neither counted nor remembered.
    if (HeadlessSurface* found = FindSurface(surface); found && found->shown) {
        ++found->activations;
        activeSurface = surface;
    }
}

void BackendEnableSurface(int surface, bool enabled) {
    if (HeadlessSurface* found = FindSurface(surface)) found->enabled = enabled;
}

void BackendSetSurfaceTitle(int surface, const char* title) {
    if (HeadlessSurface* found = FindSurface(surface)) found->title = title ? title : "";
}

bool BackendShowsSurfaceIcons() { return true; }

void BackendSetSurfaceIcon(int surface, const SurfaceIcon* icons, int count) {
    HeadlessSurface* found = FindSurface(surface);
    if (!found) return;
    found->iconSizes.clear();
    for (int index = 0; index < count; ++index) found->iconSizes.push_back(icons[index].width);
}

void BackendPresentSurface(int surface, const std::uint32_t* pixels, int width, int height) {
    HeadlessSurface* found = FindSurface(surface);
    if (!found) return;
    // The recorded size follows the latest frame, not the size given at creation.
    found->width = width;
    found->height = height;
    // The pixels are copied, rows packed without gaps, so the caller may reuse its buffer; 2 x 3
    // reads six of them.
    found->frame.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    ++found->presentCount;
}

void BackendWorkArea(int* width, int* height) {
    *width = workAreaWidth;
    *height = workAreaHeight;
}

namespace {
// Loaded sounds outlive HeadlessReset: the layer keeps their ids from one test to the next.
std::vector<HeadlessSound> loadedSounds;  // by id; a freed one has no channels
// Counted apart, because freed sounds keep their slots and the vector never shrinks.
std::size_t loadedCount = 0;
}  // namespace

int BackendLoadSound(const std::int16_t* samples, std::size_t frames, int rate, int channels) {
    // Refusing 0 channels also keeps that value free to mark an empty slot.
    if ((channels != 1 && channels != 2) || rate <= 0) return -1;
    std::size_t id = 0;
    while (id < loadedSounds.size() && loadedSounds[id].channels != 0) ++id;
    // The lowest freed slot is used first: with 0, 1 and 2 loaded and 1 freed, the next id is 1.
    // The list grows only when no slot is free.
    if (id == loadedSounds.size()) loadedSounds.emplace_back();
    loadedSounds[id] = {0, std::vector<std::int16_t>(samples, samples + frames * static_cast<std::size_t>(channels)),
                        rate, channels};
    ++loadedCount;
    return static_cast<int>(id);
}

bool BackendPlayLoadedSound(int sound) {
    if (!audioDevice || sound < 0 || static_cast<std::size_t>(sound) >= loadedSounds.size()) return false;
    const HeadlessSound& loaded = loadedSounds[static_cast<std::size_t>(sound)];
    if (loaded.channels == 0) return false;
    // The record holds its own copy of the samples, stamped with the virtual time, so unloading
    // the sound later leaves it whole.
    sounds.push_back({now, loaded.samples, loaded.rate, loaded.channels});
    return true;
}

bool BackendStopSound() {
    if (!audioDevice) return false;
    // Recorded even when nothing plays, so a test sees each stop in order among the sounds.
    sounds.push_back({now, {}, 0, 0});
    return true;
}

void BackendUnloadSound(int sound) {
    if (sound < 0 || static_cast<std::size_t>(sound) >= loadedSounds.size()) return;
    HeadlessSound& loaded = loadedSounds[static_cast<std::size_t>(sound)];
    // Freeing the same id twice must not lower the count twice.
    if (loaded.channels == 0) return;
    loaded = {0, {}, 0, 0};
    --loadedCount;
}

std::size_t HeadlessLoadedSounds() { return loadedCount; }

void BackendStartTextInput(int surface, int x, int y, int width, int height) {
    textInput = {surface, x, y, width, height};
}
void BackendStopTextInput() { textInput = {-1, 0, 0, 0, 0}; }
HeadlessTextInput HeadlessTextInputPlace() { return textInput; }

void BackendSetClipboardText(const std::string& text) { clipboard = text; }
std::string BackendClipboardText() { return clipboard; }

void BackendMenuLoop(bool running) { menuLoopRuns = running; }
bool HeadlessMenuLoopRuns() { return menuLoopRuns; }

void BackendShowMessage(const char* caption, const char* text) {
    // Returns at once, as nobody is there to dismiss the message; a null caption or text is
    // recorded as empty.
    messages.push_back(std::string(caption ? caption : "") + "\n" + (text ? text : ""));
}

void BackendUnsupported(const char* what) {
    // A test must stop at the first call the layer would only pretend to make.
    std::fprintf(stderr, "headless backend: unsupported call: %s\n", what);
    std::abort();
}
