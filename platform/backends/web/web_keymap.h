// Maps the browser's keys (KeyboardEvent code and key) to the virtual-key codes and PC set-1 scan codes a Windows
// keyboard reports, the same as the desktop backend's.
#pragma once

struct WebKey {
    unsigned virtualKey;
    unsigned scanCode;
    bool extended;
};

// The key as WM_KEYDOWN would report it: letters, digits and punctuation follow the layout (key), every other key
// its place (code); the numeric keypad follows NumLock. False for keys this program never sees.
bool Win32KeyFromWeb(const char* code, const char* key, bool numLock, WebKey* result);

// The Windows-1252 character a key types, given KeyboardEvent.key: none for named keys (Enter, Tab...: the layer
// makes those), none with Ctrl or Alt held (the layer makes the control characters) except what AltGr types.
unsigned char CharacterTypedByWeb(const char* key, bool control, bool alt, bool altGraph);
