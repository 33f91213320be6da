// Windows: msvcrt's rename refuses an existing target, so the kernel's move does the replacing.
#include "move_file_over.h"

#include <windows.h>

bool MoveFileOver(const char* from, const char* to) {
    // Write-through: the call returns only once the move is on the disk.
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return false;
    // Windows 95, 98 and Me have no MoveFileExA. Deleting first is the only way there, at the risk
    // of losing the target if the move then fails.
    DeleteFileA(to);
    return MoveFileA(from, to) != 0;
}
