// A shown top-level window for layer tests that need somewhere to draw, send or own a dialog.
#include "test_window.h"

HWND MakeShownWindow(const char* className, WNDPROC procedure, const char* title, DWORD style, int width, int height) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);  // a second test's registration fails harmlessly: the class is there
    HWND window = CreateWindowExA(0, className, title, style, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    return window;
}
