// POSIX: opened without blocking (a FIFO's open waits for a writer), checked to be a regular file, then read as usual.
#include "open_regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

FoundAtPath KindOf(mode_t mode) {
    if (S_ISREG(mode)) return FoundAtPath::RegularFile;
    // A directory stays unreadable, so that the writer never moves a file over it.
    return S_ISDIR(mode) ? FoundAtPath::Unreadable : FoundAtPath::NoFile;
}

FoundAtPath KindOfError(int error) {
    if (error == ENOENT) return FoundAtPath::Nothing;
    return error == ENXIO ? FoundAtPath::NoFile : FoundAtPath::Unreadable;  // ENXIO: a socket or an absent device
}

}  // namespace

std::FILE* OpenRegularFileForReading(const char* path, FoundAtPath& found) {
    struct stat status;
    // Looked at before the open as well, because opening a device can act on it (a tape rewinds).
    if (stat(path, &status) != 0) {
        found = KindOfError(errno);
        return nullptr;
    }
    found = KindOf(status.st_mode);
    if (found != FoundAtPath::RegularFile) return nullptr;
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        found = KindOfError(errno);
        return nullptr;
    }
    // The entry may have been swapped since the stat; what counts is what was opened.
    found = fstat(descriptor, &status) == 0 ? KindOf(status.st_mode) : FoundAtPath::Unreadable;
    const int flags = found == FoundAtPath::RegularFile ? fcntl(descriptor, F_GETFL) : -1;
    std::FILE* file = nullptr;
    if (flags != -1 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0) file = fdopen(descriptor, "rb");
    if (file) return file;
    close(descriptor);
    if (found == FoundAtPath::RegularFile) found = FoundAtPath::Unreadable;
    return nullptr;
}
