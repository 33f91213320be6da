// Maps the browser's keys to the virtual-key codes and PC set-1 scan codes a Windows keyboard reports.
#include "web_keymap.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "codepage_1252.h"
#include "typing_keys.h"

namespace {

struct PlacedKey {
    const char* code;
    WebKey key;
};

// Every key by its place (KeyboardEvent.code), with the meaning a US layout gives it. Modifiers report the
// generic codes, as WM_KEYDOWN does; their right-hand twins differ only in being extended.
// clang-format off
constexpr PlacedKey kPlacedKeys[] = {
    {"Escape", {VK_ESCAPE, 0x01, false}},
    {"Digit1", {'1', 0x02, false}}, {"Digit2", {'2', 0x03, false}}, {"Digit3", {'3', 0x04, false}},
    {"Digit4", {'4', 0x05, false}}, {"Digit5", {'5', 0x06, false}}, {"Digit6", {'6', 0x07, false}},
    {"Digit7", {'7', 0x08, false}}, {"Digit8", {'8', 0x09, false}}, {"Digit9", {'9', 0x0A, false}},
    {"Digit0", {'0', 0x0B, false}},
    {"Minus", {VK_OEM_MINUS, 0x0C, false}}, {"Equal", {VK_OEM_PLUS, 0x0D, false}},
    {"Backspace", {VK_BACK, 0x0E, false}}, {"Tab", {VK_TAB, 0x0F, false}},
    {"KeyQ", {'Q', 0x10, false}}, {"KeyW", {'W', 0x11, false}}, {"KeyE", {'E', 0x12, false}},
    {"KeyR", {'R', 0x13, false}}, {"KeyT", {'T', 0x14, false}}, {"KeyY", {'Y', 0x15, false}},
    {"KeyU", {'U', 0x16, false}}, {"KeyI", {'I', 0x17, false}}, {"KeyO", {'O', 0x18, false}},
    {"KeyP", {'P', 0x19, false}},
    {"BracketLeft", {VK_OEM_4, 0x1A, false}}, {"BracketRight", {VK_OEM_6, 0x1B, false}},
    {"Enter", {VK_RETURN, 0x1C, false}}, {"ControlLeft", {VK_CONTROL, 0x1D, false}},
    {"KeyA", {'A', 0x1E, false}}, {"KeyS", {'S', 0x1F, false}}, {"KeyD", {'D', 0x20, false}},
    {"KeyF", {'F', 0x21, false}}, {"KeyG", {'G', 0x22, false}}, {"KeyH", {'H', 0x23, false}},
    {"KeyJ", {'J', 0x24, false}}, {"KeyK", {'K', 0x25, false}}, {"KeyL", {'L', 0x26, false}},
    {"Semicolon", {VK_OEM_1, 0x27, false}}, {"Quote", {VK_OEM_7, 0x28, false}},
    {"Backquote", {VK_OEM_3, 0x29, false}}, {"ShiftLeft", {VK_SHIFT, 0x2A, false}},
    {"Backslash", {VK_OEM_5, 0x2B, false}},
    {"KeyZ", {'Z', 0x2C, false}}, {"KeyX", {'X', 0x2D, false}}, {"KeyC", {'C', 0x2E, false}},
    {"KeyV", {'V', 0x2F, false}}, {"KeyB", {'B', 0x30, false}}, {"KeyN", {'N', 0x31, false}},
    {"KeyM", {'M', 0x32, false}},
    {"Comma", {VK_OEM_COMMA, 0x33, false}}, {"Period", {VK_OEM_PERIOD, 0x34, false}},
    {"Slash", {VK_OEM_2, 0x35, false}}, {"ShiftRight", {VK_SHIFT, 0x36, false}},
    {"AltLeft", {VK_MENU, 0x38, false}}, {"Space", {VK_SPACE, 0x39, false}},
    {"CapsLock", {VK_CAPITAL, 0x3A, false}},
    {"F1", {VK_F1, 0x3B, false}}, {"F2", {VK_F2, 0x3C, false}}, {"F3", {VK_F3, 0x3D, false}},
    {"F4", {VK_F4, 0x3E, false}}, {"F5", {VK_F5, 0x3F, false}}, {"F6", {VK_F6, 0x40, false}},
    {"F7", {VK_F7, 0x41, false}}, {"F8", {VK_F8, 0x42, false}}, {"F9", {VK_F9, 0x43, false}},
    {"F10", {VK_F10, 0x44, false}},
    {"ScrollLock", {VK_SCROLL, 0x46, false}}, {"IntlBackslash", {VK_OEM_102, 0x56, false}},
    {"F11", {VK_F11, 0x57, false}}, {"F12", {VK_F12, 0x58, false}},
    // Pause sends no make code of its own; Windows reports NumLock's, unextended.
    {"Pause", {VK_PAUSE, 0x45, false}},
    {"ControlRight", {VK_CONTROL, 0x1D, true}}, {"AltRight", {VK_MENU, 0x38, true}},
    {"Insert", {VK_INSERT, 0x52, true}}, {"Delete", {VK_DELETE, 0x53, true}},
    {"Home", {VK_HOME, 0x47, true}}, {"End", {VK_END, 0x4F, true}},
    {"PageUp", {VK_PRIOR, 0x49, true}}, {"PageDown", {VK_NEXT, 0x51, true}},
    {"ArrowUp", {VK_UP, 0x48, true}}, {"ArrowDown", {VK_DOWN, 0x50, true}},
    {"ArrowLeft", {VK_LEFT, 0x4B, true}}, {"ArrowRight", {VK_RIGHT, 0x4D, true}},
    {"MetaLeft", {VK_LWIN, 0x5B, true}}, {"MetaRight", {VK_RWIN, 0x5C, true}},
    {"ContextMenu", {VK_APPS, 0x5D, true}},
    // The keypad keys that do not depend on NumLock.
    {"NumpadEnter", {VK_RETURN, 0x1C, true}}, {"NumpadDivide", {VK_DIVIDE, 0x35, true}},
    {"NumpadMultiply", {VK_MULTIPLY, 0x37, false}}, {"NumpadSubtract", {VK_SUBTRACT, 0x4A, false}},
    {"NumpadAdd", {VK_ADD, 0x4E, false}}, {"NumLock", {VK_NUMLOCK, 0x45, true}},
};
// clang-format on

struct KeypadKey {
    const char* code;
    unsigned scanCode;
    unsigned withNumLock;
    unsigned withoutNumLock;
};

// The keypad's digits and point: numbers with NumLock on, the cursor block's keys (unextended) with it off.
constexpr KeypadKey kKeypadKeys[] = {
    {"Numpad7", 0x47, VK_NUMPAD7, VK_HOME},         {"Numpad8", 0x48, VK_NUMPAD8, VK_UP},
    {"Numpad9", 0x49, VK_NUMPAD9, VK_PRIOR},        {"Numpad4", 0x4B, VK_NUMPAD4, VK_LEFT},
    {"Numpad5", 0x4C, VK_NUMPAD5, VK_CLEAR},        {"Numpad6", 0x4D, VK_NUMPAD6, VK_RIGHT},
    {"Numpad1", 0x4F, VK_NUMPAD1, VK_END},          {"Numpad2", 0x50, VK_NUMPAD2, VK_DOWN},
    {"Numpad3", 0x51, VK_NUMPAD3, VK_NEXT},         {"Numpad0", 0x52, VK_NUMPAD0, VK_INSERT},
    {"NumpadDecimal", 0x53, VK_DECIMAL, VK_DELETE},
};

// The virtual key of what a typing key types unshifted on the current layout, or 0 when no US key types it.
unsigned VirtualKeyOfCharacter(const char* key) {
    return key[0] != '\0' && key[1] == '\0' ? VirtualKeyOfUsCharacter(key[0]) : 0;
}

}  // namespace

bool Win32KeyFromWeb(const char* code, const char* key, bool numLock, WebKey* result) {
    for (const KeypadKey& keypad : kKeypadKeys) {
        if (std::strcmp(keypad.code, code) == 0) {
            *result = {numLock ? keypad.withNumLock : keypad.withoutNumLock, keypad.scanCode, false};
            return true;
        }
    }
    for (const PlacedKey& placed : kPlacedKeys) {
        if (std::strcmp(placed.code, code) != 0) continue;
        *result = placed.key;
        if (IsTypingKey(result->virtualKey)) {
            if (const unsigned fromLayout = VirtualKeyOfCharacter(key)) result->virtualKey = fromLayout;
        }
        return true;
    }
    return false;
}

unsigned char CharacterTypedByWeb(const char* key, bool control, bool alt, bool altGraph) {
    // A named key (Enter, Shift, ArrowLeft...) has a key of more than one character.
    const std::string typed = Windows1252FromUtf8(key);
    if (typed.size() != 1) return 0;
    if ((control || alt) && !altGraph) return 0;
    return static_cast<unsigned char>(typed[0]);
}
