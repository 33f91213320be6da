// Records a score as the Name dialog does when a game ends, for tests that put gravola.ini in harm's way:
//   record_probe SCORE NAME    (run in the directory of gravola.ini; says whether it read a record, and
//                              "record_probe: done" at its end)
#include <cstdio>
#include <cstdlib>

#include "highscore.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: record_probe SCORE NAME\n", stderr);
        return 2;
    }
    // When it cannot be read, the record held in memory counts.
    std::puts(ReadHighScoreFile() ? "record_probe: read a record" : "record_probe: read no record");
    RecordScoreIfBest(std::atoi(argv[1]), argv[2]);
    // Said, not only returned: under Wine a process's exit status can be lost after it has ended.
    std::puts("record_probe: done");
    std::fflush(stdout);
    return 0;
}
