// The game window's class and how it is made: one definition for the shell and for the probe that measures it.
#pragma once

#include <windows.h>

#include "gravola_version.h"  // generated from project() in the top CMakeLists.txt
#include "resource.h"

constexpr char kMainWindowClass[] = "hwnd";
constexpr UINT kMainWindowClassStyle = CS_HREDRAW | CS_VREDRAW;
constexpr int kMainWindowBackground = WHITE_BRUSH;  // the stock brush that erases the client area
constexpr char kMainWindowTitle[] = GRAVOLA_WINDOW_TITLE;
constexpr DWORD kMainWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // a fixed size: no sizing frame
constexpr int kMainWindowX = 0;
constexpr int kMainWindowY = 0;
constexpr int kMainWindowWidth = 200;  // the outer size, frame, caption and menu bar included
constexpr int kMainWindowHeight = 450;
constexpr int kMainClientWidth = 194;  // what the picture fills below the menu bar, whatever the metrics
constexpr int kMainClientHeight = 406;

// The game window's class with the given procedure: the icon of the program's resources, the arrow, the background.
inline WNDCLASSA MainWindowClass(HINSTANCE module, WNDPROC procedure) {
    WNDCLASSA windowClass = {};
    windowClass.style = kMainWindowClassStyle;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = module;
    windowClass.hIcon = LoadIconA(module, MAKEINTRESOURCEA(IDI_APP));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(kMainWindowBackground));
    windowClass.lpszClassName = kMainWindowClass;
    return windowClass;
}
