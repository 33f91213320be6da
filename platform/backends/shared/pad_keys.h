// A gamepad as the keys a keyboard player would press in the same place, for the backends that read pads.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "backend.h"

// The pad's inputs the program uses, by where they sit on a standard pad rather than what they are labelled.
enum PadButton {
    PAD_SOUTH,  // A on an Xbox pad, cross on a PlayStation one
    PAD_EAST,   // B, circle
    PAD_START,
    PAD_BACK,  // Back, Select, Share
    PAD_DPAD_UP,
    PAD_DPAD_DOWN,
    PAD_DPAD_LEFT,
    PAD_DPAD_RIGHT,
    PAD_BUTTON_COUNT
};

// Every pad connected at once, as one: a button is down when it is down on any pad, the stick is the one pushed
// furthest along each axis. Axes run from -32768 to 32767, right and down positive, as SDL reports them.
struct PadState {
    bool buttons[PAD_BUTTON_COUNT];
    int stickX, stickY;
};

// Where the keyboard is: the game takes Up to turn; a menu loop or a dialog takes Enter and Escape.
enum PadPlace { PAD_IN_GAME, PAD_IN_MENU_OR_DIALOG };

// One key event, as the desktop's keyboard would give it.
struct PadKeyEvent {
    bool down;
    unsigned virtualKey;
    unsigned scanCode;  // the PC set-1 scan code
    bool extended;
    bool repeat;  // the keyboard's auto-repeat of a held key
};

// The arrows the pad holds, the key each held button pressed and the repeat to come: one per backend.
struct PadKeys {
    PadState last;
    bool stickHolds[4];      // left, right, up, down: what the stick held at the last look, for its hysteresis
    unsigned heldKey[8];     // by held input (the four arrows, then the buttons that hold a key), or 0
    unsigned repeatKey;      // the held arrow that repeats, or 0
    std::uint64_t repeatAt;  // microseconds on the backend's clock
};

// The stick presses an arrow once pushed past this, and lets it go once back within the smaller figure, so that a
// stick resting near the line neither flickers nor sends anything from its dead zone.
constexpr int kPadStickPress = 16384;
constexpr int kPadStickRelease = 8192;
// Left and Right held repeat as a key does with Windows' default keyboard repeat (delay 1, speed 31).
constexpr std::uint64_t kPadRepeatDelayMicroseconds = 500000;
constexpr std::uint64_t kPadRepeatIntervalMicroseconds = 33000;

// Takes the pads' state at time now; appends the key events it makes in that place.
void PadKeysUpdate(PadKeys* pad, const PadState& state, PadPlace place, std::uint64_t now,
                   std::vector<PadKeyEvent>* out);
// Appends the repeats of a held arrow due by now.
void PadKeysRepeat(PadKeys* pad, std::uint64_t now, std::vector<PadKeyEvent>* out);
// When the next repeat falls due, or UINT64_MAX with none to come.
std::uint64_t PadKeysNextRepeat(const PadKeys& pad);
// Lets go of everything held, as the last pad pulled out does.
void PadKeysReleaseAll(PadKeys* pad, std::uint64_t now, std::vector<PadKeyEvent>* out);
// Merges one pad into the state of all: buttons ORed, each stick axis the one pushed furthest.
void PadStateMerge(PadState* all, const PadState& one);

// The pads' key events made and not yet handed to the layer, oldest first.
using PadKeyQueue = std::deque<PadKeyEvent>;
// Queues the key events made, after those already waiting.
void QueuePadKeys(PadKeyQueue* queue, const std::vector<PadKeyEvent>& made);
// Takes the oldest waiting key as the event a keyboard gives the window with the keyboard; false when none waits.
bool TakePadKey(PadKeyQueue* queue, BackendEvent* event);

// A backend's pads as a keyboard: what they hold and the key events made and not yet taken.
struct PadKeyboard {
    PadKeys keys;
    PadKeyQueue pending;
};
// Takes the state of the pads connected (with none, lets go of all held) and then the oldest waiting key.
bool PadKeyboardUpdate(PadKeyboard* pads, bool connected, const PadState& state, PadPlace place, std::uint64_t now,
                       BackendEvent* event);
// Takes the oldest waiting key, making the repeats due by now first when none waits.
bool PadKeyboardTakeKey(PadKeyboard* pads, std::uint64_t now, BackendEvent* event);
