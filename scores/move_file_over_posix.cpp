// POSIX: rename replaces an existing target in one step; the folder is then forced to disk, to outlive a power cut.
#include "move_file_over.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// The rename changed entries of the target's directory; until the directory is on disk a power cut may undo it.
void ForceDirectoryOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    char directory[PATH_MAX] = ".";
    if (slash) {
        const std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
        if (length >= sizeof directory) return;
        std::memcpy(directory, path, length);
        directory[length] = '\0';
    }
    const int descriptor = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

}  // namespace

bool MoveFileOver(const char* from, const char* to) {
    if (std::rename(from, to) != 0) return false;
    // The move has happened: a directory that cannot be forced only delays it reaching the disk.
    ForceDirectoryOf(to);
    return true;
}
