// A gamepad as the keys a keyboard player would press in the same place: arrows from the D-pad and the stick,
// turn or Enter and Escape from the face buttons, F10 from Start and Alt+P, the Pause command's mnemonic, from Back.
#include "pad_keys.h"

#include <windows.h>

#include <cstdlib>

namespace {

struct PadKey {
    unsigned virtualKey;
    unsigned scanCode;
    bool extended;
};

// The keys a pad presses, with the scan codes a PC keyboard gives them.
constexpr PadKey kLeft = {VK_LEFT, 0x4B, true};
constexpr PadKey kRight = {VK_RIGHT, 0x4D, true};
constexpr PadKey kUp = {VK_UP, 0x48, true};
constexpr PadKey kDown = {VK_DOWN, 0x50, true};
constexpr PadKey kEnter = {VK_RETURN, 0x1C, false};
constexpr PadKey kEscape = {VK_ESCAPE, 0x01, false};
constexpr PadKey kF10 = {VK_F10, 0x44, false};
constexpr PadKey kAlt = {VK_MENU, 0x38, false};
constexpr PadKey kLetterP = {'P', 0x19, false};
constexpr PadKey kAllKeys[] = {kLeft, kRight, kUp, kDown, kEnter, kEscape, kF10, kAlt, kLetterP};

// The inputs that hold a key while they are down, as slots of PadKeys::heldKey.
enum HeldInput { HELD_LEFT, HELD_RIGHT, HELD_UP, HELD_DOWN, HELD_SOUTH, HELD_EAST, HELD_START, HELD_INPUT_COUNT };
static_assert(HELD_INPUT_COUNT <= sizeof(PadKeys{}.heldKey) / sizeof(unsigned));

PadKey KeyOf(unsigned virtualKey) {
    for (const PadKey& key : kAllKeys) {
        if (key.virtualKey == virtualKey) return key;
    }
    return {virtualKey, 0, false};
}

// The key an input presses where the keyboard is: the face buttons turn in the game, and answer a menu or a dialog
// as Enter and Escape do.
PadKey KeyFor(HeldInput input, PadPlace place) {
    // clang-format off
    switch (input) {
    case HELD_LEFT: return kLeft;
    case HELD_RIGHT: return kRight;
    case HELD_UP: return kUp;
    case HELD_DOWN: return kDown;
    case HELD_SOUTH: return place == PAD_IN_GAME ? kUp : kEnter;
    case HELD_EAST: return place == PAD_IN_GAME ? kUp : kEscape;
    case HELD_START: return kF10;
    default: return {0, 0, false};
    }
    // clang-format on
}

void Emit(std::vector<PadKeyEvent>* out, bool down, const PadKey& key, bool repeat) {
    out->push_back({down, key.virtualKey, key.scanCode, key.extended, repeat});
}

bool HeldByAnother(const PadKeys& pad, unsigned virtualKey, int except) {
    for (int input = 0; input < HELD_INPUT_COUNT; ++input) {
        if (input != except && pad.heldKey[input] == virtualKey) return true;
    }
    return false;
}

// The stick's arrows, each pressed past kPadStickPress and held until back within kPadStickRelease.
void ReadStick(PadKeys* pad, const PadState& state) {
    const int along[4] = {-state.stickX, state.stickX, -state.stickY, state.stickY};
    for (int direction = 0; direction < 4; ++direction) {
        pad->stickHolds[direction] =
            along[direction] >= (pad->stickHolds[direction] ? kPadStickRelease : kPadStickPress);
    }
}

void Wanted(const PadKeys& pad, const PadState& state, bool wanted[HELD_INPUT_COUNT]) {
    wanted[HELD_LEFT] = state.buttons[PAD_DPAD_LEFT] || pad.stickHolds[0];
    wanted[HELD_RIGHT] = state.buttons[PAD_DPAD_RIGHT] || pad.stickHolds[1];
    wanted[HELD_UP] = state.buttons[PAD_DPAD_UP] || pad.stickHolds[2];
    wanted[HELD_DOWN] = state.buttons[PAD_DPAD_DOWN] || pad.stickHolds[3];
    wanted[HELD_SOUTH] = state.buttons[PAD_SOUTH];
    wanted[HELD_EAST] = state.buttons[PAD_EAST];
    wanted[HELD_START] = state.buttons[PAD_START];
}

void Release(PadKeys* pad, int input, std::vector<PadKeyEvent>* out) {
    const unsigned virtualKey = pad->heldKey[input];
    pad->heldKey[input] = 0;
    if (HeldByAnother(*pad, virtualKey, input)) return;
    if (pad->repeatKey == virtualKey) pad->repeatKey = 0;
    Emit(out, false, KeyOf(virtualKey), false);
}

void Press(PadKeys* pad, int input, PadPlace place, std::uint64_t now, std::vector<PadKeyEvent>* out) {
    const PadKey key = KeyFor(static_cast<HeldInput>(input), place);
    // A key already down goes down again, as a keyboard's held key does when it repeats.
    Emit(out, true, key, HeldByAnother(*pad, key.virtualKey, input));
    pad->heldKey[input] = key.virtualKey;
    if (input == HELD_LEFT || input == HELD_RIGHT) {
        pad->repeatKey = key.virtualKey;
        pad->repeatAt = now + kPadRepeatDelayMicroseconds;
    }
}

// Back: the Pause command as a keyboard player reaches it, by its mnemonic on the menu bar.
void PressPauseMnemonic(std::vector<PadKeyEvent>* out) {
    Emit(out, true, kAlt, false);
    Emit(out, true, kLetterP, false);
    Emit(out, false, kLetterP, false);
    Emit(out, false, kAlt, false);
}

}  // namespace

void PadKeysUpdate(PadKeys* pad, const PadState& state, PadPlace place, std::uint64_t now,
                   std::vector<PadKeyEvent>* out) {
    ReadStick(pad, state);
    bool wanted[HELD_INPUT_COUNT];
    Wanted(*pad, state, wanted);
    // Releases first, so that rolling from one arrow to the next lets the first go before the second comes.
    for (int input = 0; input < HELD_INPUT_COUNT; ++input) {
        if (pad->heldKey[input] != 0 && !wanted[input]) Release(pad, input, out);
    }
    for (int input = 0; input < HELD_INPUT_COUNT; ++input) {
        if (pad->heldKey[input] == 0 && wanted[input]) Press(pad, input, place, now, out);
    }
    if (state.buttons[PAD_BACK] && !pad->last.buttons[PAD_BACK]) PressPauseMnemonic(out);
    pad->last = state;
}

void PadKeysRepeat(PadKeys* pad, std::uint64_t now, std::vector<PadKeyEvent>* out) {
    if (pad->repeatKey == 0 || now < pad->repeatAt) return;
    Emit(out, true, KeyOf(pad->repeatKey), true);
    // A backend that looked late gets one repeat, not the run it missed, as a keyboard's repeat never bunches up.
    pad->repeatAt += kPadRepeatIntervalMicroseconds;
    if (pad->repeatAt <= now) pad->repeatAt = now + kPadRepeatIntervalMicroseconds;
}

std::uint64_t PadKeysNextRepeat(const PadKeys& pad) { return pad.repeatKey != 0 ? pad.repeatAt : UINT64_MAX; }

void PadKeysReleaseAll(PadKeys* pad, std::uint64_t now, std::vector<PadKeyEvent>* out) {
    PadKeysUpdate(pad, PadState{}, PAD_IN_GAME, now, out);
}

void PadStateMerge(PadState* all, const PadState& one) {
    for (int button = 0; button < PAD_BUTTON_COUNT; ++button) {
        all->buttons[button] = all->buttons[button] || one.buttons[button];
    }
    if (std::abs(one.stickX) > std::abs(all->stickX)) all->stickX = one.stickX;
    if (std::abs(one.stickY) > std::abs(all->stickY)) all->stickY = one.stickY;
}

void QueuePadKeys(PadKeyQueue* queue, const std::vector<PadKeyEvent>& made) {
    queue->insert(queue->end(), made.begin(), made.end());
}

bool TakePadKey(PadKeyQueue* queue, BackendEvent* event) {
    if (queue->empty()) return false;
    const PadKeyEvent key = queue->front();
    queue->pop_front();
    *event = BackendEvent{};
    event->kind = key.down ? BACKEND_KEY_DOWN : BACKEND_KEY_UP;
    event->surface = -1;  // keys go to the window with the keyboard, whichever surface
    event->virtualKey = key.virtualKey;
    event->scanCode = key.scanCode;
    event->extended = key.extended;
    event->repeat = key.repeat;
    return true;
}

bool PadKeyboardUpdate(PadKeyboard* pads, bool connected, const PadState& state, PadPlace place, std::uint64_t now,
                       BackendEvent* event) {
    std::vector<PadKeyEvent> made;
    if (connected)
        PadKeysUpdate(&pads->keys, state, place, now, &made);
    else
        PadKeysReleaseAll(&pads->keys, now, &made);
    QueuePadKeys(&pads->pending, made);
    return TakePadKey(&pads->pending, event);
}

bool PadKeyboardTakeKey(PadKeyboard* pads, std::uint64_t now, BackendEvent* event) {
    if (pads->pending.empty()) {
        std::vector<PadKeyEvent> made;
        PadKeysRepeat(&pads->keys, now, &made);
        QueuePadKeys(&pads->pending, made);
    }
    return TakePadKey(&pads->pending, event);
}
