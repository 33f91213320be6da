// The page's keys report what the desktop backend's report for the same keys: virtual key, scan code, extended
// flag and typed character, so that the game and its dialogs meet one keyboard in all three programs.
#include <gtest/gtest.h>
#include <windows.h>

#include "sdl_keymap.h"
#include "web_keymap.h"

namespace {

struct SameKey {
    const char* code;  // KeyboardEvent.code
    const char* key;   // KeyboardEvent.key on a US layout, unshifted
    SDL_Scancode scancode;
    SDL_Keycode keycode;
};

// Every key the game, its menus and its dialogs use, and one of each kind besides.
constexpr SameKey kSameKeys[] = {
    {"ArrowLeft", "ArrowLeft", SDL_SCANCODE_LEFT, SDLK_LEFT},
    {"ArrowRight", "ArrowRight", SDL_SCANCODE_RIGHT, SDLK_RIGHT},
    {"ArrowUp", "ArrowUp", SDL_SCANCODE_UP, SDLK_UP},
    {"ArrowDown", "ArrowDown", SDL_SCANCODE_DOWN, SDLK_DOWN},
    {"Space", " ", SDL_SCANCODE_SPACE, SDLK_SPACE},
    {"Enter", "Enter", SDL_SCANCODE_RETURN, SDLK_RETURN},
    {"NumpadEnter", "Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER},
    {"Escape", "Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
    {"Tab", "Tab", SDL_SCANCODE_TAB, SDLK_TAB},
    {"Backspace", "Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE},
    {"F10", "F10", SDL_SCANCODE_F10, SDLK_F10},
    {"AltLeft", "Alt", SDL_SCANCODE_LALT, SDLK_LALT},
    {"AltRight", "Alt", SDL_SCANCODE_RALT, SDLK_RALT},
    {"ControlRight", "Control", SDL_SCANCODE_RCTRL, SDLK_RCTRL},
    {"ShiftLeft", "Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT},
    {"KeyG", "g", SDL_SCANCODE_G, SDLK_g},
    {"KeyN", "n", SDL_SCANCODE_N, SDLK_n},
    {"KeyX", "x", SDL_SCANCODE_X, SDLK_x},
    // A French layout: the key at Q's place types a, and reports A.
    {"KeyQ", "a", SDL_SCANCODE_Q, SDLK_a},
    {"Digit7", "7", SDL_SCANCODE_7, SDLK_7},
    {"Slash", "/", SDL_SCANCODE_SLASH, SDLK_SLASH},
    {"Delete", "Delete", SDL_SCANCODE_DELETE, SDLK_DELETE},
    {"Pause", "Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE},
    {"NumLock", "NumLock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR},
    {"NumpadDivide", "/", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE},
    {"NumpadAdd", "+", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS},
    {"Numpad4", "4", SDL_SCANCODE_KP_4, SDLK_KP_4},
    {"Numpad5", "5", SDL_SCANCODE_KP_5, SDLK_KP_5},
    {"Numpad6", "6", SDL_SCANCODE_KP_6, SDLK_KP_6},
    {"NumpadDecimal", ".", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD},
};

TEST(WebKeymap, EachKeyReportsWhatTheDesktopBackendReportsWithNumLockOnAndOff) {
    for (const SameKey& same : kSameKeys) {
        for (const bool numLock : {true, false}) {
            WebKey web = {};
            Win32Key sdl = {};
            ASSERT_TRUE(Win32KeyFromSdl(same.scancode, same.keycode, numLock, &sdl)) << same.code;
            ASSERT_TRUE(Win32KeyFromWeb(same.code, same.key, numLock, &web)) << same.code;
            EXPECT_EQ(sdl.virtualKey, web.virtualKey) << same.code << (numLock ? " with" : " without") << " NumLock";
            EXPECT_EQ(sdl.scanCode, web.scanCode) << same.code;
            EXPECT_EQ(sdl.extended, web.extended) << same.code;
        }
    }
}

TEST(WebKeymap, KeysWindowsHasNoCodeForAreRefused) {
    WebKey web = {};
    for (const char* code : {"", "Fn", "BrowserBack", "Lang1"})
        EXPECT_FALSE(Win32KeyFromWeb(code, "Unidentified", false, &web)) << "expected no key for '" << code << "'";
}

struct TypedCase {
    const char* key;
    bool control, alt, altGraph;
    unsigned char expected;
};

TEST(WebKeymap, TheCharacterTypedIsNoneForNamedKeysAndWithCtrlOrAltButAltGr) {
    constexpr TypedCase kCases[] = {
        {"a", false, false, false, 'a'},
        {"A", false, false, false, 'A'},
        {" ", false, false, false, ' '},
        {"\xC3\xA9", false, false, false, 0xE9},      // é, in Windows-1252
        {"\xE2\x82\xAC", false, false, false, 0x80},  // the euro sign
        {"\xE4\xB8\xAD", false, false, false, 0},     // a character Windows-1252 cannot hold
        {"Enter", false, false, false, 0},
        {"Tab", false, false, false, 0},
        {"Dead", false, false, false, 0},
        {"g", false, true, false, 0},  // Alt+G: the menu's, not a character
        {"c", true, false, false, 0},  // Ctrl+C: the layer makes the control character
        {"@", true, true, true, '@'},  // AltGr+Q on a German layout
    };
    for (const TypedCase& typed : kCases)
        EXPECT_EQ(typed.expected, CharacterTypedByWeb(typed.key, typed.control, typed.alt, typed.altGraph))
            << "key '" << typed.key << "' control " << typed.control << " alt " << typed.alt << " altGraph "
            << typed.altGraph;
}

}  // namespace
