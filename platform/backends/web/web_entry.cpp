// The page's program: WinMain as Windows would start it, then the page told that the game has ended; the sound cues
// made from their recipes as it needs them; the program's record reader, offered to the page for the files it
// judges; and what the windows say and the game's state, for what the page tells a screen reader.
#include <windows.h>
// windows.h first, which mmsystem.h builds on
#include <mmsystem.h>

#include <emscripten/emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "cue_synthesis.h"
#include "game.h"
#include "generator_io.h"
#include "highscore.h"
#include "web_imports.h"

// Packed beside the record's folder, which web_pre.js has made the current directory.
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

// web_pre.js calls these once the program has drawn its first picture, so that the picture waits for no cue: the
// start cue where the page may sound at once (then played as WinMain asked, the program having found no file when
// it looked for it before the picture) or once the program waits, and the others once it waits. Called from main,
// they would be merged into main and instrumented for waiting with it, kilobytes more for code that never waits
// (shell/web.cmake).
extern "C" EMSCRIPTEN_KEEPALIVE const char* gravola_web_start_cue_name() { return GRAVOLA_START_CUE; }

extern "C" EMSCRIPTEN_KEEPALIVE void gravola_web_make_start_cue() { MakeCues(GRAVOLA_START_CUE, true); }

extern "C" EMSCRIPTEN_KEEPALIVE void gravola_web_play_start_cue() {
    PlaySoundA(GRAVOLA_START_CUE, GetModuleHandleA(nullptr), SND_ASYNC | SND_FILENAME);
}

extern "C" EMSCRIPTEN_KEEPALIVE void gravola_web_make_other_cues() { MakeCues(GRAVOLA_START_CUE, false); }

int main() {
    static char emptyCommandLine[] = "";
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWNORMAL);
    gravola_web_ended(exitCode);
    return exitCode;
}

// The reader leaves the score as it was when the file holds no number, so reading from two different starting
// scores tells a file with a score from one without. The program's own record is put back as it was.
extern "C" EMSCRIPTEN_KEEPALIVE int gravola_web_read_record(const char* folder, int* score, char* name,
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

// What a screen reader is told of the program (web_pre.js): the game's state and the record, and each shown
// top-level window with the controls it shows, read as any Win32 program reads another's windows. The page gets
// it as JSON in Windows-1252, the program's code page, which it decodes itself.
namespace {

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte == '"' || byte == '\\') {
            out.push_back('\\');
            out.push_back(character);
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out.push_back(character);
        }
    }
    out.push_back('"');
}

void AppendJsonField(std::string& out, const char* name, long value) {
    out += '"';
    out += name;
    out += "\":";
    out += std::to_string(value);
    out += ',';
}

void AppendJsonField(std::string& out, const char* name, std::string_view text) {
    out += '"';
    out += name;
    out += "\":";
    AppendJsonString(out, text);
    out += ',';
}

// Ends an object or array whose last member left a comma.
void CloseJson(std::string& out, char closing) {
    if (out.back() == ',') out.pop_back();
    out.push_back(closing);
}

std::string WindowText(HWND window) {
    char text[1024];
    const int length = GetWindowTextA(window, text, sizeof text);
    return std::string(text, static_cast<std::size_t>(std::max(length, 0)));
}

// Class names compare without regard to case, as Windows compares them.
bool IsClass(HWND window, const char* name) {
    char className[64];
    const int length = GetClassNameA(window, className, sizeof className);
    const std::string_view given(name);
    if (static_cast<std::size_t>(length) != given.size()) return false;
    return std::equal(given.begin(), given.end(), className, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// A control's text as it reads: a button's or a static text's without the ampersand that marks its mnemonic
// ("&&" being one ampersand), unless the static text shows ampersands as they are; a box's as it is.
std::string TextAsRead(HWND control) {
    const std::string text = WindowText(control);
    const bool marksMnemonic = IsClass(control, "Button") ||
                               (IsClass(control, "Static") && !(GetWindowLongA(control, GWL_STYLE) & SS_NOPREFIX));
    if (!marksMnemonic) return text;
    std::string read;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '&' && at + 1 < text.size()) ++at;
        read.push_back(text[at]);
    }
    return read;
}

enum ControlKind { CONTROL_NONE, CONTROL_BUTTON, CONTROL_TEXT, CONTROL_BOX };

ControlKind KindOf(HWND control) {
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    if (IsClass(control, "Button")) return (style & BS_TYPEMASK) == BS_GROUPBOX ? CONTROL_TEXT : CONTROL_BUTTON;
    if (IsClass(control, "Edit")) return CONTROL_BOX;
    if (IsClass(control, "Static")) return (style & SS_TYPEMASK) == SS_ICON ? CONTROL_NONE : CONTROL_TEXT;
    return CONTROL_NONE;
}

// The text a box is known by: the nearest static text above it that spans some of its width, or else the nearest
// on its left in the same row, as a dialog lays out its labels; empty when none is.
std::string LabelOf(HWND dialog, HWND box) {
    RECT boxRect;
    GetWindowRect(box, &boxRect);
    std::string label;
    long nearest = 0x7FFFFFFF;
    for (HWND other = GetWindow(dialog, GW_CHILD); other; other = GetWindow(other, GW_HWNDNEXT)) {
        if (!IsWindowVisible(other) || !IsClass(other, "Static") || KindOf(other) != CONTROL_TEXT) continue;
        RECT rect;
        GetWindowRect(other, &rect);
        const bool above = rect.bottom <= boxRect.top + 2 && rect.left < boxRect.right && rect.right > boxRect.left;
        const bool left = rect.right <= boxRect.left + 2 && rect.top < boxRect.bottom && rect.bottom > boxRect.top;
        const long distance = above ? boxRect.top - rect.bottom : left ? boxRect.left - rect.right : -1;
        if (distance < 0 || distance >= nearest) continue;
        nearest = distance;
        label = TextAsRead(other);
    }
    return label;
}

const char* KindName(ControlKind kind) {
    switch (kind) {
    case CONTROL_BUTTON:
        return "button";
    case CONTROL_TEXT:
        return "text";
    case CONTROL_BOX:
        return "box";
    case CONTROL_NONE:
        break;
    }
    return "";
}

void AppendControl(std::string& out, HWND dialog, HWND control, ControlKind kind) {
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    RECT rect;
    GetWindowRect(control, &rect);
    out += '{';
    AppendJsonField(out, "kind", KindName(kind));
    AppendJsonField(out, "text", TextAsRead(control));
    if (kind == CONTROL_BOX) {
        AppendJsonField(out, "label", LabelOf(dialog, control));
        AppendJsonField(out, "readOnly", (style & ES_READONLY) ? 1 : 0);
        AppendJsonField(out, "password", (style & ES_PASSWORD) ? 1 : 0);
    }
    AppendJsonField(out, "left", rect.left);
    AppendJsonField(out, "top", rect.top);
    AppendJsonField(out, "right", rect.right);
    AppendJsonField(out, "bottom", rect.bottom);
    AppendJsonField(out, "focused", GetFocus() == control ? 1 : 0);
    AppendJsonField(out, "enabled", IsWindowEnabled(control) ? 1 : 0);
    CloseJson(out, '}');
    out += ',';
}

std::string_view HolderName() {
    const char* end = std::find(highScore.holderName, std::end(highScore.holderName), '\0');
    return std::string_view(highScore.holderName, static_cast<std::size_t>(end - highScore.holderName));
}

const char* StateName(GameState state) {
    switch (state) {
    case STATE_RUNNING:
        return "running";
    case STATE_PAUSED:
        return "paused";
    case STATE_GAME_OVER:
        break;
    }
    return "over";
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* gravola_web_describe() {
    static std::string out;
    out = "{\"game\":{";
    AppendJsonField(out, "state", StateName(game.state));
    AppendJsonField(out, "score", game.score);
    AppendJsonField(out, "level", game.level);
    AppendJsonField(out, "pieceRow", game.piece.y);
    AppendJsonField(out, "best", highScore.bestScore);
    AppendJsonField(out, "holder", HolderName());
    CloseJson(out, '}');
    out += ",\"windows\":[";
    for (HWND window = FindWindowA(nullptr, nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        if (!IsWindowVisible(window)) continue;
        POINT clientOrigin = {0, 0};
        ClientToScreen(window, &clientOrigin);
        out += '{';
        AppendJsonField(out, "title", WindowText(window));
        AppendJsonField(out, "clientLeft", clientOrigin.x);
        AppendJsonField(out, "clientTop", clientOrigin.y);
        out += "\"controls\":[";
        for (HWND control = GetWindow(window, GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
            const ControlKind kind = KindOf(control);
            if (kind != CONTROL_NONE && IsWindowVisible(control)) AppendControl(out, window, control, kind);
        }
        CloseJson(out, ']');
        out += "},";
    }
    CloseJson(out, ']');
    out += '}';
    return out.c_str();
}
