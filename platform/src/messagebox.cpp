// MessageBoxA: the desktop's modal message with its one OK button.
#include <windows.h>

#include "backend.h"
#include "messages_internal.h"
#include "unsupported_internal.h"

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    // [departure message-box] The box is the backend's: it is modal to no owner, shows no icon and has one OK button;
    // other buttons are not offered.
    constexpr UINT kButtons = 0x0000000F;  // MB_TYPEMASK
    if ((type & kButtons) != MB_OK) {
        Unsupported("MessageBoxA buttons", type & kButtons);
        return 0;
    }
    EnsurePlatformStarted();
    BackendShowMessage(caption ? caption : "Error", text ? text : "");
    return IDOK;
}
