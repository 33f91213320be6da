// Maps SDL's keys to the virtual-key codes and PC set-1 scan codes a Windows keyboard reports.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

struct Win32Key {
    unsigned virtualKey;
    unsigned scanCode;
    bool extended;
};

// The key as WM_KEYDOWN would report it. Letters, digits and punctuation follow the layout (keycode) as
// Windows' layouts do; every other key, and punctuation the US layout does not have, follows its place on
// the keyboard (scancode). The numeric keypad follows NumLock. False for keys this program never sees.
bool Win32KeyFromSdl(SDL_Scancode scancode, SDL_Keycode keycode, bool numLock, Win32Key* key);

// The character a key types once Ctrl and Alt are accounted for, given the text SDL made of it: none with
// Ctrl or Alt held, as WM_CHAR has none (the layer makes the control characters), except what AltGr types
// on layouts that have it. On X11, SDL reports Alt+G as typing "g".
unsigned char CharacterTypedWith(unsigned char typed, SDL_Keycode keycode, Uint16 modifiers);
