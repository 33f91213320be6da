// The advisory lock that lets one writer at a time re-read, compare and replace the record, whichever program it is.
#pragma once

#include <cstdint>

// A one-byte lock on a file kept beside the record, the same lock for gravola.exe (LockFile, which Wine maps onto
// the POSIX lock) and the native program (fcntl). The system lets it go when its holder ends, however it ends.
struct RecordLock {
    std::intptr_t handle;  // the lock file's descriptor or handle while held
};

enum class LockOutcome {
    Held,         // this process holds the lock
    Busy,         // another process held it for the whole wait
    Unavailable,  // no lock can be had here: the name is taken by no regular file, or the system offers no locks
};

// Takes the lock on the file at path, made there if missing (never through a link, never opening a special file),
// waiting up to waitMilliseconds while another process holds it.
LockOutcome TakeRecordLock(const char* path, int waitMilliseconds, RecordLock& lock);
// Lets a held lock go and closes its file, which stays for the next writer.
void ReleaseRecordLock(RecordLock& lock);
