// Shared set-up of the Windows tests: the real game window, a fresh game, pixels and a scratch folder.
#include "window_fixture.h"

#include <cstdio>

#include "game.h"
#include "highscore.h"
#include "tick_gate.h"

// Gives the Windows tests one real game window, a clean game state, screen pixels, scratch files
// and a way to drive modal dialogs. The window is made once and kept in the global mainWindow, so
// later calls return at once. A dialog script runs on a thread timer: the dialog's own message
// loop dispatches the beats, and the script's place is kept in file-level statics, so scripts
// cannot be nested.
void EnsureMainWindow() {
    if (mainWindow) return;
    instance = GetModuleHandleA(nullptr);
    if (!RegisterMainWindowClass() || !CreateMainWindow()) {
        // Without a window the tests that use it cannot run, so the whole test program ends here
        // with code 2.
        std::fprintf(stderr, "cannot create the game window\n");
        ExitProcess(2);
    }
    ShowWindow(mainWindow, SW_SHOWNORMAL);
    UpdateWindow(mainWindow);
}

void ResetGame() {
    game = Game{};
    tickGate = {};
}

COLORREF PixelAt(int x, int y) {
    // GDI may batch drawing calls of this thread; flushing first makes the pixel read show them.
    GdiFlush();
    HDC dc = GetDC(mainWindow);
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(mainWindow, dc);
    return colour;
}

void EnterScratchDirectory() {
    static int count = 0;
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    char folder[MAX_PATH + 64];
    // The process id separates runs and the counter separates calls within one run.
    wsprintfA(folder, "%sgravola-windows-tests-%lu-%d", temp, GetCurrentProcessId(), ++count);
    CreateDirectoryA(folder, nullptr);
    SetCurrentDirectoryA(folder);
    // A folder left by an earlier run with the same process id could still hold this file.
    DeleteFileA("gravola.ini");
}

bool ReadWholeFile(const char* name, std::string* content) {
    std::FILE* file = std::fopen(name, "rb");
    if (!file) return false;
    content->clear();
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) content->push_back(static_cast<char>(c));
    std::fclose(file);
    return true;
}

void WriteWholeFile(const char* name, const std::string& content) {
    std::FILE* file = std::fopen(name, "wb");
    if (!file) return;
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
}

std::string ControlText(HWND dialog, int control) {
    char text[512] = {};
    GetDlgItemTextA(dialog, control, text, sizeof text);
    return text;
}

static const char* scriptCaption;
static const std::vector<DialogStep>* scriptSteps;
static size_t nextStep;
static bool endedByScript;

static void CALLBACK PlayNextStep(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = FindWindowA("#32770", scriptCaption);
    if (!dialog) return;  // not open yet, or already closed
    if (nextStep < scriptSteps->size()) {
        (*scriptSteps)[nextStep++](dialog);
    } else {
        endedByScript = true;
        EndDialog(dialog, kDialogLeftOpen);
    }
}

INT_PTR RunDialogScript(const char* caption, const std::function<INT_PTR()>& open,
                        const std::vector<DialogStep>& steps) {
    scriptCaption = caption;
    // Only the address is kept, so the caller's steps must outlive the call to open().
    scriptSteps = &steps;
    nextStep = 0;
    endedByScript = false;
    // With no window given, the timer gets a new identifier, which KillTimer needs below.
    UINT_PTR beat = SetTimer(nullptr, 0, 30, PlayNextStep);
    INT_PTR result = open();
    KillTimer(nullptr, beat);
    return endedByScript ? kDialogLeftOpen : result;
}

void PressKey(HWND dialog, WPARAM virtualKey) {
    HWND target = GetFocus();
    // Focus outside the dialog, or none, falls back to the dialog itself.
    if (!target || (target != dialog && !IsChild(dialog, target))) target = dialog;
    PostMessageA(target, WM_KEYDOWN, virtualKey, 1);
    // Bits 31 and 30 mark a release of a key that was down; the low word is a repeat count of 1.
    PostMessageA(target, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
}
