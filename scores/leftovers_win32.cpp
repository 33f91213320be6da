// Windows: the folder searched with FindFirstFileA; whether the process named in a file's name runs, asked with
// OpenProcess, which Windows 95 has.
#include "leftovers.h"

#include <windows.h>

#include <cstring>

#include "create_temporary_file.h"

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
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            !IsTemporaryNameBeside(fileName, found.cFileName, processId)) {
            continue;
        }
        const Writer writer = WriterState(processId);
        if (writer == Writer::Gone ||
            (writer == Writer::Unknown && InSteps(now) - InSteps(found.ftLastWriteTime) > kOldEnough)) {
            DeleteFileA(found.cFileName);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}
