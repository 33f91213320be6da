// The page's program: WinMain as Windows would start it, then the page told that the game has ended; the sound cues
// made from their recipes as it needs them; and the program's record reader, offered to the page for the files it
// judges. What a screen reader is told stands in screen_reader.cpp.
#include <windows.h>
// windows.h first, which mmsystem.h builds on
#include <mmsystem.h>

#include <emscripten/emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cue_synthesis.h"
#include "generator_io.h"
#include "highscore.h"
#include "page_exports.h"
#include "web/web_imports.h"

// Packed beside the record's folder, which page_pre.js has made the current directory.
constexpr char kCueRecipes[] = "/cues/cues.txt";

// The page carries the recipes rather than the WAV files and makes them with the native generator's synthesis, so
// the bytes are the ones the native build ships. They are written under their plain names into the current
// directory, where the program looks for them; that folder lives in memory, and only gravola.ini of it is stored.
// A cue that cannot be made is missing, which the program meets with the default sound, as on a desktop.
namespace {

// The recipes with the lines of some cues (their cue and note lines) left blank, so that the synthesis makes only
// the others while its messages keep their line numbers: those of the cue named `name` when `ofName` is false,
// those of every other cue when it is true; keptCues counts the cues left. Each cue is made from its own notes
// alone, so its bytes stay the same.
std::string RecipesOfCues(const std::string& recipes, const char* name, bool ofName, int* keptCues) {
    std::string kept;
    *keptCues = 0;
    std::string cue;
    std::size_t at = 0;
    while (at < recipes.size()) {
        std::size_t end = recipes.find('\n', at);
        if (end == std::string::npos) end = recipes.size();
        const std::string_view line = std::string_view(recipes).substr(at, end - at);
        const std::vector<std::string_view> words = SplitWords(line);
        if (words.size() >= 2 && words[0] == "cue") cue = std::string(words[1]);
        const bool ofCue = !words.empty() && (words[0] == "cue" || words[0] == "note");
        const bool keep = !ofCue || (cue == name) == ofName;
        if (keep) kept.append(line);
        if (keep && ofCue && words[0] == "cue") ++*keptCues;
        if (end < recipes.size()) kept.push_back('\n');
        at = end + 1;
    }
    return kept;
}

void MakeCues(const char* name, bool ofName) {
    std::string recipes;
    std::vector<SynthesisedCue> cues;
    std::string error;
    if (!ReadWholeFile(kCueRecipes, recipes)) {
        std::fprintf(stderr, "gravola: cannot read %s, so the game plays without its cues\n", kCueRecipes);
        return;
    }
    int keptCues = 0;
    const std::string someRecipes = RecipesOfCues(recipes, name, ofName, &keptCues);
    if (keptCues == 0) return;  // none of these cues in the recipes: the other pass tells of any fault
    if (!SynthesiseCues(someRecipes, cues, error)) {
        std::fprintf(stderr, "gravola: %s: %s, so the game plays without its cues\n", kCueRecipes, error.c_str());
        return;
    }
    for (const SynthesisedCue& cue : cues) {
        if (!WriteWholeFile(cue.fileName.c_str(), cue.bytes))
            std::fprintf(stderr, "gravola: cannot write the cue %s\n", cue.fileName.c_str());
    }
}

}  // namespace

// page_pre.js calls these once the program has drawn its first picture, so that the picture waits for no cue: the
// start cue where the page may sound at once (then played as WinMain asked, the program having found no file when
// it looked for it before the picture) or once the program waits, and the others once it waits. Called from main,
// they would be merged into main and instrumented for waiting with it, kilobytes more for code that never waits
// (shell/web.cmake).
extern "C" EMSCRIPTEN_KEEPALIVE const char* gravola_page_start_cue_name() { return GRAVOLA_START_CUE; }

extern "C" EMSCRIPTEN_KEEPALIVE void gravola_page_make_start_cue() { MakeCues(GRAVOLA_START_CUE, true); }

extern "C" EMSCRIPTEN_KEEPALIVE void gravola_page_play_start_cue() {
    PlaySoundA(GRAVOLA_START_CUE, GetModuleHandleA(nullptr), SND_ASYNC | SND_FILENAME);
}

extern "C" EMSCRIPTEN_KEEPALIVE void gravola_page_make_other_cues() { MakeCues(GRAVOLA_START_CUE, false); }

int main() {
    static char emptyCommandLine[] = "";
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
    gravola_web_ended(exitCode);
    return exitCode;
}

// The reader leaves the score as it was when the file holds no number, so reading from two different starting
// scores tells a file with a score from one without. The program's own record is put back as it was.
extern "C" EMSCRIPTEN_KEEPALIVE int gravola_page_read_record(const char* folder, int* score, char* name,
                                                             int* nameLength) {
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
