// POSIX: created with O_EXCL under a fresh name, so that no entry planted beforehand (a link, a directory) is used.
#include "create_temporary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kAttempts = 100;  // each name is new, so only names planted on purpose are ever taken

}  // namespace

std::FILE* CreateTemporaryFileBeside(const char* path, char (&name)[kTemporaryNameSize]) {
    struct stat old;
    const bool keepsOldBits = stat(path, &old) == 0 && S_ISREG(old.st_mode);
    // With an old file, made private until it has the old bits, so the new record is never more widely readable.
    // Without one, the kernel takes the umask off 0666 as it does for fopen.
    const mode_t creationMode = keepsOldBits ? S_IRUSR | S_IWUSR : 0666;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!TemporaryNameBeside(path, static_cast<unsigned long>(getpid()), name)) return nullptr;
        const int descriptor = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, creationMode);
        if (descriptor < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        // A folder whose files take no modes (FAT) refuses this; the file then stays private, which loses nothing.
        if (keepsOldBits) fchmod(descriptor, old.st_mode & 0777);
        std::FILE* file = fdopen(descriptor, "wb");
        if (file) return file;
        close(descriptor);
        unlink(name);
        return nullptr;
    }
    return nullptr;
}
