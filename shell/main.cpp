// Start of gravola.exe: the platform check, the game window and the message loop.
#include <cstdlib>
#include <ctime>

#include "effects.h"
#include "shell.h"

static void ShowStartupError(const char* text) {
    MessageBoxA(nullptr, text, "Application startup error", MB_ICONHAND | MB_OK);
}

// True when the program may go on; the NT family only earns a warning.
static bool CheckPlatform() {
    OSVERSIONINFOA version = {};
    static_assert(sizeof version == 148, "the version record the platform expects");
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    switch (version.dwPlatformId) {
    case VER_PLATFORM_WIN32_WINDOWS:
        return true;
    case VER_PLATFORM_WIN32_NT:
        // [quirk nt-warning-text] The warning's words, spelling and all, are the program's own and stay letter for
        // letter.
        MessageBoxA(nullptr,
                    "I'l have this program not tested at computer with OS WINDOWS NT so i dont know, "
                    "if it will work here correctly",
                    "Warning", MB_ICONASTERISK | MB_OK);
        return true;
    default:
        ShowStartupError("This program requires Windows 95, 98 or 2000.");
        return false;
    }
}

int WINAPI WinMain(HINSTANCE thisInstance, HINSTANCE, LPSTR, int showCommand) {
    instance = thisInstance;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    if (!CheckPlatform()) return 0;
    if (!RegisterMainWindowClass()) {
        ShowStartupError("The window class could not be registered.");
        return 1;
    }
    if (!CreateMainWindow()) {
        ShowStartupError("The main window could not be created.");
        return 1;
    }
    ShowWindow(mainWindow, showCommand);
    UpdateWindow(mainWindow);
    PlayCue(CUE_START);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
