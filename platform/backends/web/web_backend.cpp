// The browser backend: each surface a canvas on the page's desktop, input from the page's queue, the wait an
// Asyncify import so that the program's message loops block as on Windows; the page's side is web_*.js.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "backend.h"
#include "changed_rows.h"
#include "codepage_1252.h"
#include "web_gamepad.h"
#include "web_imports.h"
#include "web_keymap.h"

namespace {

// The kinds of event the page queues and the fields of the raw event it writes, by the names its script uses
// (web_events.js): the page has their numbers and places only from here.
struct EventKindName {
    const char* name;
    BackendEventKind kind;
};
constexpr EventKindName kPageEventKinds[] = {
    {"keyDown", BACKEND_KEY_DOWN},         {"keyUp", BACKEND_KEY_UP},         {"mouseDown", BACKEND_MOUSE_DOWN},
    {"mouseUp", BACKEND_MOUSE_UP},         {"mouseMove", BACKEND_MOUSE_MOVE}, {"close", BACKEND_CLOSE},
    {"focusGained", BACKEND_FOCUS_GAINED}, {"focusLost", BACKEND_FOCUS_LOST}, {"character", BACKEND_CHARACTER},
};

struct EventFieldName {
    const char* name;
    std::size_t offset, size;
};
constexpr EventFieldName kRawEventFields[] = {
    {"kind", offsetof(WebRawEvent, kind), sizeof(WebRawEvent::kind)},
    {"surface", offsetof(WebRawEvent, surface), sizeof(WebRawEvent::surface)},
    {"x", offsetof(WebRawEvent, x), sizeof(WebRawEvent::x)},
    {"y", offsetof(WebRawEvent, y), sizeof(WebRawEvent::y)},
    {"button", offsetof(WebRawEvent, button), sizeof(WebRawEvent::button)},
    {"repeat", offsetof(WebRawEvent, repeat), sizeof(WebRawEvent::repeat)},
    {"numLock", offsetof(WebRawEvent, numLock), sizeof(WebRawEvent::numLock)},
    {"control", offsetof(WebRawEvent, control), sizeof(WebRawEvent::control)},
    {"alt", offsetof(WebRawEvent, alt), sizeof(WebRawEvent::alt)},
    {"altGraph", offsetof(WebRawEvent, altGraph), sizeof(WebRawEvent::altGraph)},
    {"code", offsetof(WebRawEvent, code), sizeof(WebRawEvent::code)},
    {"key", offsetof(WebRawEvent, key), sizeof(WebRawEvent::key)},
};

// Every byte of the raw event belongs to one named field, in order, so that no field is left for the page to
// miss when one is added or moved.
constexpr bool FieldsCoverTheRawEvent() {
    std::size_t next = 0;
    for (const EventFieldName& field : kRawEventFields) {
        if (field.offset != next) return false;
        next += field.size;
    }
    return next == sizeof(WebRawEvent);
}
static_assert(FieldsCoverTheRawEvent(), "kRawEventFields names every field of WebRawEvent, in order");

void TellThePageTheEvents() {
    for (const EventKindName& kind : kPageEventKinds) gravola_web_name_event_kind(kind.name, kind.kind);
    for (const EventFieldName& field : kRawEventFields)
        gravola_web_name_event_field(field.name, static_cast<int>(field.offset), static_cast<int>(field.size));
    gravola_web_check_event_names();
}

struct WebSurface {
    bool alive;
    // The last frame presented, to find the rows a new one changes; the page shows only those.
    std::vector<std::uint32_t> frame;
    int width, height;
};

std::vector<WebSurface> surfaces;  // by id; a destroyed surface keeps its slot
std::vector<std::uint8_t> rgbaRows;

WebSurface* FindSurface(int surface) {
    if (surface < 0 || static_cast<std::size_t>(surface) >= surfaces.size()) return nullptr;
    WebSurface& found = surfaces[static_cast<std::size_t>(surface)];
    return found.alive ? &found : nullptr;
}

bool TranslateKey(const WebRawEvent& raw, BackendEvent* event) {
    WebKey key;
    if (!Win32KeyFromWeb(raw.code, raw.key, raw.numLock != 0, &key)) {
        // A key Windows has no code for may still type, as an input method's does.
        if (raw.kind != BACKEND_KEY_DOWN) return false;
        event->kind = BACKEND_CHARACTER;
        event->character = CharacterTypedByWeb(raw.key, false, false, false);
        return event->character != 0;
    }
    event->virtualKey = key.virtualKey;
    event->scanCode = key.scanCode;
    event->extended = key.extended;
    if (raw.kind == BACKEND_KEY_DOWN) {
        event->repeat = raw.repeat != 0;
        event->character = CharacterTypedByWeb(raw.key, raw.control != 0, raw.alt != 0, raw.altGraph != 0);
    }
    return true;
}

// False for an event the layer has no use for.
bool Translate(const WebRawEvent& raw, BackendEvent* event) {
    *event = BackendEvent{};
    event->kind = static_cast<BackendEventKind>(raw.kind);
    event->surface = raw.surface;
    event->x = raw.x;
    event->y = raw.y;
    event->button = raw.button;
    if (raw.kind == BACKEND_KEY_DOWN || raw.kind == BACKEND_KEY_UP) return TranslateKey(raw, event);
    if (raw.kind == BACKEND_CHARACTER) {
        // The page's text field hands over what an input method or a phone's keyboard typed, a character each.
        const std::string typed = Windows1252FromUtf8(raw.key);
        if (typed.size() != 1) return false;
        event->character = static_cast<unsigned char>(typed[0]);
    }
    return true;
}

}  // namespace

// The page listens for input from gravola_web_start on, so it knows the events' names and places by then.
bool BackendStart() {
    TellThePageTheEvents();
    return gravola_web_start() != 0;
}

std::uint64_t BackendNow() { return static_cast<std::uint64_t>(gravola_web_now()); }

bool BackendPollEvent(BackendEvent* event) {
    WebGamepadStart();
    if (WebGamepadTakeKey(BackendNow(), event)) return true;
    WebRawEvent raw;
    while (gravola_web_take_event(&raw)) {
        if (raw.kind == kWebPadEvent ? WebGamepadTranslate(raw, BackendNow(), event) : Translate(raw, event))
            return true;
    }
    return false;
}

bool BackendWaitEvent(std::uint64_t deadline, BackendEvent* event) {
    for (;;) {
        if (BackendPollEvent(event)) return true;
        if (deadline != kBackendForever && BackendNow() >= deadline) return false;
        const std::uint64_t wakeAt = std::min(deadline, WebGamepadNextRepeat());
        gravola_web_wait(wakeAt == kBackendForever ? -1.0 : static_cast<double>(wakeAt));
    }
}

// The page frames the canvas with a caption bar of its own (web_desktop.js).
int BackendCreateSurface(int width, int height, int x, int y, const char* title, const SurfaceFrame& frame) {
    const int id =
        gravola_web_create_surface(width, height, x, y, title ? title : "", frame.owner, frame.dialog, frame.closeBox);
    if (static_cast<std::size_t>(id) >= surfaces.size()) surfaces.resize(static_cast<std::size_t>(id) + 1);
    surfaces[static_cast<std::size_t>(id)] = {true, {}, 0, 0};
    return id;
}

void BackendDestroySurface(int surface) {
    if (WebSurface* found = FindSurface(surface)) {
        *found = {false, {}, 0, 0};
        gravola_web_destroy_surface(surface);
    }
}

void BackendShowSurface(int surface, bool shown) {
    if (FindSurface(surface)) gravola_web_show_surface(surface, shown);
}

void BackendActivateSurface(int surface) {
    if (FindSurface(surface)) gravola_web_activate_surface(surface);
}

void BackendEnableSurface(int surface, bool enabled) {
    if (FindSurface(surface)) gravola_web_enable_surface(surface, enabled);
}

void BackendSetSurfaceTitle(int surface, const char* title) {
    if (FindSurface(surface)) gravola_web_set_title(surface, Utf8FromWindows1252(title ? title : "").c_str());
}

// [departure web-no-window-icon] A page has no task bar or title bar icon for a window to show: the layer spares
// itself the pictures, five sizes made before the first picture.
bool BackendShowsSurfaceIcons() { return false; }

void BackendSetSurfaceIcon(int, const SurfaceIcon*, int) {}

void BackendPresentSurface(int surface, const std::uint32_t* pixels, int width, int height) {
    WebSurface* found = FindSurface(surface);
    if (!found) return;
    int first = 0;
    int last = height;
    if (found->width == width && found->height == height)
        ChangedRows(found->frame.data(), pixels, width, height, &first, &last);
    if (first == last) return;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    found->frame.assign(pixels, pixels + count);
    found->width = width;
    found->height = height;
    const std::size_t begin = static_cast<std::size_t>(first) * static_cast<std::size_t>(width);
    const std::size_t end = static_cast<std::size_t>(last) * static_cast<std::size_t>(width);
    rgbaRows.resize((end - begin) * 4);
    for (std::size_t index = begin; index < end; ++index) {
        const std::uint32_t pixel = pixels[index];
        std::uint8_t* rgba = &rgbaRows[(index - begin) * 4];
        rgba[0] = static_cast<std::uint8_t>(pixel >> 16);
        rgba[1] = static_cast<std::uint8_t>(pixel >> 8);
        rgba[2] = static_cast<std::uint8_t>(pixel);
        rgba[3] = 0xFF;
    }
    gravola_web_present(surface, rgbaRows.data(), width, height, first, last);
}

void BackendWorkArea(int* width, int* height) { gravola_web_work_area(width, height); }

// The page's text field stands over the box and takes the browser's focus, so that its keyboard and input method
// serve the box.
void BackendStartTextInput(int surface, int x, int y, int width, int height) {
    if (FindSurface(surface)) gravola_web_start_text_input(surface, x, y, width, height);
}

void BackendStopTextInput() { gravola_web_stop_text_input(); }

void BackendSetClipboardText(const std::string& text) { gravola_web_set_clipboard(Utf8FromWindows1252(text).c_str()); }

// The clipboard as the page last saw it (web_typing.js): the last paste, or the program's own copy since.
std::string BackendClipboardText() {
    const int length = gravola_web_clipboard_text(nullptr, 0);
    std::string utf8(static_cast<std::size_t>(length) + 1, '\0');
    gravola_web_clipboard_text(utf8.data(), length + 1);
    utf8.resize(static_cast<std::size_t>(length));
    return Windows1252FromUtf8(utf8);
}

// The browser's own alert shows the message (web_desktop.js).
void BackendShowMessage(const char* caption, const char* text) {
    gravola_web_show_message(Utf8FromWindows1252(caption ? caption : "").c_str(),
                             Utf8FromWindows1252(text ? text : "").c_str());
}

void BackendUnsupported(const char* what) {
    static std::vector<std::string> said;
    if (std::find(said.begin(), said.end(), what) != said.end()) return;
    said.emplace_back(what);
    gravola_web_console((std::string("gravola: unsupported call: ") + what).c_str());
}
