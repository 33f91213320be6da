// Records the effects the rules ask for, instead of touching a platform.
#include "fake_effects.h"

#include <algorithm>

// Takes the platform's place: each request from the rules is appended to one global list with its
// kind and one number, so tests can check what was asked for and in which order. Other helpers put
// the global game into a known state and turn the well into text and back. The list grows until a
// test or ResetToStartup clears it.
std::vector<Effect> effects;
std::function<void()> onNameDialog;

void RequestRepaint() { effects.push_back({EFFECT_REPAINT, 0}); }
void RestartTickTimer(int period) { effects.push_back({EFFECT_TIMER, period}); }
void PlayCue(SoundCue cue) { effects.push_back({EFFECT_CUE, cue}); }
void EnablePauseCommand(bool enabled) { effects.push_back({EFFECT_PAUSE_COMMAND, enabled ? 1 : 0}); }
void RunNameDialog() {
    // Recorded before the callback runs, so effects the callback causes come after the dialog in
    // the list.
    effects.push_back({EFFECT_NAME_DIALOG, 0});
    if (onNameDialog) onNameDialog();
}

void ResetToStartup() {
    game = Game{};
    effects.clear();
    // Dropped so that one test's dialog handler cannot run in the next.
    onNameDialog = nullptr;
}

void LoadWell(const std::vector<std::string>& bottomRows) {
    ResetBoard();
    // The last string lands on kWellBottomRow; with two strings the first goes one row above it.
    int row = kWellBottomRow - static_cast<int>(bottomRows.size()) + 1;
    for (const std::string& text : bottomRows) {
        // Each string needs at least 10 characters. Board column 0 is the wall, hence j + 1.
        for (int j = 0; j < 10; ++j) game.board[row][j + 1] = text[j] == '.' ? 0 : text[j] - '0';
        ++row;
    }
}

void PlacePiece(int index, int x, int y) {
    game.piece.shape = kPieceTemplates[index];
    // Colours start at 1 because 0 in the board means empty.
    game.piece.colour = index + 1;
    game.piece.x = x;
    game.piece.y = y;
}

std::vector<std::string> WellText() {
    std::vector<std::string> rows;
    for (int row = 0; row <= kWellBottomRow; ++row) {
        std::string text;
        for (int j = 0; j < 10; ++j) {
            int cell = game.board[row][j + 1];
            text += cell == 0 ? '.' : static_cast<char>('0' + cell);
        }
        rows.push_back(text);
    }
    return rows;
}

int CountEffects(EffectKind kind, int value) {
    return static_cast<int>(std::count(effects.begin(), effects.end(), Effect{kind, value}));
}

std::vector<int> TimerPeriods() {
    std::vector<int> periods;
    for (const Effect& effect : effects)
        if (effect.kind == EFFECT_TIMER) periods.push_back(effect.value);
    return periods;
}

std::string DescribeEffects() {
    // Indexed by the kind's value, so the names must keep the order of EffectKind.
    static const char* const kNames[] = {"repaint", "timer", "cue", "pause-command", "name-dialog"};
    std::string text;
    for (const Effect& effect : effects) {
        if (!text.empty()) text += ", ";
        text += kNames[effect.kind];
        if (effect.kind != EFFECT_REPAINT && effect.kind != EFFECT_NAME_DIALOG)
            text += "(" + std::to_string(effect.value) + ")";
    }
    return text;
}
