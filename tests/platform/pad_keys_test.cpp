// A gamepad's inputs become the keys a keyboard player would press in the same place, for the desktop and the page.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shared/pad_keys.h"

namespace {

// Feeds scripted looks at a gamepad to the PadKeys functions and compares the key events that come
// out, written as one string. A Step becomes a PadState in StateOf, KeysFrom passes it to the
// update, repeat or release call its kind asks for, and NameOf spells each resulting key. One
// PadKeys lives through all steps of a case, so a row can test what is remembered from one look to
// the next. The last test merges several pads' states without producing keys.
enum StepKind { STEP_STATE, STEP_REPEAT, STEP_UNPLUG };

// One look at the pads: which buttons are down (S south, E east, T start, B back, u d l r the D-pad), the stick,
// where the keyboard is and when, in milliseconds.
struct Step {
    StepKind kind;
    // The full set of buttons down at this look, not a change. A letter that is missing from the
    // next step means that button was let go.
    const char* buttons;
    // Positive x is right and positive y is down, as the stick's rows show.
    int stickX, stickY;
    // Used by STEP_STATE alone. KeysFrom does not pass it on for a repeat or an unplugging.
    PadPlace place;
    int milliseconds;
};

struct PadCase {
    const char* name;
    std::vector<Step> steps;
    const char* expected;  // each event as +Key or -Key, a repeat marked *
};

PadState StateOf(const Step& step) {
    // Starts with every button up and the stick centred, so only the step's letters set anything.
    PadState state{};
    for (const char* letter = step.buttons; *letter; ++letter) {
        // clang-format off
        switch (*letter) {
        case 'S': state.buttons[PAD_SOUTH] = true; break;
        case 'E': state.buttons[PAD_EAST] = true; break;
        case 'T': state.buttons[PAD_START] = true; break;
        case 'B': state.buttons[PAD_BACK] = true; break;
        case 'u': state.buttons[PAD_DPAD_UP] = true; break;
        case 'd': state.buttons[PAD_DPAD_DOWN] = true; break;
        case 'l': state.buttons[PAD_DPAD_LEFT] = true; break;
        case 'r': state.buttons[PAD_DPAD_RIGHT] = true; break;
        // A mistyped letter fails the test, where otherwise it would pass as a button that is not
        // down.
        default: ADD_FAILURE() << "no such button in a step: " << *letter;
        }
        // clang-format on
    }
    state.stickX = step.stickX;
    state.stickY = step.stickY;
    return state;
}

std::string NameOf(unsigned virtualKey) {
    // clang-format off
    switch (virtualKey) {
    case VK_LEFT: return "Left";
    case VK_RIGHT: return "Right";
    case VK_UP: return "Up";
    case VK_DOWN: return "Down";
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Escape";
    case VK_F10: return "F10";
    case VK_MENU: return "Alt";
    case 'P': return "P";
    // An unexpected key shows up by its number in the mismatch and is not lost.
    default: return "key" + std::to_string(virtualKey);
    }
    // clang-format on
}

std::string KeysFrom(const std::vector<Step>& steps) {
    // Created once per case. Held keys, the stick's arrow and the time of the next repeat carry
    // over from step to step.
    PadKeys pad{};
    std::string got;
    for (const Step& step : steps) {
        std::vector<PadKeyEvent> events;
        // Steps count in milliseconds and the pad code in microseconds, so 5000 becomes 5000000.
        // The cast comes first so that the product is worked out in 64 bits.
        const std::uint64_t now = static_cast<std::uint64_t>(step.milliseconds) * 1000;
        if (step.kind == STEP_STATE) PadKeysUpdate(&pad, StateOf(step), step.place, now, &events);
        if (step.kind == STEP_REPEAT) PadKeysRepeat(&pad, now, &events);
        if (step.kind == STEP_UNPLUG) PadKeysReleaseAll(&pad, now, &events);
        for (const PadKeyEvent& event : events) {
            if (!got.empty()) got += ' ';
            // A repeat is also a key-down, so Left pressed and then repeated reads "+Left +Left*".
            got += (event.down ? "+" : "-") + NameOf(event.virtualKey) + (event.repeat ? "*" : "");
        }
    }
    return got;
}

constexpr PadPlace kGame = PAD_IN_GAME;
constexpr PadPlace kMenu = PAD_IN_MENU_OR_DIALOG;

// The defaults put a press in the game at time 0. An empty string is a look with everything
// released.
Step Press(const char* buttons, PadPlace place = kGame, int milliseconds = 0) {
    return {STEP_STATE, buttons, 0, 0, place, milliseconds};
}
Step Stick(int x, int y, const char* buttons = "") { return {STEP_STATE, buttons, x, y, kGame, 0}; }
// Only the time counts in a repeat step. The empty button string does not release anything,
// because no state is passed on.
Step RepeatAt(int milliseconds) { return {STEP_REPEAT, "", 0, 0, kGame, milliseconds}; }
Step Unplug() { return {STEP_UNPLUG, "", 0, 0, kGame, 0}; }

TEST(PadKeys, PressesTheKeysAKeyboardPlayerWouldPressInThatPlace) {
    // A key is tied to the button that pressed it: south pressed in the game and let go in a menu
    // still gives "-Up", not "-Enter". When a second button presses a key that is already down,
    // the row expects "+Up*" and a single "-Up" after the last one lets go.
    const PadCase cases[] = {
        {"south turns in the game", {Press("S"), Press("")}, "+Up -Up"},
        {"east turns in the game too", {Press("E"), Press("")}, "+Up -Up"},
        {"south is Enter in a menu or dialog", {Press("S", kMenu), Press("", kMenu)}, "+Enter -Enter"},
        {"east is Escape in a menu or dialog", {Press("E", kMenu), Press("", kMenu)}, "+Escape -Escape"},
        {"a button lets go of the key it pressed, wherever the keyboard went meanwhile",
         {Press("S", kGame), Press("", kMenu)},
         "+Up -Up"},
        {"Start is F10, down and up with the button", {Press("T"), Press(""), Press("T", kMenu)}, "+F10 -F10 +F10"},
        {"Back is Alt+P, the Pause command's mnemonic, whole at the press",
         {Press("B"), Press("B"), Press(""), Press("B", kMenu)},
         "+Alt +P -P -Alt +Alt +P -P -Alt"},
        {"the D-pad holds the arrows", {Press("d"), Press("dl"), Press("l"), Press("")}, "+Down +Left -Down -Left"},
        {"the D-pad is the arrows in a menu as well", {Press("u", kMenu), Press("ud", kMenu)}, "+Up +Down"},
        {"rolling from one arrow to the next lets the first go first", {Press("l"), Press("r")}, "+Left -Left +Right"},
        {"south and the D-pad's up both down: Up goes up once the last lets go",
         {Press("u"), Press("uS"), Press("S"), Press("")},
         "+Up +Up* -Up"},
    };
    for (const PadCase& c : cases) EXPECT_EQ(c.expected, KeysFrom(c.steps)) << c.name;
}

TEST(PadKeys, TheStickHasADeadZoneAndHoldsItsArrowUntilWellBackInside) {
    // Two lines with a gap between them keep a wavering stick from flickering. An arrow goes down
    // at kPadStickPress or beyond and comes up only when the stick is nearer the centre than
    // kPadStickRelease; exactly on that line it stays held. The rows one unit to either side pin
    // down both limits, so a value in the gap keeps whatever came before it.
    const PadCase cases[] = {
        {"a resting stick sends nothing", {Stick(3000, -2500), Stick(-4000, 1200)}, ""},
        {"short of the press line sends nothing", {Stick(kPadStickPress - 1, 0)}, ""},
        {"past the press line holds the arrow", {Stick(kPadStickPress, 0)}, "+Right"},
        {"between the lines the arrow stays held",
         {Stick(-20000, 0), Stick(-kPadStickPress + 1, 0), Stick(-kPadStickRelease, 0)},
         "+Left"},
        {"within the release line the arrow goes up",
         {Stick(-20000, 0), Stick(-kPadStickRelease + 1, 0)},
         "+Left -Left"},
        {"Down held drops fast and letting go stops it",
         {Stick(0, 30000), Stick(0, 32767), Stick(0, 0)},
         "+Down -Down"},
        {"up on the stick turns", {Stick(0, -32768), Stick(0, 0)}, "+Up -Up"},
        {"a diagonal holds both arrows", {Stick(-25000, 25000), Stick(0, 0)}, "+Left +Down -Left -Down"},
        {"stick and D-pad on one arrow: it goes up when both let go",
         {Stick(-30000, 0, "l"), Stick(0, 0, "l"), Stick(0, 0)},
         "+Left -Left"},
    };
    for (const PadCase& c : cases) EXPECT_EQ(c.expected, KeysFrom(c.steps)) << c.name;
}

TEST(PadKeys, LeftAndRightHeldRepeatAsTheKeyboardDoes) {
    // Converted to milliseconds for the steps, and KeysFrom multiplies back by 1000. The rows one
    // millisecond early depend on both constants being whole milliseconds.
    const int delay = static_cast<int>(kPadRepeatDelayMicroseconds / 1000);
    const int interval = static_cast<int>(kPadRepeatIntervalMicroseconds / 1000);
    // The delay runs from the newest Left or Right press: with Left at 0 and Right at 100, nothing
    // comes at the delay and Right repeats 100 ms later. Up from a face button does not restart
    // it. After a late look at 5000 the next repeat lies beyond 5000, so looking again at the same
    // time adds nothing.
    const PadCase cases[] = {
        {"nothing before the delay, then one repeat each interval",
         {Press("l"), RepeatAt(delay - 1), RepeatAt(delay), RepeatAt(delay + interval - 1), RepeatAt(delay + interval)},
         "+Left +Left* +Left*"},
        {"the stick's arrow repeats too", {Stick(32767, 0), RepeatAt(delay)}, "+Right +Right*"},
        {"released, it repeats no more", {Press("r"), Press(""), RepeatAt(delay)}, "+Right -Right"},
        {"the last arrow pressed is the one that repeats",
         {Press("l"), Press("lr", kGame, 100), RepeatAt(delay), RepeatAt(delay + 100)},
         "+Left +Right +Right*"},
        {"a late look gets one repeat, not the run it missed",
         {Press("l"), RepeatAt(5000), RepeatAt(5000)},
         "+Left +Left*"},
        {"Up and Down do not repeat: soft drop is held, not pressed again", {Press("ud"), RepeatAt(5000)}, "+Up +Down"},
        {"a face button does not stop the shift repeating",
         {Press("l"), Press("lS", kGame, 100), RepeatAt(delay)},
         "+Left +Up +Left*"},
    };
    for (const PadCase& c : cases) EXPECT_EQ(c.expected, KeysFrom(c.steps)) << c.name;
}

TEST(PadKeys, PullingThePadOutReleasesEverythingItHeld) {
    // Back leaves nothing to release because its whole Alt+P went out at the press. In the last
    // row the stick returns just short of the press line; had the earlier Left been remembered,
    // the result would have differed.
    const PadCase cases[] = {
        {"held arrows, stick and buttons all go up, and no repeat follows",
         {Stick(30000, 0, "dS"), Unplug(), RepeatAt(5000)},
         "+Right +Down +Up -Right -Down -Up"},
        {"F10 held goes up", {Press("T"), Unplug()}, "+F10 -F10"},
        {"a pad pulled with nothing held sends nothing", {Press("B"), Unplug()}, "+Alt +P -P -Alt"},
        {"plugged in again, the stick starts from rest",
         {Stick(-20000, 0), Unplug(), Stick(-kPadStickPress + 1, 0)},
         "+Left -Left"},
    };
    for (const PadCase& c : cases) EXPECT_EQ(c.expected, KeysFrom(c.steps)) << c.name;
    // Done by hand because KeysFrom keeps its PadKeys to itself, and the time of the next repeat
    // has to be read from it. Left is pressed first so that a repeat really is due before the
    // release.
    PadKeys pad{};
    std::vector<PadKeyEvent> events;
    PadKeysUpdate(&pad, StateOf(Press("l")), kGame, 0, &events);
    PadKeysReleaseAll(&pad, 0, &events);
    // UINT64_MAX stands for "no repeat due", later than any time a caller could compare it with.
    EXPECT_EQ(UINT64_MAX, PadKeysNextRepeat(pad)) << "expected no repeat due after the pad is pulled";
}

TEST(PadKeys, SeveralPadsActAsOne) {
    // Starts from a pad at rest and takes in one pad after another. Buttons add up, and each axis
    // keeps the value furthest from the centre with its sign: -20000 wins over 9000 for x, -30000
    // over 4000 for y.
    PadState all{};
    PadStateMerge(&all, StateOf({STEP_STATE, "S", -20000, 4000, kGame, 0}));
    PadStateMerge(&all, StateOf({STEP_STATE, "d", 9000, -30000, kGame, 0}));
    // An idle pad merged last must neither clear the buttons nor pull the stick back to the
    // centre.
    PadStateMerge(&all, StateOf({STEP_STATE, "", 0, 0, kGame, 0}));
    EXPECT_TRUE(all.buttons[PAD_SOUTH] && all.buttons[PAD_DPAD_DOWN]) << "expected each pad's buttons down in all";
    EXPECT_FALSE(all.buttons[PAD_EAST] || all.buttons[PAD_START]) << "expected only the pressed buttons down";
    EXPECT_EQ(-20000, all.stickX) << "expected the stick pushed furthest left or right";
    EXPECT_EQ(-30000, all.stickY) << "expected the stick pushed furthest up or down";
}

}  // namespace
