// The page's program: WinMain as Windows would start it, then the page told that the game has ended; and the
// program's record reader, offered to the page for the files it has to judge.
#include <windows.h>

#include <emscripten/emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "highscore.h"
#include "web_imports.h"

int main() {
    static char emptyCommandLine[] = "";
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
    gravola_web_ended(exitCode);
    return exitCode;
}

// The reader leaves the score as it was when the file holds no number, so reading from two different starting
// scores tells a file with a score from one without. The program's own record is put back as it was.
extern "C" EMSCRIPTEN_KEEPALIVE int gravola_web_read_record(const char* folder, int* score, char* name, int* nameLength) {
    char programFolder[1024];
    if (!getcwd(programFolder, sizeof programFolder) || chdir(folder) != 0) return 0;
    const HighScoreRecord programRecord = highScore;
    highScore = {0, {}};
    const bool read = ReadHighScoreFile();
    const HighScoreRecord fromZero = highScore;
    highScore = {1, {}};
    ReadHighScoreFile();
    const bool hasScore = read && highScore.bestScore == fromZero.bestScore;
    highScore = programRecord;
    chdir(programFolder);
    *score = fromZero.bestScore;
    const std::size_t length = std::min(static_cast<std::size_t>(*nameLength), sizeof fromZero.holderName);
    std::memcpy(name, fromZero.holderName, length);
    *nameLength = static_cast<int>(length);
    return hasScore ? 1 : 0;
}
