// Windows: LockFile on the first byte, polled; Windows 95 has no LockFileEx, and LockFile never waits.
#include "record_lock.h"

#include <windows.h>

#include "own_entry_win32.h"

namespace {

constexpr DWORD kPollMilliseconds = 10;

HANDLE OpenLockFile(const char* path, DWORD access, DWORD disposition) {
    // The sharing fopen grants, so that the next writer can open the file to wait on its lock.
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// The lock file, made where nothing is, else opened as it is: for writing where the player may, else for reading,
// which is all LockFile asks, so that a lock file another player made without giving others its write bit still
// serves. Never made through a link: under Wine a link to nowhere looks like no file, and OPEN_ALWAYS would make a
// file where the link points.
HANDLE OpenOrMakeLockFile(const char* path) {
    HANDLE file = OpenLockFile(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    file = OpenLockFile(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) return file;
    return OpenLockFile(path, GENERIC_READ, OPEN_EXISTING);
}

}  // namespace

// Under Wine a lock taken through a handle opened for reading only is a POSIX read lock (measured: F_GETLK from a
// native process sees a read lock held by the wineserver, and a native read lock does not keep it out, while a native
// write lock does), so it keeps out every writer that could open the lock file for writing, but not another that
// could only read it. On Windows it keeps out every other handle.
LockOutcome TakeRecordLock(const char* path, int waitMilliseconds, RecordLock& lock) {
    const HANDLE file = OpenOrMakeLockFile(path);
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
