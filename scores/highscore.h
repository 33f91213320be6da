// The best score and its holder, kept in memory and in gravola.ini in the current directory.
#pragma once

#include <cstdint>

struct HighScoreRecord {
    std::int32_t bestScore;
    char holderName[51];  // 50 characters and a zero that is never overwritten
};

extern HighScoreRecord highScore;  // bestScore 0 at start

// True when gravola.ini is a regular file that could be opened and read; fills highScore from it, else leaves it
// as it was. A FIFO, socket or device in its place counts as no file, and is never waited on.
bool ReadHighScoreFile();
// Replaces gravola.ini's content with highScore, forced to disk, through a fresh file of its own made beside it.
// On any failure, and when gravola.ini exists but cannot be read, the old file stays as it was; an entry that is no
// file (a FIFO, socket or device) counts as missing and is replaced.
void WriteHighScoreFile();
