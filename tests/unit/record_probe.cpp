// Records a score as the Name dialog does when a game ends, for tests that put gravola.ini in harm's way, or holds
// the lock every writer takes, as a game in the middle of its save would:
//   record_probe SCORE NAME    (run in the directory of gravola.ini; says whether it read a record and whether
//                              it saved, and "record_probe: done" at its end)
//   record_probe hold SECONDS  (says "record_probe: holding the lock" once it holds it, and lets it go after)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "highscore.h"
#include "record_lock.h"

namespace {

int HoldTheLock(int seconds) {
    RecordLock lock = {-1};
    if (TakeRecordLock("gravola.ini.lock", 0, lock) != LockOutcome::Held) {
        std::puts("record_probe: the lock is not to be had");
        return 1;
    }
    std::puts("record_probe: holding the lock");
    std::fflush(stdout);
#ifdef _WIN32
    Sleep(static_cast<DWORD>(seconds) * 1000);
#else
    sleep(static_cast<unsigned>(seconds));
#endif
    ReleaseRecordLock(lock);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: record_probe SCORE NAME | record_probe hold SECONDS\n", stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "hold") == 0) return HoldTheLock(std::atoi(argv[2]));
    // When it cannot be read, the record held in memory counts.
    std::puts(ReadHighScoreFile() ? "record_probe: read a record" : "record_probe: read no record");
    std::puts(RecordScoreIfBest(std::atoi(argv[1]), argv[2]) ? "record_probe: saved" : "record_probe: not saved");
    // Said, not only returned: under Wine a process's exit status can be lost after it has ended.
    std::puts("record_probe: done");
    std::fflush(stdout);
    return 0;
}
