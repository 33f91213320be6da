// Input the SDL backend's tests put into SDL's own queue.
#include "sdl_test_input.h"

#include <SDL.h>

bool SdlQueueTextWithoutAKey(const char* utf8) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, utf8, sizeof text.text.text);
    return SDL_PushEvent(&text) == 1;
}
