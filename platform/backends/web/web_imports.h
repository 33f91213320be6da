// The page's side of the browser backend: functions of the --js-library files, called from the backend's C++.
#pragma once

#include <cstddef>
#include <cstdint>

// An input event as the page queued it; keys carry KeyboardEvent's code and key, mapped to Win32 in C++.
struct WebRawEvent {
    int kind;  // a BackendEventKind
    int surface;
    int x, y;
    int button;
    int repeat;
    int numLock;
    int control, alt, altGraph;
    char code[32];  // KeyboardEvent.code, UTF-8
    char key[16];   // KeyboardEvent.key, or the one character typed (BACKEND_CHARACTER), UTF-8
};
extern "C" {
// web_events.js: the page learns by name the kinds of event it queues and where each field of WebRawEvent lies,
// before it listens for input; the check stops the program when the names told and the page's own differ.
void gravola_web_name_event_kind(const char* name, int kind);
void gravola_web_name_event_field(const char* name, int offset, int size);
void gravola_web_check_event_names();
// Fills the event from the page's queue, each field where it was named; 0 when none waits.
int gravola_web_take_event(WebRawEvent* event);
// web_desktop.js
int gravola_web_start();
double gravola_web_now();               // microseconds since the start, real or the tests' virtual clock
int gravola_web_wait(double deadline);  // an Asyncify import: 1 when an event came, 0 when the deadline did
int gravola_web_create_surface(int width, int height, int x, int y, const char* title, int owner, int dialog,
                               int closeBox);
void gravola_web_destroy_surface(int surface);
void gravola_web_show_surface(int surface, int shown);
void gravola_web_activate_surface(int surface);
void gravola_web_enable_surface(int surface, int enabled);
void gravola_web_set_title(int surface, const char* title);
// Puts rows [firstRow, lastRow) of a width-pixel RGBA picture on the surface's canvas.
void gravola_web_present(int surface, const std::uint8_t* rgba, int width, int height, int firstRow, int lastRow);
void gravola_web_work_area(int* width, int* height);
void gravola_web_show_message(const char* caption, const char* text);  // the browser's alert, which blocks
void gravola_web_set_clipboard(const char* text);
// web_typing.js
// Puts the page's text field over width x height pixels at (x, y) of a surface and gives it the browser's focus.
void gravola_web_start_text_input(int surface, int x, int y, int width, int height);
void gravola_web_stop_text_input();
// Copies the clipboard's text as the page last had it, UTF-8, into buffer when size holds it and its terminating
// zero; returns its length in bytes.
int gravola_web_clipboard_text(char* buffer, int size);
void gravola_web_console(const char* text);
void gravola_web_ended(int exitCode);
// web_audio.js
int gravola_web_load_sound(const float* samples, int frames, int rate, int channels);
int gravola_web_play_sound(int sound);
void gravola_web_stop_sound();
void gravola_web_unload_sound(int sound);
}
