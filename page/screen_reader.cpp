// What a screen reader is told of the program: the game's state and the record, and each shown top-level window
// with the controls it shows, read as any Win32 program reads another's windows.
#include <windows.h>

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "game.h"
#include "highscore.h"
#include "page_exports.h"

// What a screen reader is told of the program (screen_reader.js): the game's state and the record, and each shown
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

extern "C" EMSCRIPTEN_KEEPALIVE const char* gravola_page_describe() {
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
