// Windows: the handle's path and its removal through the calls Vista added, looked up at run time so that
// gravola.exe still starts on Windows 95, which has neither.
#include "own_entry_win32.h"

#include <cstring>

namespace {

using FinalPathOfHandle = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
using SetInformationOfHandle = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);

constexpr int kFileDispositionInfo = 4;  // FILE_INFO_BY_HANDLE_CLASS's FileDispositionInfo

// Null where the system lacks the call.
FARPROC KernelCall(const char* name) {
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel ? GetProcAddress(kernel, name) : nullptr;
}

template <typename Call>
Call KernelCallAs(const char* name) {
    return reinterpret_cast<Call>(reinterpret_cast<void*>(KernelCall(name)));
}

// The handle's full path with every link resolved, or false when it does not fit or cannot be had.
bool FinalPath(FinalPathOfHandle finalPath, HANDLE handle, char (&path)[MAX_PATH]) {
    const DWORD length = finalPath(handle, path, MAX_PATH, 0);
    return length > 0 && length < MAX_PATH;
}

}  // namespace

bool IsEntryOfCurrentFolder(HANDLE file, const char* name) {
    const FinalPathOfHandle finalPath = KernelCallAs<FinalPathOfHandle>("GetFinalPathNameByHandleA");
    if (!finalPath) return true;
    char filePath[MAX_PATH];
    if (!FinalPath(finalPath, file, filePath)) return false;
    // The folder's path resolved the same way, so that a folder reached through a link does not count against it.
    const HANDLE folder = CreateFileA(".", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    char folderPath[MAX_PATH];
    const bool folderKnown = FinalPath(finalPath, folder, folderPath);
    CloseHandle(folder);
    if (!folderKnown) return false;
    std::size_t folderLength = std::strlen(folderPath);
    if (folderLength > 0 && folderPath[folderLength - 1] == '\\') --folderLength;  // a drive's root
    return std::strncmp(filePath, folderPath, folderLength) == 0 && filePath[folderLength] == '\\' &&
           std::strcmp(filePath + folderLength + 1, name) == 0;
}

// Measured under Wine 8: a handle whose entry was swapped for a link after the open removes neither the link nor
// its target nor the file moved away, where removing by name would take the link's target.
HandleRemoval RemoveWhenClosed(HANDLE file) {
    const SetInformationOfHandle setInformation = KernelCallAs<SetInformationOfHandle>("SetFileInformationByHandle");
    if (!setInformation) return HandleRemoval::Unoffered;
    BOOLEAN remove = TRUE;
    return setInformation(file, kFileDispositionInfo, &remove, sizeof remove) ? HandleRemoval::Marked
                                                                              : HandleRemoval::Refused;
}
