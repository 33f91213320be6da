// The game window: its class, its creation and the procedure that routes its messages.
#include "shell.h"

#include "dialog_procedures.h"
#include "game.h"
#include "main_window.h"
#include "paint.h"
#include "resource.h"
#include "tick_gate.h"

// Registers and creates the game window, then turns its messages into calls on the game rules, the
// painter and the dialogs. WinMain must set instance before registering the class, and the class
// must exist before the window is created. From then on the message loop drives MainWndProc: timer
// ticks and keys go to the game, menu choices pass through OnCommand.
HINSTANCE instance;
HWND mainWindow;

constexpr UINT kStartTickPeriod = 20;  // ms, until the first game sets its own pace

bool RegisterMainWindowClass() {
    const WNDCLASSA windowClass = MainWindowClass(instance, MainWndProc);
    return RegisterClassA(&windowClass) != 0;
}

HWND CreateMainWindow() {
    HMENU menu = LoadMenuA(instance, MAKEINTRESOURCEA(IDR_MAINMENU));
    mainWindow = CreateWindowExA(0, kMainWindowClass, kMainWindowTitle, kMainWindowStyle, kMainWindowX, kMainWindowY,
                                 kMainWindowWidth, kMainWindowHeight, nullptr, menu, instance, nullptr);
    if (mainWindow) FitClientArea(mainWindow);
    return mainWindow;
}

// [departure client-area-fit] The outer size of 200 x 450 leaves the 194 x 406 that the picture fills only with the
// classic frame and an 8-point menu face, where the menu bar is one row. Wider menu faces, other frames and a higher
// DPI wrap the bar or thicken the frame and would cut off the status line, the preview or more; so the window is
// resized in place until its client area is 194 pixels wide (or as narrow as the system lets a captioned window be)
// and tall enough for the picture, its status line in a larger System face too. With the classic metrics nothing is
// resized.
void FitClientArea(HWND window) {
    const int height = PictureHeight(window);
    // Wider, the menu bar may need fewer rows, so the height is measured again after the width is right.
    for (int attempt = 0; attempt < 3; ++attempt) {
        RECT client, outer, moved;
        GetClientRect(window, &client);
        if (client.right == 0 && client.bottom == 0) return;  // minimised: nothing to measure
        const int wider = kMainClientWidth - client.right, taller = height - client.bottom;
        if (wider == 0 && taller == 0) return;
        GetWindowRect(window, &outer);
        MoveWindow(window, outer.left, outer.top, outer.right - outer.left + wider, outer.bottom - outer.top + taller,
                   TRUE);
        GetWindowRect(window, &moved);
        if (EqualRect(&moved, &outer)) return;  // the system keeps the size it has
    }
}

// The low word holds the command id; an accelerator sets the high word to 1, so comparing all of
// wParam would miss it.
static LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case IDM_GAME_NEW:
        NewGame();
        return 0;
    case IDM_GAME_EXIT:
        PostQuitMessage(0);  // the loop ends at once; nothing is asked or saved
        return 0;
    case IDM_ABOUT:
        // The modal box runs its own message loop, so WM_TIMER still reaches GameTick while it is
        // open.
        DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_ABOUT), window, AboutDlgProc, 0);
        return 0;
    case IDM_PAUSE:
        TogglePause();
        return 0;
    case IDM_HISCORES:
        DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_HISCORES), window, HiScoresDlgProc, 0);
        return 0;
    default:
        return DefWindowProcA(window, WM_COMMAND, wParam, lParam);
    }
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        SetTimer(window, ID_TICK_TIMER, kStartTickPeriod, nullptr);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        KillTimer(window, ID_TICK_TIMER);
        return 0;
    case WM_SETFOCUS:
        SetFocus(window);
        return 0;
    case WM_PAINT:
        PaintGameWindow();
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<unsigned>(wParam));
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_KEYUP:
        OnKeyUp(static_cast<unsigned>(wParam));
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_COMMAND:
        return OnCommand(window, wParam, lParam);
    case WM_TIMER:
        if (TickGatePasses(GetTickCount())) GameTick();  // whatever the timer's identifier
        return 0;
    case WM_SETTINGCHANGE:
        FitClientArea(window);  // the menu face, the frame or the DPI may have changed
        return DefWindowProcA(window, message, wParam, lParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
