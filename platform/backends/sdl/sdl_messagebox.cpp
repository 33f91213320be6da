// The SDL backend's message box: SDL's own, over the main window, or a line on stderr where none can show.
#include <SDL.h>

#include <cstdio>

#include "backend.h"
#include "codepage_1252.h"
#include "sdl_internal.h"

void BackendShowMessage(const char* caption, const char* text) {
    bool shown = false;
    if (backend.videoUp) {
        InUtf8Locale([&] {
            shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, Utf8FromWindows1252(caption).c_str(),
                                             Utf8FromWindows1252(text).c_str(), MainWindow()) == 0;
        });
    }
    if (!shown) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
    }
}
