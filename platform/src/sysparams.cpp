// The desktop's metrics and colours: GetSystemMetrics, SystemParametersInfoA, the system colours and dialog units.
#include <windows.h>

#include "backend.h"
#include "gdi_internal.h"
#include "messages_internal.h"
#include "sysparams_internal.h"
#include "text_internal.h"
#include "unsupported_internal.h"

namespace {

// [departure classic-colours] The classic colour scheme the desktop draws its controls in, whatever Wine's prefix
// has.
constexpr COLORREF kSystemColours[] = {
    0xC0C0C0,  // COLOR_SCROLLBAR
    0x808000,  // COLOR_BACKGROUND
    0x800000,  // COLOR_ACTIVECAPTION
    0x808080,  // COLOR_INACTIVECAPTION
    0xC0C0C0,  // COLOR_MENU
    0xFFFFFF,  // COLOR_WINDOW
    0x000000,  // COLOR_WINDOWFRAME
    0x000000,  // COLOR_MENUTEXT
    0x000000,  // COLOR_WINDOWTEXT
    0xFFFFFF,  // COLOR_CAPTIONTEXT
    0xC0C0C0,  // COLOR_ACTIVEBORDER
    0xC0C0C0,  // COLOR_INACTIVEBORDER
    0x808080,  // COLOR_APPWORKSPACE
    0x800000,  // COLOR_HIGHLIGHT
    0xFFFFFF,  // COLOR_HIGHLIGHTTEXT
    0xC0C0C0,  // COLOR_BTNFACE
    0x808080,  // COLOR_BTNSHADOW
    0x808080,  // COLOR_GRAYTEXT
    0x000000,  // COLOR_BTNTEXT
    0xC0C0C0,  // COLOR_INACTIVECAPTIONTEXT
    0xFFFFFF,  // COLOR_BTNHIGHLIGHT
    0x000000,  // COLOR_3DDKSHADOW
    0xC0C0C0,  // COLOR_3DLIGHT
    0x000000,  // COLOR_INFOTEXT
    0xE1FFFF,  // COLOR_INFOBK
};
static_assert(sizeof kSystemColours / sizeof kSystemColours[0] == kSystemColourCount);

}  // namespace

int GetSystemMetrics(int index) {
    int width = 0, height = 0;
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
        EnsurePlatformStarted();
        BackendWorkArea(&width, &height);
        return index == SM_CXSCREEN ? width : height;
    case SM_CYCAPTION:
        return kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return kDialogFrameWidth;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return kSizingFrameWidth;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return kEdgeWidth;
    case SM_CXICON:
    case SM_CYICON:
        return kIconSize;
    case SM_CYMENU:
        return kMenuBarHeight;
    default:
        Unsupported("GetSystemMetrics index", index);
        return 0;
    }
}

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID value, UINT) {
    if (action != SPI_GETWORKAREA) {
        Unsupported("SystemParametersInfoA action", action);
        return FALSE;
    }
    if (!value) return FALSE;
    EnsurePlatformStarted();
    int width = 0, height = 0;
    BackendWorkArea(&width, &height);
    *static_cast<RECT*>(value) = {0, 0, width, height};
    return TRUE;
}

HBRUSH GetSysColorBrush(int index) {
    static HBRUSH brushes[kSystemColourCount];
    if (index < 0 || index >= kSystemColourCount) {
        Unsupported("GetSysColorBrush index", index);
        return nullptr;
    }
    if (!brushes[index]) brushes[index] = MakeBrushObject(kSystemColours[index], true);
    return brushes[index];
}

DWORD GetSysColor(int index) {
    if (index >= 0 && index < kSystemColourCount) return kSystemColours[index];
    Unsupported("GetSysColor index", index);
    return 0;
}

// The dialog units of a face, from the average width of the alphabet and the height of a line, as the platform
// takes them: "MS Sans Serif" 8 gives 6 x 13.
void BaseUnitsOfFace(int face, int* baseX, int* baseY) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    *baseX = (TextWidthInFace(face, kAlphabet, 52) / 26 + 1) / 2;
    *baseY = MetricsOfFace(face).height;
}

// [quirk system-font-units] The dialog units of the system font, which no dialog of this program uses (as measured
// under Wine, win98).
LONG GetDialogBaseUnits() { return MAKELONG(8, 16); }
