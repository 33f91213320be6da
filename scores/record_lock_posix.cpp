// POSIX: an fcntl lock on the first byte together with a flock of the file, polled, since F_SETLKW could only be
// bounded by a signal.
#include "record_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

constexpr long kPollMilliseconds = 10;

long MillisecondsNow() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The folder path is in, for its mode.
bool StatusOfFolder(const char* path, struct stat& status) {
    const char* slash = std::strrchr(path, '/');
    char folder[PATH_MAX] = ".";
    if (slash) {
        const std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
        if (length >= sizeof folder) return false;
        std::memcpy(folder, path, length);
        folder[length] = '\0';
    }
    return stat(folder, &status) == 0;
}

// A lock file just made is given read and write to the group and to others as far as the folder gives them write:
// whoever may put files beside the record may replace this empty file anyway, and every one of them must be able to
// take its lock, whatever umask its first maker had.
void ShareWithTheFolder(int descriptor, const char* path) {
    struct stat folder;
    struct stat file;
    if (!StatusOfFolder(path, folder) || fstat(descriptor, &file) != 0) return;
    mode_t mode = file.st_mode & 0777;
    if (folder.st_mode & S_IWGRP) mode |= S_IRGRP | S_IWGRP;
    if (folder.st_mode & S_IWOTH) mode |= S_IROTH | S_IWOTH;
    // A folder whose files take no modes (FAT) refuses this, and needs it not.
    if (mode != (file.st_mode & 0777)) fchmod(descriptor, mode);
}

constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The lock file, made if missing, else opened for writing where the player may and for reading where not: a lock
// file made by another player without a write bit for others still serves.
int OpenOrMakeLockFile(const char* path, bool& writable) {
    writable = true;
    int descriptor = open(path, O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
    if (descriptor >= 0) {
        ShareWithTheFolder(descriptor, path);
        return descriptor;
    }
    if (errno != EEXIST) return -1;
    descriptor = open(path, O_RDWR | kOpenFlags);
    if (descriptor >= 0 || errno != EACCES) return descriptor;
    writable = false;
    return open(path, O_RDONLY | kOpenFlags);
}

// flock keeps out every other native writer whatever it could open the file for; the fcntl lock is the one
// gravola.exe sees under Wine, which maps LockFile onto it. It must be a read lock on a file open for reading only.
bool TryLock(int descriptor, bool writable) {
    const bool flocked = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    // A file system without flock (or NFS, which makes it an fcntl lock needing write access) leaves the fcntl lock.
    if (!flocked && errno == EWOULDBLOCK) return false;
    struct flock range = {};
    range.l_type = writable ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    if (fcntl(descriptor, F_SETLK, &range) == 0) return true;
    const int error = errno;
    if (flocked) flock(descriptor, LOCK_UN);
    errno = error;
    return false;
}

}  // namespace

// [departure lock-file-shared] A lock file the player may only read is locked with flock and an fcntl read lock:
// it keeps out every other native writer and every writer that may write the file, but gravola.exe under Wine, which
// takes a read lock through a handle opened for reading only, and such a native writer do not keep each other out.
// On Windows LockFile on such a handle keeps every other out.
//
// The browser's C library pretends every fcntl lock and flock is granted: one tab is one process there, and tabs
// share no folder while they run, so that is all a tab needs.
LockOutcome TakeRecordLock(const char* path, int waitMilliseconds, RecordLock& lock) {
    struct stat status;
    // Looked at before the open, so that a device or a FIFO is never opened; a link is never followed.
    if (lstat(path, &status) == 0 && !S_ISREG(status.st_mode)) return LockOutcome::Unavailable;
    bool writable = true;
    const int descriptor = OpenOrMakeLockFile(path, writable);
    if (descriptor < 0) return LockOutcome::Unavailable;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return LockOutcome::Unavailable;
    }
    const long deadline = MillisecondsNow() + waitMilliseconds;
    while (!TryLock(descriptor, writable)) {
        const int error = errno;
        const bool busy = error == EACCES || error == EAGAIN || error == EWOULDBLOCK;
        if (!busy || MillisecondsNow() >= deadline) {
            close(descriptor);
            return busy ? LockOutcome::Busy : LockOutcome::Unavailable;
        }
        const timespec pause = {0, kPollMilliseconds * 1000000};
        nanosleep(&pause, nullptr);
    }
    lock.handle = descriptor;
    return LockOutcome::Held;
}

// Closing the descriptor lets both locks go.
void ReleaseRecordLock(RecordLock& lock) {
    close(static_cast<int>(lock.handle));
    lock.handle = -1;
}
