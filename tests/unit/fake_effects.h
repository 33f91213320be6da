// A recording stand-in for the platform effects, and small fixtures for the game record.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "effects.h"
#include "game.h"

enum EffectKind { EFFECT_REPAINT, EFFECT_TIMER, EFFECT_CUE, EFFECT_PAUSE_COMMAND, EFFECT_NAME_DIALOG };

struct Effect {
    EffectKind kind;
    int value;  // timer period, cue, or 1/0 for enabling the Pause command
    bool operator==(const Effect&) const = default;
};

extern std::vector<Effect> effects;
// Runs inside RunNameDialog, standing in for what the dialog's own loop dispatches.
extern std::function<void()> onNameDialog;

// Puts the game record back to its program-start values and forgets recorded effects.
void ResetToStartup();
// Empties the well with walls and floor, then fills its bottom rows from text:
// one string of ten characters a row, '.' empty, '1' to '7' a colour index.
void LoadWell(const std::vector<std::string>& bottomRows);
// Puts template index into play at offsets (x, y), with its colour.
void PlacePiece(int index, int x, int y);
// The well rows 0 to 19 as text, in the form LoadWell takes.
std::vector<std::string> WellText();
int CountEffects(EffectKind kind, int value);
std::vector<int> TimerPeriods();
std::string DescribeEffects();
