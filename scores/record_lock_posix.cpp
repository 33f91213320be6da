// POSIX: an fcntl write lock on the first byte, polled, since F_SETLKW could only be bounded by a signal.
#include "record_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr long kPollMilliseconds = 10;

long MillisecondsNow() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool TryLock(int descriptor) {
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    return fcntl(descriptor, F_SETLK, &range) == 0;
}

}  // namespace

// The browser's C library pretends every fcntl lock is granted: one tab is one process there, and tabs share no
// folder while they run, so that is all a tab needs.
LockOutcome TakeRecordLock(const char* path, int waitMilliseconds, RecordLock& lock) {
    struct stat status;
    // Looked at before the open, so that a device is never opened; a link is never followed.
    if (lstat(path, &status) == 0 && !S_ISREG(status.st_mode)) return LockOutcome::Unavailable;
    const int descriptor = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0) return LockOutcome::Unavailable;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return LockOutcome::Unavailable;
    }
    const long deadline = MillisecondsNow() + waitMilliseconds;
    while (!TryLock(descriptor)) {
        const int error = errno;
        if ((error != EACCES && error != EAGAIN) || MillisecondsNow() >= deadline) {
            close(descriptor);
            return error == EACCES || error == EAGAIN ? LockOutcome::Busy : LockOutcome::Unavailable;
        }
        const timespec pause = {0, kPollMilliseconds * 1000000};
        nanosleep(&pause, nullptr);
    }
    lock.handle = descriptor;
    return LockOutcome::Held;
}

// Closing the descriptor lets the lock go.
void ReleaseRecordLock(RecordLock& lock) {
    close(static_cast<int>(lock.handle));
    lock.handle = -1;
}
