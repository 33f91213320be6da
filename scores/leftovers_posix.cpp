// POSIX: the directory read with readdir; whether the process named in a file's name runs, asked with kill(pid, 0).
#include "leftovers.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "create_temporary_file.h"

namespace {

constexpr time_t kOldEnough = 60 * 60;

enum class Writer { Running, Gone, Unknown };

Writer WriterState(unsigned long processId) {
    // This process writes nothing yet, so a name of its id is an earlier process's that had the same id. The
    // browser gives every tab one id, so this is also how it finds a tab's leftovers.
    if (processId == static_cast<unsigned long>(getpid())) return Writer::Gone;
    // kill's 0 and negative ids stand for process groups; gravola.exe's ids may be of that size.
    if (processId == 0 || processId > static_cast<unsigned long>(INT_MAX)) return Writer::Unknown;
    if (kill(static_cast<pid_t>(processId), 0) == 0) return Writer::Running;
    if (errno == ESRCH) return Writer::Gone;
    return errno == EPERM ? Writer::Running : Writer::Unknown;
}

}  // namespace

void RemoveLeftoverTemporaries(const char* fileName) {
    DIR* directory = opendir(".");
    if (!directory) return;
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(directory)) {
        unsigned long processId = 0;
        if (!IsTemporaryNameBeside(fileName, entry->d_name, processId)) continue;
        struct stat status;
        if (lstat(entry->d_name, &status) != 0 || !S_ISREG(status.st_mode)) continue;
        const Writer writer = WriterState(processId);
        if (writer == Writer::Gone || (writer == Writer::Unknown && now - status.st_mtime > kOldEnough)) {
            unlink(entry->d_name);
        }
    }
    closedir(directory);
}
