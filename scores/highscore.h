// The best score and its holder, kept in memory and in gravola.ini in the current directory.
#pragma once

#include <cstdint>

struct HighScoreRecord {
    std::int32_t bestScore;
    char holderName[51];  // 50 characters and a zero that is never overwritten
};

extern HighScoreRecord highScore;  // bestScore 0 at start

// True when gravola.ini is a regular file that could be opened and read; fills highScore from it, else leaves it
// as it was. A FIFO, socket, device or (natively) link in its place counts as no file, and is never waited on.
bool ReadHighScoreFile();
// Replaces gravola.ini's content with highScore, forced to disk, through a fresh file of its own made beside it,
// without the lock: for a single writer. On any failure, and when gravola.ini exists but cannot be read or is
// read-only, the old file stays as it was; an entry that is no file (a FIFO, socket, device or link) counts as
// missing and is replaced.
void WriteHighScoreFile();
// The Name dialog's save, safe with other games saving into the same folder: under a lock they all take (waiting
// at most 2 s for it, else giving up the save), removes crashed saves' leftovers, re-reads gravola.ini and makes
// score and name the record when score is at least the best (a tie takes it; when the file cannot be read, the
// record held in memory counts). True when gravola.ini now holds this score and name.
bool RecordScoreIfBest(std::int32_t score, const char* name);
