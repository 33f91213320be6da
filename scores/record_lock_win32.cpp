// Windows: LockFile on the first byte, polled; Windows 95 has no LockFileEx, and LockFile never waits.
#include "record_lock.h"

#include <windows.h>

#include "own_entry_win32.h"

namespace {

constexpr DWORD kPollMilliseconds = 10;

HANDLE OpenLockFile(const char* path, DWORD disposition) {
    // The sharing fopen grants, so that the next writer can open the file to wait on its lock.
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

LockOutcome TakeRecordLock(const char* path, int waitMilliseconds, RecordLock& lock) {
    // Made only where nothing is, then opened only when it exists: under Wine a link to nowhere looks like no file,
    // and OPEN_ALWAYS would make a file where the link points.
    HANDLE file = OpenLockFile(path, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) file = OpenLockFile(path, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) return LockOutcome::Unavailable;
    // Wine opens a FIFO as a pipe; only a disk file takes a lock. A link's target is never locked, as natively: under
    // Wine a link at the name opens its target, so only the handle's path tells it.
    if (GetFileType(file) != FILE_TYPE_DISK || !IsEntryOfCurrentFolder(file, path)) {
        CloseHandle(file);
        return LockOutcome::Unavailable;
    }
    const DWORD start = GetTickCount();
    while (!LockFile(file, 0, 0, 1, 0)) {
        // Measured under Wine: a byte another process holds, by LockFile or by a POSIX lock, fails with
        // ERROR_LOCK_VIOLATION.
        const DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION || GetTickCount() - start >= static_cast<DWORD>(waitMilliseconds)) {
            CloseHandle(file);
            return error == ERROR_LOCK_VIOLATION ? LockOutcome::Busy : LockOutcome::Unavailable;
        }
        Sleep(kPollMilliseconds);
    }
    lock.handle = reinterpret_cast<std::intptr_t>(file);
    return LockOutcome::Held;
}

void ReleaseRecordLock(RecordLock& lock) {
    const HANDLE file = reinterpret_cast<HANDLE>(lock.handle);
    UnlockFile(file, 0, 0, 1, 0);
    CloseHandle(file);
    lock.handle = -1;
}
