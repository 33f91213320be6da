// The native program's entry: the platform starts the program's WinMain as Windows would.
#include <windows.h>

int main() {
    static char emptyCommandLine[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
}
