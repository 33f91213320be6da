// The SDL backend's clipboard: text in Windows-1252 for the layer, in UTF-8 for the desktop.
#include <SDL.h>

#include <string>

#include "backend.h"
#include "codepage_1252.h"
#include "sdl_internal.h"

void BackendSetClipboardText(const std::string& text) {
    if (backend.videoUp) {
        SDL_SetClipboardText(Utf8FromWindows1252(text).c_str());
        backend.lastPump = 0;  // the claim on the clipboard goes out with the next look for input, however soon
    }
}

std::string BackendClipboardText() {
    if (!backend.videoUp) {
        return {};
    }
    char* utf8 = SDL_GetClipboardText();
    std::string text = utf8 != nullptr ? Windows1252FromUtf8(utf8) : std::string();
    SDL_free(utf8);
    return text;
}
