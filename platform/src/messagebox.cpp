// MessageBoxA: the desktop's modal message with its one OK button.
#include <windows.h>

#include "backend.h"
#include "messages_internal.h"
#include "unsupported_internal.h"

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    // The box has the one OK button the backend shows (its icon is left out); other buttons are not offered.
    constexpr UINT kButtons = 0x0000000F;  // MB_TYPEMASK
    if ((type & kButtons) != MB_OK) {
        Unsupported("MessageBoxA buttons", type & kButtons);
        return 0;
    }
    EnsurePlatformStarted();
    BackendShowMessage(caption ? caption : "Error", text ? text : "");
    return IDOK;
}
