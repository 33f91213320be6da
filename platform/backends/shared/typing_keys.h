// What the typing keys of a US keyboard are to Windows, for the backends whose desktops name keys by what they type.
#pragma once

// The virtual key of the key that types this character unshifted on a US keyboard ('a' or 'A' is 'A', ';' is
// VK_OEM_1), or 0 when none does.
unsigned VirtualKeyOfUsCharacter(char typed);
// Whether the virtual key is a letter, a digit or punctuation, whose meaning follows the layout.
bool IsTypingKey(unsigned virtualKey);
