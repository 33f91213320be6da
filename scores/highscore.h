// The best score and its holder, kept in memory and in gravola.ini in the current directory.
#pragma once

#include <cstdint>

struct HighScoreRecord {
    std::int32_t bestScore;
    char holderName[51];  // 50 characters and a zero that is never overwritten
};

extern HighScoreRecord highScore;  // bestScore 0 at start

// True when gravola.ini could be opened and read; fills highScore from it, else leaves it as it was.
bool ReadHighScoreFile();
// Replaces gravola.ini's content with highScore, forced to disk. On any failure, and when gravola.ini exists but
// cannot be read, the old file stays as it was.
void WriteHighScoreFile();
