// The game window: its class, its creation and the procedure that routes its messages.
#include "shell.h"

#include "dialog_procedures.h"
#include "game.h"
#include "main_window.h"
#include "paint.h"
#include "resource.h"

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
    // WM_CREATE arrives inside this call, while mainWindow is still null, so its handler must use
    // the window parameter.
    mainWindow = CreateWindowExA(0, kMainWindowClass, kMainWindowTitle, kMainWindowStyle, kMainWindowX, kMainWindowY,
                                 kMainWindowWidth, kMainWindowHeight, nullptr, menu, instance, nullptr);
    return mainWindow;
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
        // RestartTickTimer later replaces this timer under the same identifier.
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
        // Destroying the window sends WM_DESTROY, which posts the quit message that ends WinMain's
        // loop.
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
        GameTick();  // whatever the timer's identifier
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
