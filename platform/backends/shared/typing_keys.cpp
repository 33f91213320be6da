// The typing keys of a US keyboard as Windows names them.
#include "typing_keys.h"

#include <windows.h>

unsigned VirtualKeyOfUsCharacter(char typed) {
    // A letter's virtual key is its uppercase ASCII code; 'q' (0x71) passed on unchanged would
    // mean VK_F2.
    if (typed >= 'a' && typed <= 'z') return static_cast<unsigned>(typed - 'a' + 'A');
    if ((typed >= 'A' && typed <= 'Z') || (typed >= '0' && typed <= '9')) return static_cast<unsigned>(typed);
    // clang-format off
    switch (typed) {
    case ';': return VK_OEM_1;
    case '=': return VK_OEM_PLUS;
    case ',': return VK_OEM_COMMA;
    case '-': return VK_OEM_MINUS;
    case '.': return VK_OEM_PERIOD;
    case '/': return VK_OEM_2;
    case '`': return VK_OEM_3;
    case '[': return VK_OEM_4;
    case '\\': return VK_OEM_5;
    case ']': return VK_OEM_6;
    case '\'': return VK_OEM_7;
    // Shifted characters such as '!' also end here, and Win32KeyFromWeb then keeps the key's US
    // meaning.
    default: return 0;
    }
    // clang-format on
}

bool IsTypingKey(unsigned virtualKey) {
    // Keypad digits (VK_NUMPAD0 and up) fall outside these ranges; VK_OEM_102 is inside, though
    // VirtualKeyOfUsCharacter never returns it.
    return (virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9') ||
           (virtualKey >= VK_OEM_1 && virtualKey <= VK_OEM_102);
}
