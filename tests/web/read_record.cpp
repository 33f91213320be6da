// Prints what the program's record reader makes of gravola.ini in the current directory, as the page's own
// reading is compared with it: "<record 0|1> <score> <the name's bytes in hex>".
#include <cstdio>

#include "highscore.h"

int main() {
    // A file without a number leaves the score as it was, so two starting scores tell one from the other.
    highScore = {0, {}};
    const bool read = ReadHighScoreFile();
    const HighScoreRecord fromZero = highScore;
    highScore = {1, {}};
    ReadHighScoreFile();
    const bool isRecord = read && highScore.bestScore == fromZero.bestScore;
    std::printf("%d %d ", isRecord ? 1 : 0, static_cast<int>(fromZero.bestScore));
    for (char byte : fromZero.holderName) std::printf("%02x", static_cast<unsigned char>(byte));
    std::printf("\n");
    return 0;
}
