// The page's program: WinMain as Windows would start it, then the page told that the game has ended.
#include <windows.h>

#include "web_imports.h"

int main() {
    static char emptyCommandLine[] = "";
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
    gravola_web_ended(exitCode);
    return exitCode;
}
