// Windows: the folder searched with FindFirstFileA; whether the process named in a file's name runs, asked with
// OpenProcess, which Windows 95 has; a file removed only once its open handle shows it is no link's target.
#include "leftovers.h"

#include <windows.h>

#include <cstring>

#include "create_temporary_file.h"
#include "own_entry_win32.h"

namespace {

constexpr ULONGLONG kOldEnough = 60ull * 60 * 10000000;  // an hour in FILETIME's 100 ns steps

enum class Writer { Running, Gone, Unknown };

Writer WriterState(unsigned long processId) {
    // This process writes nothing yet, so a name of its id is an earlier process's that had the same id.
    if (processId == GetCurrentProcessId()) return Writer::Gone;
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER ? Writer::Gone : Writer::Unknown;
    DWORD exitCode = 0;
    const bool running = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    CloseHandle(process);
    return running ? Writer::Running : Writer::Gone;
}

ULONGLONG InSteps(const FILETIME& time) {
    return static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

// Removes the entry name of the current folder only when it is a plain file of its own there. Measured under Wine 8
// for a link to a file, inside the folder or outside: FindFirstFileA and GetFileAttributesA say 0x20, a plain file's
// attributes; FILE_FLAG_OPEN_REPARSE_POINT is not honoured and the link's target is opened, whose link count
// GetFileInformationByHandle gives (1 for a target of one name); DeleteFileA, a handle opened with
// FILE_FLAG_DELETE_ON_CLOSE and MoveFileA all act on the target and leave the link. Only the handle's path, from
// GetFinalPathNameByHandleA, tells: the target's. A link to nowhere FindFirstFileA does not list at all.
void RemoveIfOwnFile(const char* name) {
    const HANDLE file = CreateFileA(name, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const bool ownFile = GetFileType(file) == FILE_TYPE_DISK && IsEntryOfCurrentFolder(file, name);
    const HandleRemoval removal = ownFile ? RemoveWhenClosed(file) : HandleRemoval::Refused;
    CloseHandle(file);
    // Only before Vista, whose file systems hold no links to files that the search's attributes would not show.
    if (removal == HandleRemoval::Unoffered) DeleteFileA(name);
}

}  // namespace

void RemoveLeftoverTemporaries(const char* fileName) {
    char pattern[MAX_PATH];
    const std::size_t length = std::strlen(fileName);
    constexpr char kAnyTemporary[] = ".*.tmp";
    if (length + sizeof kAnyTemporary > sizeof pattern) return;
    std::memcpy(pattern, fileName, length);
    std::memcpy(pattern + length, kAnyTemporary, sizeof kAnyTemporary);
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    do {
        unsigned long processId = 0;
        // Windows shows a link, to a file or a folder, as a reparse point; Wine only a link to a folder (0x410).
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
            !IsTemporaryNameBeside(fileName, found.cFileName, processId)) {
            continue;
        }
        const Writer writer = WriterState(processId);
        if (writer == Writer::Gone ||
            (writer == Writer::Unknown && InSteps(now) - InSteps(found.ftLastWriteTime) > kOldEnough)) {
            RemoveIfOwnFile(found.cFileName);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}
