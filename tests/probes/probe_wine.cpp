// The layout probe's input, waiting and screen under Wine: synthesised keyboard and mouse input, Sleep, the screen DC.
#include "probe_platform.h"

void ProbeKey(WORD virtualKey, bool up) {
    keybd_event(static_cast<BYTE>(virtualKey), static_cast<BYTE>(MapVirtualKeyA(virtualKey, 0)),
                up ? KEYEVENTF_KEYUP : 0, 0);
}

void ProbeMouseButton(POINT screen, bool down) {
    SetCursorPos(screen.x, screen.y);
    mouse_event(down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

void ProbeSleep(DWORD milliseconds) { Sleep(milliseconds); }

COLORREF ProbeScreenPixel(POINT screen) {
    HDC dc = GetDC(nullptr);
    COLORREF colour = GetPixel(dc, screen.x, screen.y);
    ReleaseDC(nullptr, dc);
    return colour;
}

HFONT ProbeMenuFont() {
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return CreateFontIndirectA(&metrics.lfMenuFont);
}
