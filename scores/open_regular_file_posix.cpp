// POSIX: opened without blocking (a FIFO's open waits for a writer) or following a link, checked to be a regular
// file, then read as usual.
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
    // ENXIO: a socket or an absent device; ELOOP: the entry became a link after it was looked at.
    return error == ENXIO || error == ELOOP ? FoundAtPath::NoFile : FoundAtPath::Unreadable;
}

}  // namespace

std::FILE* OpenRegularFileForReading(const char* path, FoundAtPath& found) {
    struct stat status;
    // Looked at before the open as well, because opening a device can act on it (a tape rewinds).
    // [departure record-link] A link, in a folder that may be shared, may lead anywhere: the record is read only from
    // a file of its own name, and a save puts one in the link's place. gravola.exe reads through a link, which Wine
    // shows it as a plain file (measured: attributes 0x20), and its save replaces the link the same way.
    if (lstat(path, &status) != 0) {
        found = KindOfError(errno);
        return nullptr;
    }
    found = KindOf(status.st_mode);
    if (found != FoundAtPath::RegularFile) return nullptr;
    const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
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

// Windows keeps a file with the read-only attribute from being replaced, and Wine gives a file that attribute
// exactly when none of its write bits is set (measured: 0444 and 0400 have it, 0464 not): the native program keeps
// such a file as gravola.exe does, though the folder would let rename replace it.
bool IsReadOnlyFile(const char* path) {
    struct stat status;
    return lstat(path, &status) == 0 && S_ISREG(status.st_mode) &&
           (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}
