// The SDL backend: its key map, code page, scale and sound conversion, what it does with calls the layer does not
// support, and its windows on a private Xvfb server.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "backend.h"
#include "private_xvfb.h"
#include "sdl/sdl_keymap.h"
#include "sdl/sdl_scale.h"
#include "sdl/sdl_sound.h"
#include "sdl/sdl_test_input.h"
#include "sdl/sdl_x11_input.h"
#include "shared/codepage_1252.h"

// Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// ---- The key map ----

struct KeyCase {
    // Put into the message of a failed check, since the cases run in one loop and a bare value
    // would not tell which key it was.
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    // The lock's state goes in beside the key, because the keypad's digits and point mean two
    // things: keypad 8 is VK_NUMPAD8 with the lock on and VK_UP with it off. The grey Left row has
    // it on to show that it leaves the grey keys alone.
    bool numLock;
    unsigned virtualKey;
    // The code without its prefix, which is what extended stands for. Grey Up and keypad 8 with
    // NumLock off are both VK_UP with 0x48, so only extended tells them apart.
    unsigned scanCode;
    bool extended;
};

// The scan code goes by where the key sits and the virtual key by what the layout puts there: the
// key at the US Q that types a on a French layout gives 'A' with 0x10. Where the layout's
// character belongs to no US key, as 0xF6 on the semicolon's place, or is a sign typed by a digit
// key, the virtual key falls back to the position, giving VK_OEM_1 and '1'.
TEST(SdlKeyMap, ReportsEachKeyAsWindowsDoes) {
    const KeyCase cases[] = {
        {"letter", SDL_SCANCODE_A, SDLK_a, false, 'A', 0x1E, false},
        {"letter on a French layout follows the layout", SDL_SCANCODE_Q, SDLK_a, false, 'A', 0x10, false},
        {"digit", SDL_SCANCODE_7, SDLK_7, false, '7', 0x08, false},
        {"French digit key typing & is still its digit", SDL_SCANCODE_1, SDLK_AMPERSAND, false, '1', 0x02, false},
        {"punctuation", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, false, VK_OEM_1, 0x27, false},
        {"punctuation moved by the layout", SDL_SCANCODE_LEFTBRACKET, SDLK_MINUS, false, VK_OEM_MINUS, 0x1A, false},
        {"letter key typing a character of no US key", SDL_SCANCODE_SEMICOLON, 0xF6, false, VK_OEM_1, 0x27, false},
        {"key left of Z", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, false, VK_OEM_102, 0x56, false},
        {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, VK_ESCAPE, 0x01, false},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, false, VK_RETURN, 0x1C, false},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, false, VK_BACK, 0x0E, false},
        {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, false, VK_SPACE, 0x39, false},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, false, VK_F1, 0x3B, false},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, false, VK_F12, 0x58, false},
        {"left Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false, VK_SHIFT, 0x2A, false},
        {"right Shift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false, VK_SHIFT, 0x36, false},
        {"left Ctrl", SDL_SCANCODE_LCTRL, SDLK_LCTRL, false, VK_CONTROL, 0x1D, false},
        {"right Ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, false, VK_CONTROL, 0x1D, true},
        {"left Alt", SDL_SCANCODE_LALT, SDLK_LALT, false, VK_MENU, 0x38, false},
        {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, false, VK_MENU, 0x38, true},
        {"grey Up", SDL_SCANCODE_UP, SDLK_UP, false, VK_UP, 0x48, true},
        {"grey Left", SDL_SCANCODE_LEFT, SDLK_LEFT, true, VK_LEFT, 0x4B, true},
        {"grey Home", SDL_SCANCODE_HOME, SDLK_HOME, false, VK_HOME, 0x47, true},
        {"grey Page Down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, false, VK_NEXT, 0x51, true},
        {"grey Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, false, VK_DELETE, 0x53, true},
        {"keypad 8, NumLock on", SDL_SCANCODE_KP_8, SDLK_KP_8, true, VK_NUMPAD8, 0x48, false},
        {"keypad 8, NumLock off", SDL_SCANCODE_KP_8, SDLK_KP_8, false, VK_UP, 0x48, false},
        {"keypad 2, NumLock off", SDL_SCANCODE_KP_2, SDLK_KP_2, false, VK_DOWN, 0x50, false},
        {"keypad 4, NumLock off", SDL_SCANCODE_KP_4, SDLK_KP_4, false, VK_LEFT, 0x4B, false},
        {"keypad 6, NumLock off", SDL_SCANCODE_KP_6, SDLK_KP_6, false, VK_RIGHT, 0x4D, false},
        {"keypad 5, NumLock off", SDL_SCANCODE_KP_5, SDLK_KP_5, false, VK_CLEAR, 0x4C, false},
        {"keypad 7, NumLock off", SDL_SCANCODE_KP_7, SDLK_KP_7, false, VK_HOME, 0x47, false},
        {"keypad 1, NumLock off", SDL_SCANCODE_KP_1, SDLK_KP_1, false, VK_END, 0x4F, false},
        {"keypad 9, NumLock off", SDL_SCANCODE_KP_9, SDLK_KP_9, false, VK_PRIOR, 0x49, false},
        {"keypad 3, NumLock off", SDL_SCANCODE_KP_3, SDLK_KP_3, false, VK_NEXT, 0x51, false},
        {"keypad 0, NumLock on", SDL_SCANCODE_KP_0, SDLK_KP_0, true, VK_NUMPAD0, 0x52, false},
        {"keypad 0, NumLock off", SDL_SCANCODE_KP_0, SDLK_KP_0, false, VK_INSERT, 0x52, false},
        {"keypad point, NumLock on", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, true, VK_DECIMAL, 0x53, false},
        {"keypad point, NumLock off", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, VK_DELETE, 0x53, false},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true, VK_RETURN, 0x1C, true},
        {"keypad slash", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, false, VK_DIVIDE, 0x35, true},
        {"keypad star", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, false, VK_MULTIPLY, 0x37, false},
        {"keypad minus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, true, VK_SUBTRACT, 0x4A, false},
        {"keypad plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, false, VK_ADD, 0x4E, false},
        {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, true, VK_NUMLOCK, 0x45, true},
    };
    for (const KeyCase& test : cases) {
        // Cleared for each case, so that a field the call leaves unwritten cannot pass with the
        // value of the case before.
        Win32Key got{};
        // An assertion, as the fields below mean nothing when the key is refused; the comparisons
        // after it go on, so one run shows every wrong field of a key.
        ASSERT_TRUE(Win32KeyFromSdl(test.scancode, test.keycode, test.numLock, &got)) << test.name;
        EXPECT_EQ(got.virtualKey, test.virtualKey) << test.name;
        EXPECT_EQ(got.scanCode, test.scanCode) << test.name;
        EXPECT_EQ(got.extended, test.extended) << test.name;
    }
}

// A key without a counterpart is told by the false return alone; what is left in the key's fields
// is not checked, so a caller must not read them after a refusal.
TEST(SdlKeyMap, LeavesOutKeysWindowsProgramsHereNeverSee) {
    Win32Key got{};
    EXPECT_FALSE(Win32KeyFromSdl(SDL_SCANCODE_AUDIOPLAY, SDLK_AUDIOPLAY, false, &got));
    EXPECT_FALSE(Win32KeyFromSdl(SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, false, &got));
}

// Ctrl and the left Alt leave no character. Right Alt is harder, being AltGr on some layouts and a
// plain Alt on others: what was typed is set against the key's own letter, whatever its case. 'G'
// on the g key is only the letter, so it gives 0, while '@' on the q key must come from the layout
// and is kept. KMOD_MODE keeps its character, and Ctrl beside right Alt drops it.
TEST(SdlKeyMap, TypesNoCharacterWithCtrlOrAltButWhatAltGrTypes) {
    struct Case {
        const char* name;
        // A Windows-1252 byte, not a Unicode value, which is why the euro sign stands here as
        // 0x80.
        unsigned char typed;
        SDL_Keycode keycode;
        Uint16 modifiers;
        // 0 when the key press is to type nothing.
        unsigned char character;
    };
    const Case cases[] = {
        {"plain letter", 'g', SDLK_g, KMOD_NONE, 'g'},
        {"shifted letter with Caps Lock", 'g', SDLK_g, KMOD_LSHIFT | KMOD_CAPS, 'g'},
        {"accented letter", 0xE9, 0xE9, KMOD_NONE, 0xE9},
        {"Alt+G, which SDL types as g", 'g', SDLK_g, KMOD_LALT, 0},
        {"Alt+Shift+G", 'G', SDLK_g, KMOD_LALT | KMOD_LSHIFT, 0},
        {"right Alt as plain Alt", 'g', SDLK_g, KMOD_RALT, 0},
        {"right Alt+Shift as plain Alt", 'G', SDLK_g, KMOD_RALT | KMOD_RSHIFT, 0},
        {"AltGr+Q typing @", '@', SDLK_q, KMOD_RALT, '@'},
        {"AltGr+E typing the euro sign", 0x80, SDLK_e, KMOD_MODE, 0x80},
        {"Ctrl+Alt+Q", '@', SDLK_q, KMOD_LCTRL | KMOD_RALT, 0},
        {"Ctrl+digit", '2', SDLK_2, KMOD_RCTRL, 0},
    };
    for (const Case& test : cases) {
        // Both sides are widened to unsigned, so that a failure gives them as plain numbers.
        EXPECT_EQ(unsigned{CharacterTypedWith(test.typed, test.keycode, test.modifiers)}, unsigned{test.character})
            << test.name;
    }
}

// ---- The code page ----

TEST(Windows1252Conversion, TakesEveryByteToUtf8AndBack) {
    // Each row is checked in both directions, so it may hold only text that survives the way there
    // and back; input that loses something belongs in the next test.
    struct Case {
        const char* name;
        std::string windows1252;
        std::string utf8;
    };
    const Case cases[] = {
        {"ASCII", "Anonymous 12", "Anonymous 12"},
        {"Latin-1 letters", "Caf\xE9 \xC4\xFF", "Caf\xC3\xA9 \xC3\x84\xC3\xBF"},
        {"euro, dash and quotes of the 0x80 block", "\x80\x96\x93\x94",
         "\xE2\x82\xAC\xE2\x80\x93\xE2\x80\x9C\xE2\x80\x9D"},
        {"last of the 0x80 block", "\x9F", "\xC5\xB8"},
        {"undefined byte keeps its C1 control", "\x81\x9D", "\xC2\x81\xC2\x9D"},
        {"no-break space", "\xA0", "\xC2\xA0"},
        {"empty", "", ""},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Utf8FromWindows1252(test.windows1252), test.utf8) << test.name;
        EXPECT_EQ(Windows1252FromUtf8(test.utf8), test.windows1252) << test.name;
    }
    // Starts at 1, so the zero byte is not covered. The pass over all the others finds two bytes
    // that share a character, which the rows above could miss: one of the two would come back as
    // the other.
    std::string everyByte;
    for (int byte = 1; byte < 256; ++byte) everyByte.push_back(static_cast<char>(byte));
    EXPECT_EQ(Windows1252FromUtf8(Utf8FromWindows1252(everyByte)), everyByte);
}

// What cannot be kept goes without a substitute, and the text around it stays: E2 82 cut off by a
// b leaves the b. The odd forms are refused by value as well as by shape: C0 AF would decode to
// 2F, a slash, ED A0 80 to the surrogate D800, and F4 90 80 80 to 110000, one past the last
// character. The literals are split before a b because a hex escape would take it as another
// digit.
TEST(Windows1252Conversion, DropsWhatTheCodePageCannotHoldAndMalformedUtf8) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string windows1252;
    };
    // clang-format off
    const Case cases[] = {
        {"Greek letter", "a\xCE\xB1" "b", "ab"},
        {"emoji", "a\xF0\x9F\x98\x80" "b", "ab"},
        {"lone continuation byte", "a\x80" "b", "ab"},
        {"sequence cut short", "a\xC3", "a"},
        {"sequence cut by a letter", "\xE2\x82" "b", "b"},
        {"overlong slash", "\xC0\xAF" "b", "b"},
        {"overlong three-byte form", "\xE0\x80\xAF" "b", "b"},
        {"surrogate", "\xED\xA0\x80" "b", "b"},
        {"beyond Unicode", "\xF4\x90\x80\x80" "b", "b"},
        {"invalid lead byte", "\xFF" "b", "b"},
    };
    // clang-format on
    for (const Case& test : cases) {
        // One direction only, as what was dropped cannot be brought back.
        EXPECT_EQ(Windows1252FromUtf8(test.utf8), test.windows1252) << test.name;
    }
}

// ---- The scale ----

TEST(SdlScale, IsTheLargestWholeFactorKeepingTheMainWindowInTwoThirdsOfTheScreen) {
    // The factor is two thirds of the usable height divided by the window's height, rounded down,
    // and at least 1. For 1024 and 200 that is 682 / 200 = 3; for 768 and 600 it is 512 / 600 = 0,
    // raised to 1. A window of height 0 gives 1 and must not be divided by.
    struct Case {
        int usableHeight, windowHeight, scale;
    };
    // The rows 2160 and 2159 for a window of 480 sit on either side of a step: 1440 holds it
    // exactly three times, and one screen row less leaves only two.
    const Case cases[] = {
        {1080, 450, 1}, {1024, 200, 3}, {1440, 480, 2}, {2160, 480, 3},
        {2160, 450, 3}, {2159, 480, 2}, {768, 600, 1},  {600, 0, 1},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ScaleForScreen(test.usableHeight, test.windowHeight), test.scale)
            << "screen " << test.usableHeight << ", window " << test.windowHeight;
    }
}

// Rounds down for negative positions too, where C++ division rounds towards zero: -1 at scale 3
// must give -1, not 0, or a pointer just left of or above a window would seem to be on its first
// pixel.
TEST(SdlScale, MapsScreenPixelsBackToTheSurfacePixelUnderThem) {
    struct Case {
        int screen, scale, surface;
    };
    const Case cases[] = {{0, 3, 0}, {2, 3, 0}, {3, 3, 1}, {8, 3, 2}, {-1, 3, -1}, {-3, 3, -1}, {-4, 3, -2}, {5, 1, 5}};
    for (const Case& test : cases) {
        EXPECT_EQ(Unscale(test.screen, test.scale), test.surface) << test.screen << " at scale " << test.scale;
    }
}

// The target may be smaller than the scaled frame and may end inside a square, as 20 columns at
// scale 3 do after six squares and two thirds of the seventh. Nothing outside the given columns
// and rows may be written, and a target of no size is left as it was.
TEST(SdlScale, CopiesEachFramePixelAsASquareIntoWhatTheTargetHolds) {
    struct Case {
        const char* name;
        int scale, columns, rows;  // of the target, at most the scaled frame
    };
    constexpr int kWidth = 7, kHeight = 5;
    // clang-format off
    const Case cases[] = {
        {"scale 1, whole", 1, 7, 5},       {"scale 2, whole", 2, 14, 10},      {"scale 3, whole", 3, 21, 15},
        {"scale 4, whole", 4, 28, 20},     {"scale 5, whole", 5, 35, 25},      {"scale 1, cut short", 1, 4, 3},
        {"scale 3, cut inside a square", 3, 20, 13}, {"scale 4, one pixel", 4, 1, 1},
        {"scale 2, nothing", 2, 0, 0},
    };
    // clang-format on
    std::vector<std::uint32_t> frame;
    // The row goes in from bit 16 up and the column in the low bits, both counted from 1, so no
    // two pixels are alike and a failure's hex value names its source: 0x20003 is column 2 of row
    // 1.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            frame.push_back(0x10000u * static_cast<std::uint32_t>(y + 1) + static_cast<std::uint32_t>(x + 1));
    // Unlike any pixel of the frame, the largest of which is 0x50007, so a stray write cannot pass
    // for an untouched place.
    constexpr std::uint32_t kUntouched = 0xDEADBEEF;
    for (const Case& test : cases) {
        // Rows wider than the picture, as a window surface's pitch may be, and a row below it.
        const int pitchPixels = kWidth * test.scale + 3;
        // At scale 3 a row takes 7 * 3 + 3 = 24 pixels and there are 5 * 3 + 1 = 16 rows. The
        // spare columns and the spare row lie inside the buffer, so a write past the picture is
        // seen by the check rather than damaging other memory.
        std::vector<std::uint32_t> target(static_cast<std::size_t>(pitchPixels * (kHeight * test.scale + 1)),
                                          kUntouched);
        // The pitch is given in bytes, four to a pixel, while columns and rows are in pixels.
        ScaleFrameInto(frame.data(), kWidth, test.scale, target.data(), pitchPixels * 4, test.columns, test.rows);
        int wrong = 0;
        // Up to and including the spare row below the picture.
        for (int row = 0; row <= kHeight * test.scale; ++row) {
            for (int column = 0; column < pitchPixels; ++column) {
                const bool drawn = row < test.rows && column < test.columns;
                // Whole division finds the frame pixel whose square this is: at scale 3, column 7
                // of row 4 belongs to column 2 of row 1, at index 1 * 7 + 2 = 9.
                const std::uint32_t expected =
                    drawn ? frame[static_cast<std::size_t>(row / test.scale * kWidth + column / test.scale)]
                          : kUntouched;
                const std::uint32_t got = target[static_cast<std::size_t>(row * pitchPixels + column)];
                // The count rises for every wrong pixel, but only the first three are written out;
                // a wrong scale would otherwise fill the log with hundreds of lines.
                if (got != expected && wrong++ < 3) {
                    ADD_FAILURE() << test.name << ": pixel " << column << "," << row << ": expected " << std::hex
                                  << expected << ", got " << got;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << test.name << ": pixels that differ";
    }
}

// ---- Sound conversion ----

std::vector<std::int16_t> Constant(std::size_t count, std::int16_t value) {
    // The count is in samples, not frames: two channels need twice the frames, and callers halve
    // the size again where a frame count is asked for.
    return std::vector<std::int16_t>(count, value);
}

// Going from 11025 to 44100 Hz makes four frames of one, so 1103 become about 4412. The tolerance
// of 20 leaves room for what the resampler adds or holds back at the ends. A level sound must stay
// level and reach both channels at the same strength.
TEST(SdlSoundConversion, ResamplesAndRemixesToTheDevice) {
    SDL_AudioSpec device{};
    device.freq = 44100;
    device.format = AUDIO_S16SYS;
    device.channels = 2;
    const std::vector<std::int16_t> mono = Constant(1103, 1000);  // 0.1 s at 11025 Hz
    std::vector<std::uint8_t> converted;
    ASSERT_TRUE(ConvertSoundForDevice(mono.data(), mono.size(), 11025, 1, device, &converted));
    // A frame is two channels of two bytes.
    const std::size_t frames = converted.size() / 4;
    EXPECT_NEAR(static_cast<double>(frames), 4412.0, 20.0) << "frames at 44100 Hz";
    const auto* samples = reinterpret_cast<const std::int16_t*>(converted.data());
    // Only the middle half is compared, as near the ends the resampler mixes in the silence before
    // and after the sound.
    for (std::size_t frame = frames / 4; frame < frames * 3 / 4; ++frame) {
        ASSERT_NEAR(samples[2 * frame], 1000, 4) << "left channel, frame " << frame;
        ASSERT_NEAR(samples[2 * frame + 1], 1000, 4) << "right channel, frame " << frame;
    }
}

// The rate stays the same here, so the size can be checked exactly: 2205 stereo frames become 2205
// single floats. The level shows both the folding of two equal channels and the new range: -16384
// / 32768 = -0.5.
TEST(SdlSoundConversion, TurnsSamplesIntoTheDevicesFloatFormat) {
    SDL_AudioSpec device{};
    device.freq = 22050;
    device.format = AUDIO_F32SYS;
    device.channels = 1;
    std::vector<std::int16_t> stereo;
    for (int frame = 0; frame < 2205; ++frame) {
        stereo.push_back(-16384);
        stereo.push_back(-16384);
    }
    std::vector<std::uint8_t> converted;
    // The length is passed in frames, half the number of interleaved samples.
    ASSERT_TRUE(ConvertSoundForDevice(stereo.data(), stereo.size() / 2, 22050, 2, device, &converted));
    ASSERT_EQ(converted.size(), 2205u * sizeof(float));
    const auto* samples = reinterpret_cast<const float*>(converted.data());
    EXPECT_NEAR(samples[1000], -0.5f, 0.001f);
}

// Checks a rate of zero as well. The 300 samples are a full 100 frames of three channels, so the
// first refusal is for the channel count and not for a lack of data.
TEST(SdlSoundConversion, RefusesSoundsOfMoreThanTwoChannels) {
    SDL_AudioSpec device{};
    device.freq = 44100;
    device.format = AUDIO_S16SYS;
    device.channels = 2;
    const std::vector<std::int16_t> samples = Constant(300, 5);
    std::vector<std::uint8_t> converted;
    // The result must be read before the converted bytes are used: a refusal is a return value
    // here, not an exception.
    EXPECT_FALSE(ConvertSoundForDevice(samples.data(), 100, 44100, 3, device, &converted));
    EXPECT_FALSE(ConvertSoundForDevice(samples.data(), 100, 0, 1, device, &converted));
}

// ---- Without a display ----

TEST(SdlBackendDeathTest, SaysThereIsNoDisplayAndFails) {
    // In this style the test program is started anew for the child rather than only forked, as a
    // fork carries over the calling thread alone and could inherit locks held by others.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child, so the changed environment does not reach this process. Exit
    // code 3 is given only when BackendStart returned false, which tells an orderly refusal from a
    // crash; the text is matched against the child's stderr.
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":65000", 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            std::exit(BackendStart() ? 0 : 3);
        },
        testing::ExitedWithCode(3), "gravola: no display: ");
}

// The result of BackendStart is left aside on purpose: the message has to come out although the
// start failed, since that is when a program has most need to say something.
TEST(SdlBackendDeathTest, WritesMessagesToStderrWithoutADisplay) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 0 comes from the block's last line, so it also shows that the message call
    // returned and did not wait for someone to close a box.
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":65000", 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            BackendStart();
            BackendShowMessage("Gravola", "Cannot write gravola.ini");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "Gravola: Cannot write gravola.ini");
}

// ---- Calls the layer does not support ----

struct UnsupportedCase {
    const char* said;  // what the backend says, after "gravola: unsupported call, not done: "
    // A plain function pointer, so the lambdas of the table must capture nothing; each builds its
    // own arguments and compares with its own failure value, as these calls fail with 0, FALSE or
    // a null pointer.
    bool (*failed)();  // the call, true when it gives the failure value Windows gives
};

// Two things are held apart: the message comes once for each distinct call, while the failure
// value comes every time. The messages are remembered beyond one call, so a test that made one of
// these calls earlier in the same process would take its line away from here.
TEST(SdlBackendUnsupported, SaysEachCallOnceAndTheCallerGivesTheWindowsFailureValue) {
    const UnsupportedCase cases[] = {
        {"GetSystemMetrics index 30", [] { return GetSystemMetrics(30) == 0; }},  // SM_CXSIZE
        {"SystemParametersInfoA action 41",                                       // SPI_GETNONCLIENTMETRICS
         [] {
             // The action is written 0x0029 in the call and appears as 41 in the message.
             char metrics[512] = {};
             return SystemParametersInfoA(0x0029, sizeof metrics, metrics, 0) == FALSE;
         }},
        {"GetSysColor index 27", [] { return GetSysColor(27) == 0; }},              // COLOR_GRADIENTACTIVECAPTION
        {"GetStockObject index 12", [] { return GetStockObject(12) == nullptr; }},  // ANSI_VAR_FONT
    };
    // The lines are put together in the order of the table, which is also the order of the calls,
    // so the comparison checks the order too.
    std::string expected;
    for (const UnsupportedCase& c : cases)
        expected += std::string("gravola: unsupported call, not done: ") + c.said + "\n";
    ::testing::internal::CaptureStderr();
    // Eight calls in two rounds, for four lines of output.
    for (int round = 1; round <= 2; ++round)
        for (const UnsupportedCase& c : cases) EXPECT_TRUE(c.failed()) << c.said << ", call " << round;
    EXPECT_EQ(expected, ::testing::internal::GetCapturedStderr()) << "each call said once, the second time not";
}

// ---- On a private X server ----

constexpr int kScreenWidth = 1280;
// Tests that place windows reckon with this size: the screen area read back must lie on the screen
// as a whole.
constexpr int kScreenHeight = 1024;
// A main window of 200 rows fits three times into two thirds of 1024 rows.
constexpr int kScale = 3;
// In surface pixels. On the screen everything is three times that: the window stands at 30,60 and
// measures 120 by 600.
constexpr int kMainX = 10, kMainY = 20, kMainWidth = 40, kMainHeight = 200;
// A main window's caption: the system menu with its close box and a minimise box.
constexpr SurfaceFrame kMainFrame = {-1, false, true, true, false};

// Red tells the column and green the row, so a shifted or swapped pixel shows in its value: x 2, y
// 3 gives 0x1A1315. The channels must not run over into each other, which holds for x up to 47 and
// y up to 239; the main window ends at 39 and 199. The top byte stays 0, as it does in the pixels
// read from the screen.
std::uint32_t PatternPixel(int x, int y) {
    return 0x101010u + (static_cast<std::uint32_t>(x * 5) << 16) + (static_cast<std::uint32_t>(y) << 8) +
           static_cast<std::uint32_t>((x + y) & 0x3F);
}

// Row by row without padding, the layout that ExpectShownScaled indexes.
std::vector<std::uint32_t> Pattern(int width, int height) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(PatternPixel(x, y));
    return pixels;
}

// Gives one line for an event with only the fields that mean something for its kind, so expected
// events can be written down as text. Changing the wording here means changing the expected lines
// in the tests below.
std::string Describe(const BackendEvent& event) {
    // Indexed by the event's kind, so the order has to be that of the enumeration. The comparisons
    // below rest on the same order: after the two key kinds, what is not beyond BACKEND_MOUSE_MOVE
    // is a mouse event.
    static const char* const kinds[] = {"key down", "key up",       "mouse down", "mouse up", "mouse move",
                                        "close",    "focus gained", "focus lost", "exposed",  "character"};
    std::ostringstream text;
    text << kinds[event.kind] << " surface " << event.surface;
    if (event.kind == BACKEND_KEY_DOWN || event.kind == BACKEND_KEY_UP) {
        // The stream stays in hex from here to the end of the line. The character is widened
        // first, as a stream would write an unsigned char as the character itself, and a 0 as a
        // zero byte.
        text << std::hex << " vk 0x" << event.virtualKey << " scan 0x" << event.scanCode << " ext " << event.extended
             << " char 0x" << unsigned{event.character} << " repeat " << event.repeat;
    } else if (event.kind == BACKEND_CHARACTER) {
        text << std::hex << " char 0x" << unsigned{event.character};
    } else if (event.kind <= BACKEND_MOUSE_MOVE) {
        text << " at " << event.x << "," << event.y;
        // A move carries no button of its own, so none is printed.
        if (event.kind != BACKEND_MOUSE_MOVE) text << " button " << event.button;
    }
    return text.str();
}

// Lists are compared as one text because a failure then shows the lines that differ, instead of
// two long lists of strings.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// A property of a window as 32-bit items, or as bytes when format is 8.
std::vector<unsigned long> WindowProperty(Display* display, Window window, const char* name, std::string* bytes) {
    // A property that is absent gives an empty list and leaves bytes as it was. That is how a test
    // checks that a window has no owner, and why bytes should start empty where an old value could
    // mislead. Reading stops after 4096 units of 32 bits.
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            // Xlib hands 32-bit items out as longs, which SDL's icon pixels reach sign-extended.
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            // On a system with 64-bit longs the icon pixel 0xFF010203 arrives as
            // 0xFFFFFFFFFF010203; the mask makes it equal to the value the test wrote down.
            for (unsigned long index = 0; index < count; ++index) items.push_back(longs[index] & 0xFFFFFFFFu);
        } else if (format == 8 && bytes != nullptr) {
            // Takes the length from the server's count, not from a closing zero.
            bytes->assign(reinterpret_cast<const char*>(data), count);
        }
        XFree(data);
    }
    return items;
}

// Works with two connections to one private server: the backend's, made by SDL, and the test's
// own, which plays the user, the desktop and other programs and reads back what is on the screen.
// Requests on one are not ordered against those on the other, hence the XSync calls and the waits
// with a deadline. The server and the main surface are set up once for the suite, so a test has to
// put back the focus, NumLock and any window it added.
class SdlBackendOnXvfb : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // An empty reason means the server runs. Otherwise nothing more is set up, and SetUp skips
        // the tests before they touch a null display.
        skipReason = StartPrivateXvfb(kScreenWidth, kScreenHeight);
        if (!skipReason.empty()) return;
        // Without a name, Xlib takes the display from the DISPLAY variable, so the private server
        // has to be started first.
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        // A key held down by a test would otherwise produce presses of its own, as many as the
        // machine happens to be slow.
        XAutoRepeatOff(display);
        // The Q key types é, to follow a character outside ASCII through SDL's text event. Remapped before
        // SDL starts: SDL 2.26 reads past a buffer when the keyboard mapping changes under it.
        accented = XKeysymToKeycode(display, XK_q);
        int symbolsPerCode = 0;
        // Asked only for how many symbols the server keeps for a key; the new list must have that
        // same length.
        KeySym* usual = XGetKeyboardMapping(display, accented, 1, &symbolsPerCode);
        XFree(usual);
        // The places after the plain and the shifted symbol stay NoSymbol, so no other modifier
        // gives the old letter back.
        std::vector<KeySym> eacute(static_cast<std::size_t>(symbolsPerCode), NoSymbol);
        eacute[0] = XK_eacute;
        if (symbolsPerCode > 1) eacute[1] = XK_Eacute;
        XChangeKeyboardMapping(display, accented, symbolsPerCode, eacute.data(), 1);
        // Makes sure the server has taken the new mapping before SDL connects and reads it.
        XSync(display, False);
        ASSERT_TRUE(BackendStart());
        // The first surface made, which gives it the number 0 that the expected lines below
        // contain. It has no owner, and its height is what the scale of all the windows is
        // reckoned from.
        mainSurface = BackendCreateSurface(kMainWidth, kMainHeight, kMainX, kMainY, "Main", kMainFrame);
        ASSERT_GE(mainSurface, 0);
        BackendShowSurface(mainSurface, true);
    }

    void SetUp() override {
        if (!skipReason.empty()) GTEST_SKIP() << skipReason;
        BackendEvent event;
        // Takes away what showing the window or an earlier test left behind, so that a test reads
        // only the events it caused.
        while (BackendPollEvent(&event)) {}
    }

    // The X window of a surface, found by its title among the top-level windows.
    static Window WindowTitled(const char* title) {
        // Looks only at direct children of the root window. That is enough because no window
        // manager runs here to wrap windows in frames of its own.
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        // Stays 0 when no window has the title, which tests also use to show that a window is
        // gone. Windows not yet shown are found too, as the tree holds them from their creation.
        Window found = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        for (unsigned index = 0; index < count && found == 0; ++index) {
            std::string name;
            WindowProperty(display, children[index], "_NET_WM_NAME", &name);
            if (name == title) found = children[index];
        }
        if (children != nullptr) XFree(children);
        return found;
    }

    // Screen pixels as 0x00RRGGBB, row by row.
    static std::vector<std::uint32_t> ScreenPixels(int x, int y, int width, int height) {
        // Reads from the root window, so the picture includes where the window stands and what
        // covers it. The rectangle must lie wholly on the screen, or the server answers with an
        // error.
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        std::vector<std::uint32_t> pixels;
        // An empty result stands for a failed read; ExpectShownScaled notices it by the size.
        if (image == nullptr) return pixels;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFFu);
        XDestroyImage(image);
        return pixels;
    }

    // Checks that the screen shows the frame at (x, y) with every pixel a kScale square.
    static void ExpectShownScaled(int x, int y, const std::vector<std::uint32_t>& frame, int width, int height) {
        // Position and size come in surface pixels. The main window's 40 by 200 at 10,20 are read
        // as 120 by 600 at 30,60, which makes 72000 pixels.
        const std::vector<std::uint32_t> screen = ScreenPixels(x * kScale, y * kScale, width * kScale, height * kScale);
        ASSERT_EQ(screen.size(), static_cast<std::size_t>(width * height * kScale * kScale));
        int wrong = 0;
        for (int row = 0; row < height * kScale; ++row) {
            for (int column = 0; column < width * kScale; ++column) {
                // For the main window, screen pixel 7 of row 4 is checked against frame[1 * 40 +
                // 2], the pixel whose square covers it.
                const std::uint32_t expected = frame[static_cast<std::size_t>(row / kScale * width + column / kScale)];
                const std::uint32_t got = screen[static_cast<std::size_t>(row * width * kScale + column)];
                // Counts all the differences but describes five at most.
                if (got != expected && wrong++ < 5) {
                    ADD_FAILURE() << "screen pixel " << column << "," << row << ": expected " << std::hex << expected
                                  << ", got " << got;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "screen pixels that differ from the scaled frame";
    }

    // Takes events until one satisfies wanted, or ten seconds pass.
    template <typename Wanted>
    static bool WaitFor(Wanted wanted, BackendEvent* found) {
        // The clock counts microseconds. The deadline is set once, so a stream of unwanted events
        // cannot put it off.
        const std::uint64_t deadline = BackendNow() + 10'000'000;
        BackendEvent event;
        while (BackendWaitEvent(deadline, &event)) {
            // An event that is not wanted is taken from the queue and lost. Tests must therefore
            // wait for events in the order they come, and gather within the predicate if they need
            // the ones passed over.
            if (wanted(event)) {
                *found = event;
                return true;
            }
        }
        return false;
    }

    // Events a few milliseconds apart, as typing is: SDL takes a release and a press of the same key at
    // the same moment for the server's auto-repeat.
    static void Key(KeySym symbol, bool down) { KeyCodeEvent(XKeysymToKeycode(display, symbol), down); }
    // The last argument is a delay in milliseconds that the server keeps before it makes the
    // event. The request may sit in Xlib's buffer, so callers end a series with XSync.
    static void KeyCodeEvent(KeyCode code, bool down) { XTestFakeKeyEvent(display, code, down ? True : False, 5); }
    static void Press(KeySym symbol) {
        Key(symbol, true);
        Key(symbol, false);
    }

    static std::string skipReason;
    static Display* display;
    static int mainSurface;
    // Kept as a code because the q symbol is on no key that XKeysymToKeycode could find once the
    // key has been remapped.
    static KeyCode accented;
};

std::string SdlBackendOnXvfb::skipReason;
Display* SdlBackendOnXvfb::display = nullptr;
int SdlBackendOnXvfb::mainSurface = -1;
KeyCode SdlBackendOnXvfb::accented = 0;

TEST_F(SdlBackendOnXvfb, ShowsEachFramePixelAsASquareOfTheMainWindowsScale) {
    const std::vector<std::uint32_t> frame = Pattern(kMainWidth, kMainHeight);
    BackendPresentSurface(mainSurface, frame.data(), kMainWidth, kMainHeight);
    ExpectShownScaled(kMainX, kMainY, frame, kMainWidth, kMainHeight);

    // Away from the main window, which ends at 50 in surface pixels, so neither covers the other
    // on the screen.
    const int secondWidth = 20, secondHeight = 30, secondX = 100, secondY = 40;
    // Its own height of 30 would allow a scale of 682 / 30 = 22. That it is shown at 3 proves that
    // the main window's scale holds for later windows too.
    const int second = BackendCreateSurface(secondWidth, secondHeight, secondX, secondY, "Second", kMainFrame);
    BackendShowSurface(second, true);
    const std::vector<std::uint32_t> secondFrame = Pattern(secondWidth, secondHeight);
    BackendPresentSurface(second, secondFrame.data(), secondWidth, secondHeight);
    ExpectShownScaled(secondX, secondY, secondFrame, secondWidth, secondHeight);
    BackendDestroySurface(second);
}

TEST_F(SdlBackendOnXvfb, ReportsTheWorkAreaInSurfacePixels) {
    int width = 0, height = 0;
    BackendWorkArea(&width, &height);
    // Whole surface pixels only: 1280 / 3 = 426 and 1024 / 3 = 341, so a window placed by these
    // numbers does not reach past the edge.
    EXPECT_EQ(width, kScreenWidth / kScale);
    EXPECT_EQ(height, kScreenHeight / kScale);
}

TEST_F(SdlBackendOnXvfb, ShowsTheLastFrameAgainWhenTheWindowIsExposed) {
    const std::vector<std::uint32_t> frame = Pattern(kMainWidth, kMainHeight);
    BackendPresentSurface(mainSurface, frame.data(), kMainWidth, kMainHeight);
    const Window window = WindowTitled("Main");
    ASSERT_NE(window, 0u);
    // Drawn over from the test's own connection, so the backend knows nothing of it until the
    // server tells it.
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, 0xFF00FF);
    XFillRectangle(display, window, gc, 0, 0, kMainWidth * kScale, kMainHeight * kScale);
    XFreeGC(display, gc);
    // A width and height of 0 mean the whole window, and the last argument asks the server to send
    // an expose event for it.
    XClearArea(display, window, 0, 0, 0, 0, True);
    XSync(display, False);
    // Looked at before any event is read: the backend repaints only when its events are handled,
    // so the damage must still be visible. Without this check the test could pass without a
    // repaint.
    ASSERT_NE(ScreenPixels(kMainX * kScale, kMainY * kScale, 1, 1).at(0), frame[0]) << "the window was not drawn over";

    BackendEvent exposed;
    ASSERT_TRUE(WaitFor([](const BackendEvent& event) { return event.kind == BACKEND_EXPOSED; }, &exposed));
    EXPECT_EQ(exposed.surface, mainSurface);
    // No frame is presented in between, so what is back on the screen comes from the backend's own
    // copy.
    ExpectShownScaled(kMainX, kMainY, frame, kMainWidth, kMainHeight);
}

TEST_F(SdlBackendOnXvfb, ReportsKeysWithTheirCodesAndTheCharacterTheyType) {
    const Window window = WindowTitled("Main");
    ASSERT_NE(window, 0u);
    // No window manager hands out the keyboard here, so the test gives it to the window itself.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);

    Key(XK_Shift_L, true);
    Press(XK_a);
    Key(XK_Shift_L, false);
    Press(XK_a);
    // The symbol only finds the physical key, keypad 8. What it means depends on NumLock: VK_UP
    // without a character first, VK_NUMPAD8 with '8' after the lock is pressed. The second press
    // of NumLock puts the state back for the keys that follow.
    Press(XK_KP_Up);
    Press(XK_Num_Lock);
    Press(XK_KP_Up);
    Press(XK_Num_Lock);
    Key(XK_Control_L, true);
    Press(XK_g);
    Key(XK_Control_L, false);
    Key(XK_Alt_L, true);
    Press(XK_g);
    Key(XK_Alt_L, false);
    Press(XK_Right);
    Press(XK_KP_Enter);
    Press(XK_slash);
    // Sent by its code, as the key no longer carries a q. The event must still say 0x51 and scan
    // code 0x10, from the key's place, with 0xE9 as the character.
    KeyCodeEvent(accented, true);
    KeyCodeEvent(accented, false);
    XSync(display, False);

    const std::vector<std::string> expected = {
        "key down surface 0 vk 0x10 scan 0x2a ext 0 char 0x0 repeat 0",
        "key down surface 0 vk 0x41 scan 0x1e ext 0 char 0x41 repeat 0",
        "key up surface 0 vk 0x41 scan 0x1e ext 0 char 0x0 repeat 0",
        "key up surface 0 vk 0x10 scan 0x2a ext 0 char 0x0 repeat 0",
        "key down surface 0 vk 0x41 scan 0x1e ext 0 char 0x61 repeat 0",
        "key up surface 0 vk 0x41 scan 0x1e ext 0 char 0x0 repeat 0",
        "key down surface 0 vk 0x26 scan 0x48 ext 0 char 0x0 repeat 0",  // keypad 8, NumLock off
        "key up surface 0 vk 0x26 scan 0x48 ext 0 char 0x0 repeat 0",
        "key down surface 0 vk 0x90 scan 0x45 ext 1 char 0x0 repeat 0",
        "key up surface 0 vk 0x90 scan 0x45 ext 1 char 0x0 repeat 0",
        "key down surface 0 vk 0x68 scan 0x48 ext 0 char 0x38 repeat 0",  // keypad 8, NumLock on
        "key up surface 0 vk 0x68 scan 0x48 ext 0 char 0x0 repeat 0",
        "key down surface 0 vk 0x90 scan 0x45 ext 1 char 0x0 repeat 0",
        "key up surface 0 vk 0x90 scan 0x45 ext 1 char 0x0 repeat 0",
        "key down surface 0 vk 0x11 scan 0x1d ext 0 char 0x0 repeat 0",
        "key down surface 0 vk 0x47 scan 0x22 ext 0 char 0x0 repeat 0",
        "key up surface 0 vk 0x47 scan 0x22 ext 0 char 0x0 repeat 0",
        "key up surface 0 vk 0x11 scan 0x1d ext 0 char 0x0 repeat 0",
        "key down surface 0 vk 0x12 scan 0x38 ext 0 char 0x0 repeat 0",
        "key down surface 0 vk 0x47 scan 0x22 ext 0 char 0x0 repeat 0",
        "key up surface 0 vk 0x47 scan 0x22 ext 0 char 0x0 repeat 0",
        "key up surface 0 vk 0x12 scan 0x38 ext 0 char 0x0 repeat 0",
        "key down surface 0 vk 0x27 scan 0x4d ext 1 char 0x0 repeat 0",
        "key up surface 0 vk 0x27 scan 0x4d ext 1 char 0x0 repeat 0",
        "key down surface 0 vk 0xd scan 0x1c ext 1 char 0x0 repeat 0",
        "key up surface 0 vk 0xd scan 0x1c ext 1 char 0x0 repeat 0",
        "key down surface 0 vk 0xbf scan 0x35 ext 0 char 0x2f repeat 0",
        "key up surface 0 vk 0xbf scan 0x35 ext 0 char 0x0 repeat 0",
        "key down surface 0 vk 0x51 scan 0x10 ext 0 char 0xe9 repeat 0",
        "key up surface 0 vk 0x51 scan 0x10 ext 0 char 0x0 repeat 0",
    };
    std::vector<std::string> got;
    BackendEvent key;
    // Stops once the expected number has come, so a good run does not wait at the end; with an
    // event missing, WaitFor gives up after ten seconds and the comparison shows which one.
    while (got.size() < expected.size() &&
           WaitFor([](const BackendEvent& event) { return event.kind <= BACKEND_KEY_UP; }, &key)) {
        got.push_back(Describe(key));
    }
    EXPECT_EQ(Lines(got), Lines(expected));
}

// Such text has no key to be attached to, so it comes as BACKEND_CHARACTER events, one for each
// character rather than one for each byte or text.
TEST_F(SdlBackendOnXvfb, HandsOutTextTypedWithoutAKeyAsWindows1252Characters) {
    // What an input method or a compose sequence sends: text with no key press of its own.
    const char* const typed[] = {"Zo\xC3\xAB", "\xC3\x9Cn\xC3\xAF", "\xE2\x82\xAC\xF0\x9F\x98\x80!"};
    // All three are queued before one is read, so their order among each other is checked as well.
    for (const char* each : typed) ASSERT_TRUE(SdlQueueTextWithoutAKey(each)) << each;
    // The euro sign is in the code page; the laughing face is not and is dropped.
    const std::vector<unsigned> expected = {'Z', 'o', 0xEB, 0xDC, 'n', 0xEF, 0x80, '!'};
    std::vector<unsigned> got;
    BackendEvent character;
    // Eight characters are expected. Anything put in place of the dropped one would take the
    // eighth place, where the '!' has to be.
    while (got.size() < expected.size() &&
           WaitFor([](const BackendEvent& event) { return event.kind == BACKEND_CHARACTER; }, &character)) {
        got.push_back(character.character);
    }
    EXPECT_EQ(got, expected);
}

// SDL lets go of held keys itself when a window loses the keyboard. Passed on, that would look as
// if the player had released the key in this window, so no release may be reported, neither at the
// loss nor when the key really goes up elsewhere.
TEST_F(SdlBackendOnXvfb, AKeyHeldWhileTheKeyboardGoesElsewhereIsNotReleasedInTheWindowItLeft) {
    const Window window = WindowTitled("Main");
    ASSERT_NE(window, 0u);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    Key(XK_Down, true);
    XSync(display, False);
    BackendEvent event;
    // The press has to be reported before the keyboard moves, or there would be no held key to
    // test.
    ASSERT_TRUE(WaitFor([](const BackendEvent& each) { return each.kind == BACKEND_KEY_DOWN; }, &event));

    // Another program's window takes the keyboard; the key goes up there.
    const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 600, 0, 50, 50, 0, 0, 0);
    XMapWindow(display, other);
    // The window must be mapped before it can be given the keyboard; the server refuses the focus
    // to a window that is not viewable.
    XSync(display, False);
    XSetInputFocus(display, other, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    std::vector<std::string> got;
    // Notes all the events up to the loss, because a false release could come just before it.
    ASSERT_TRUE(WaitFor(
        [&got](const BackendEvent& each) {
            got.push_back(Describe(each));
            return each.kind == BACKEND_FOCUS_LOST;
        },
        &event))
        << Lines(got);
    Key(XK_Down, false);
    XSync(display, False);
    while (BackendWaitEvent(BackendNow() + 200'000, &event)) got.push_back(Describe(event));
    // Covers both what came up to the loss and what followed the real release, read until 200
    // milliseconds pass without an event.
    for (const std::string& each : got) EXPECT_EQ(each.find("key up"), std::string::npos) << Lines(got);
    XDestroyWindow(display, other);
    // Hands the keyboard back to the main window for whatever test comes after.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

// Keys sent faster than any player types, all waiting before the backend reads one: what it reports is cut short,
// each release it reports follows a press it reported, the key ends up, and a key typed afterwards still comes.
TEST_F(SdlBackendOnXvfb, AFloodOfKeysIsCutShortWithoutLeavingAKeyDownOrHoldingUpTheNextKey) {
    const Window window = WindowTitled("Main");
    ASSERT_NE(window, 0u);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    const KeyCode left = XKeysymToKeycode(display, XK_Left);
    // Makes 40000 events, a press and a release each.
    constexpr int kPresses = 20000;
    for (int press = 0; press < kPresses; ++press) {
        // CurrentTime is 0 and stands in the place of the delay, so the events follow each other
        // without a pause.
        XTestFakeKeyEvent(display, left, True, CurrentTime);
        XTestFakeKeyEvent(display, left, False, CurrentTime);
    }
    XSync(display, False);

    int presses = 0, orphanReleases = 0;
    bool down = false;
    BackendEvent event;
    // The deadline moves on with each event, so the loop ends after 300 milliseconds of quiet and
    // not at a fixed time after the flood began.
    while (BackendWaitEvent(BackendNow() + 300'000, &event)) {
        if (event.virtualKey != VK_LEFT) continue;
        if (event.kind == BACKEND_KEY_DOWN) {
            ++presses;  // SDL takes most of a flood's presses for the desktop's auto-repeat of the first
            down = true;
        } else if (event.kind == BACKEND_KEY_UP) {
            // A release counts as an orphan when no press was reported since the last release.
            // Several presses in a row are fine, as one release ends them all.
            orphanReleases += down ? 0 : 1;
            down = false;
        }
    }
    EXPECT_GT(presses, 0);
    EXPECT_LT(presses, kPresses) << "every press of the flood was kept";
    EXPECT_EQ(orphanReleases, 0) << "releases reported without their press";
    EXPECT_FALSE(down) << "the flood's key was left down";

    Press(XK_z);
    XSync(display, False);
    // Takes the first press that comes, whatever the key, so a press left over from the flood
    // would fail the next check.
    ASSERT_TRUE(WaitFor([](const BackendEvent& each) { return each.kind == BACKEND_KEY_DOWN; }, &event));
    EXPECT_EQ(event.virtualKey, static_cast<unsigned>('Z'));
    ASSERT_TRUE(WaitFor([](const BackendEvent& each) { return each.kind == BACKEND_KEY_UP; }, &event));
}

// Clicks sent faster than any player clicks, all waiting before the backend reads one: each click is reported whole
// or dropped whole, the button ends up, and a click afterwards still comes.
TEST_F(SdlBackendOnXvfb, AFloodOfClicksIsCutShortWithoutLeavingAButtonDownOrHoldingUpTheNextClick) {
    const int screen = DefaultScreen(display);
    // Puts the pointer inside the main window, at 5,5 of its surface, since clicks go to whatever
    // lies under it.
    XTestFakeMotionEvent(display, screen, (kMainX + 5) * kScale, (kMainY + 5) * kScale, 0);
    XSync(display, False);
    BackendEvent event;
    // Lets the move be reported and handled before the tally is read, so it is not counted with
    // the flood.
    while (BackendWaitEvent(BackendNow() + 100'000, &event)) {}
    // The tallies run on for the whole process, so only the difference to this reading says
    // something about the flood.
    const X11HeldBackTally before = X11HeldBackInputTally();
    constexpr int kClicks = 30000;
    for (int click = 0; click < kClicks; ++click) {
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
    }
    XSync(display, False);

    int presses = 0, orphanReleases = 0;
    bool down = false;
    while (BackendWaitEvent(BackendNow() + 300'000, &event)) {
        if (event.kind == BACKEND_MOUSE_DOWN && event.button == 1) {
            ++presses;
            down = true;
        } else if (event.kind == BACKEND_MOUSE_UP && event.button == 1) {
            orphanReleases += down ? 0 : 1;
            down = false;
        }
    }
    const std::size_t dropped = X11HeldBackInputTally().dropped - before.dropped;
    EXPECT_GT(presses, 0);
    EXPECT_LT(presses, kClicks) << "every click of the flood was kept";
    // The tally counts presses and releases singly, so a click dropped whole adds two. With 12000
    // clicks reported, the other 18000 must show up as 36000 dropped events; an odd half would
    // break the sum.
    EXPECT_EQ(dropped, 2 * static_cast<std::size_t>(kClicks - presses)) << "clicks neither reported nor dropped whole";
    EXPECT_EQ(orphanReleases, 0) << "releases reported without their press";
    EXPECT_FALSE(down) << "the flood's button was left down";

    // Another place and another button than the flood's, so the event cannot be mistaken for a
    // late one of it. X numbers the right button 3, and the backend reports it as 2.
    XTestFakeMotionEvent(display, screen, (kMainX + 9) * kScale, (kMainY + 13) * kScale, 0);
    XTestFakeButtonEvent(display, 3, True, 0);
    XTestFakeButtonEvent(display, 3, False, 0);
    XSync(display, False);
    ASSERT_TRUE(WaitFor([](const BackendEvent& each) { return each.kind == BACKEND_MOUSE_DOWN; }, &event));
    EXPECT_EQ(Describe(event), "mouse down surface 0 at 9,13 button 2");
    ASSERT_TRUE(WaitFor([](const BackendEvent& each) { return each.kind == BACKEND_MOUSE_UP; }, &event));
}

// Moves waiting one after the other become the latest, as a desktop folds a mouse's moves: far fewer are reported
// than were made, and the last one reported is where the pointer stopped.
TEST_F(SdlBackendOnXvfb, AFloodOfMotionIsFoldedIntoWhereThePointerStopped) {
    const int screen = DefaultScreen(display);
    const X11HeldBackTally before = X11HeldBackInputTally();
    constexpr int kMoves = 20000;
    // Goes back and forth between surface columns 1 and 2, so each move really changes the
    // pointer's place.
    for (int move = 0; move < kMoves; ++move)
        XTestFakeMotionEvent(display, screen, (kMainX + 1 + move % 2) * kScale, (kMainY + 30) * kScale, 0);
    // The end point is far from the flood's two columns: screen 90,180, which is 20,40 in the
    // surface.
    XTestFakeMotionEvent(display, screen, (kMainX + 20) * kScale, (kMainY + 40) * kScale, 0);
    XSync(display, False);

    int moves = 0;
    std::string last;
    BackendEvent event;
    while (BackendWaitEvent(BackendNow() + 300'000, &event)) {
        if (event.kind != BACKEND_MOUSE_MOVE) continue;
        ++moves;
        // Overwritten each time, so what remains is the last move reported.
        last = Describe(event);
    }
    EXPECT_LT(moves, kMoves / 10) << "the flood's moves were not folded";
    // Shows that the moves did reach the program and were folded there, and were not merely lost
    // on the way.
    EXPECT_GT(X11HeldBackInputTally().folded - before.folded, static_cast<std::size_t>(kMoves / 2));
    EXPECT_EQ(last, "mouse move surface 0 at 20,40");
}

// The keyboard sent back and forth between the window and another program's faster than any desktop sends it: a
// few of the changes are reported, the window hears that it lost the keyboard and that it has it back in the end,
// and a key typed afterwards comes.
TEST_F(SdlBackendOnXvfb, AFloodOfFocusChangesEndsAsTheKeyboardWasLeftAndStillTellsOfTheLoss) {
    const Window window = WindowTitled("Main");
    ASSERT_NE(window, 0u);
    const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 600, 0, 50, 50, 0, 0, 0);
    XMapWindow(display, other);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    BackendEvent event;
    // Clears away the events of mapping the window and of the first focus change, which are not
    // part of the flood.
    while (BackendWaitEvent(BackendNow() + 200'000, &event)) {}
    const X11HeldBackTally before = X11HeldBackInputTally();
    constexpr int kChanges = 10000;  // the last one back to the window
    // Even steps send the keyboard away and odd ones bring it back, so the last, 9999, leaves it
    // with the main window.
    for (int change = 0; change < kChanges; ++change)
        XSetInputFocus(display, change % 2 == 0 ? other : window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);

    std::vector<std::string> changes;
    while (BackendWaitEvent(BackendNow() + 300'000, &event)) {
        if (event.kind == BACKEND_FOCUS_GAINED || event.kind == BACKEND_FOCUS_LOST) changes.push_back(Describe(event));
    }
    // Destroyed only after the changes were read, at a time when it does not have the keyboard, so
    // its end adds no change.
    XDestroyWindow(display, other);
    XSync(display, False);
    EXPECT_LT(changes.size(), static_cast<std::size_t>(kChanges / 10)) << "the flood's changes were not folded";
    EXPECT_GT(X11HeldBackInputTally().folded - before.folded, static_cast<std::size_t>(kChanges / 2));
    // Guards the index below, which would run before the start of a shorter list.
    ASSERT_GE(changes.size(), 2u);
    // Reporting only the final state would say nothing happened, and a key released elsewhere
    // would stay down in the window. The loss must therefore be reported although the keyboard
    // came back.
    EXPECT_EQ(changes[changes.size() - 2], "focus lost surface 0") << "a loss that lets go of the keys";
    EXPECT_EQ(changes.back(), "focus gained surface 0") << "the window has the keyboard in the end";

    Press(XK_z);
    XSync(display, False);
    ASSERT_TRUE(WaitFor([](const BackendEvent& each) { return each.kind == BACKEND_KEY_DOWN; }, &event));
    EXPECT_EQ(event.virtualKey, static_cast<unsigned>('Z'));
    ASSERT_TRUE(WaitFor([](const BackendEvent& each) { return each.kind == BACKEND_KEY_UP; }, &event));
}

TEST_F(SdlBackendOnXvfb, ActivatingASurfaceGivesItTheKeyboardWithoutAWindowManager) {
    const Window main = WindowTitled("Main");
    ASSERT_NE(main, 0u);
    const int dialog = BackendCreateSurface(20, 20, 100, 40, "Owned", {mainSurface, true, false, false, false});
    BackendShowSurface(dialog, true);
    BackendActivateSurface(dialog);
    const Window owned = WindowTitled("Owned");
    ASSERT_NE(owned, 0u);
    // Asks the server again and again, up to five seconds, who has the keyboard. The short wait in
    // each round lets the backend send its requests and handle its events, without which an
    // activation still pending might never take effect.
    auto focusIs = [](Window wanted) {
        const std::uint64_t deadline = BackendNow() + 5'000'000;
        Window focus = 0;
        int revert = 0;
        do {
            BackendEvent ignored;
            BackendWaitEvent(BackendNow() + 10'000, &ignored);
            XGetInputFocus(display, &focus, &revert);
        } while (focus != wanted && BackendNow() < deadline);
        return focus == wanted;
    };
    EXPECT_TRUE(focusIs(owned)) << "the dialog shown and activated has the keyboard";
    // A dialog that closes leaves the keyboard with no window, unless its owner takes it back.
    BackendShowSurface(dialog, false);
    BackendActivateSurface(mainSurface);
    EXPECT_TRUE(focusIs(main)) << "the owner activated again has the keyboard";
    BackendDestroySurface(dialog);
}

// The frame's properties as a window manager reads them, measured on gravola.exe's windows under Wine for the
// main window; a dialog without a system menu gets no close action, where Wine gives one.
TEST_F(SdlBackendOnXvfb, TellsTheDesktopWhatEachFrameOffersAndWhatItBelongsTo) {
    const Window main = WindowTitled("Main");
    ASSERT_NE(main, 0u);
    // Not shown at all: the properties have to be in place from creation, since a window manager
    // reads them when the window appears.
    const int dialog = BackendCreateSurface(20, 20, 100, 40, "Dialog", {mainSurface, true, false, false, false});
    const Window owned = WindowTitled("Dialog");
    ASSERT_NE(owned, 0u);
    auto atomName = [](unsigned long atom) {
        char* name = XGetAtomName(display, atom);
        std::string text = name != nullptr ? name : "";
        if (name != nullptr) XFree(name);
        return text;
    };
    auto groupOf = [](Window window) {
        XWMHints* hints = XGetWMHints(display, window);
        // The group field is valid only with its flag set; 0 stands for a window that names no
        // group.
        const Window group = hints != nullptr && (hints->flags & WindowGroupHint) ? hints->window_group : 0;
        if (hints != nullptr) XFree(hints);
        return group;
    };
    struct Expected {
        const char* name;
        Window window;
        // Empty means that the property must be absent.
        std::vector<unsigned long> transientFor;
        const char* type;
        // Motif's five items: which fields count, functions, decorations, input mode and status. 3
        // makes functions and decorations count. The main window's 0x2c is move, minimise and
        // close, and its 0x3a is border, title, menu and minimise box. The dialog has move only,
        // with border and title.
        std::vector<unsigned long> motif;
    };
    const Expected cases[] = {
        {"main window", main, {}, "_NET_WM_WINDOW_TYPE_NORMAL", {3, 0x2c, 0x3a, 0, 0}},
        {"dialog", owned, {owned == 0 ? 0 : main}, "_NET_WM_WINDOW_TYPE_DIALOG", {3, 0x04, 0x0a, 0, 0}},
    };
    for (const Expected& each : cases) {
        EXPECT_EQ(WindowProperty(display, each.window, "WM_TRANSIENT_FOR", nullptr), each.transientFor) << each.name;
        const std::vector<unsigned long> type = WindowProperty(display, each.window, "_NET_WM_WINDOW_TYPE", nullptr);
        // With other than one type set, the number of atoms is compared instead, so the failure
        // says what was found rather than reading past an empty list.
        EXPECT_EQ(type.size() == 1 ? atomName(type[0]) : "(" + std::to_string(type.size()) + " atoms)", each.type)
            << each.name;
        EXPECT_EQ(WindowProperty(display, each.window, "_MOTIF_WM_HINTS", nullptr), each.motif) << each.name;
        EXPECT_EQ(groupOf(each.window), main) << each.name << ": the main window leads the program's group";
    }
    // While the main window waits for its dialog it can only be moved.
    BackendEnableSurface(mainSurface, false);
    XSync(display, False);
    // Only the functions shrink, from 0x2c to 0x04. The decorations stay at 0x3a, so the frame
    // does not change its look while the dialog is open.
    EXPECT_EQ(WindowProperty(display, main, "_MOTIF_WM_HINTS", nullptr),
              (std::vector<unsigned long>{3, 0x04, 0x3a, 0, 0}));
    BackendEnableSurface(mainSurface, true);
    XSync(display, False);
    EXPECT_EQ(WindowProperty(display, main, "_MOTIF_WM_HINTS", nullptr),
              (std::vector<unsigned long>{3, 0x2c, 0x3a, 0, 0}));
    BackendDestroySurface(dialog);
}

TEST_F(SdlBackendOnXvfb, ReportsTheMouseInSurfacePixels) {
    const int screen = DefaultScreen(display);
    // The odd pixels added put the pointer inside a square, not on its corner: x is 17 * 3 + 2 =
    // 53, and (53 - 30) / 3 = 7; y is 31 * 3 + 1 = 94, and (94 - 60) / 3 = 11.
    XTestFakeMotionEvent(display, screen, (kMainX + 7) * kScale + 2, (kMainY + 11) * kScale + 1, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XTestFakeButtonEvent(display, 2, True, 0);  // the middle button, which Windows programs here ignore
    XTestFakeButtonEvent(display, 2, False, 0);
    XTestFakeMotionEvent(display, screen, (kMainX + 8) * kScale, (kMainY + 12) * kScale + 2, 0);
    XTestFakeButtonEvent(display, 3, True, 0);
    XTestFakeButtonEvent(display, 3, False, 0);
    XSync(display, False);

    // Six lines for eight button and move requests: the middle button must leave no trace, not
    // even a move, and X's button 3 comes out as 2.
    const std::vector<std::string> expected = {
        "mouse move surface 0 at 7,11", "mouse down surface 0 at 7,11 button 1", "mouse up surface 0 at 7,11 button 1",
        "mouse move surface 0 at 8,12", "mouse down surface 0 at 8,12 button 2", "mouse up surface 0 at 8,12 button 2",
    };
    std::vector<std::string> got;
    BackendEvent mouse;
    while (got.size() < expected.size() && WaitFor(
                                               [](const BackendEvent& event) {
                                                   // The mouse kinds lie next to each other in the
                                                   // enumeration, so a range picks them out.
                                                   return event.kind >= BACKEND_MOUSE_DOWN &&
                                                          event.kind <= BACKEND_MOUSE_MOVE;
                                               },
                                               &mouse)) {
        got.push_back(Describe(mouse));
    }
    EXPECT_EQ(Lines(got), Lines(expected));
}

TEST_F(SdlBackendOnXvfb, ReportsTheCloseButtonForItsOwnSurfaceOnly) {
    const int second = BackendCreateSurface(20, 20, 100, 40, "Closing", kMainFrame);
    BackendShowSurface(second, true);
    const Window window = WindowTitled("Closing");
    ASSERT_NE(window, 0u);
    // Built as a window manager would send it when the close box is clicked: a WM_PROTOCOLS
    // message whose first item names WM_DELETE_WINDOW and whose second is the time.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    // With no event mask the server sends the event to the client that made the window, which is
    // SDL's connection.
    XSendEvent(display, window, False, NoEventMask, &close);
    XSync(display, False);

    BackendEvent closed;
    ASSERT_TRUE(WaitFor([](const BackendEvent& event) { return event.kind == BACKEND_CLOSE; }, &closed));
    EXPECT_EQ(closed.surface, second);
    EXPECT_NE(WindowTitled("Closing"), 0u) << "the layer, not the backend, decides to destroy the window";
    BackendDestroySurface(second);
    EXPECT_EQ(WindowTitled("Closing"), 0u);
}

TEST_F(SdlBackendOnXvfb, GivesTheDesktopTitleInUtf8AndTheIconInArgb) {
    const int surface = BackendCreateSurface(20, 20, 100, 40, "Titled", kMainFrame);
    const Window window = WindowTitled("Titled");
    ASSERT_NE(window, 0u);
    // Given in Windows-1252, where 0x96 is the dash and 0xE9 the accented e; the desktop must get
    // them as E2 80 93 and C3 A9.
    BackendSetSurfaceTitle(surface, "Hi-scores \x96 Caf\xE9");
    const std::uint32_t small[] = {0xFF010203};
    const std::uint32_t large[] = {0xFF112233, 0x80445566, 0x00778899, 0xFFAABBCC};
    // Pixels, width and height of each picture. The property strings them together, each led by
    // its width and height: 1, 1 and one pixel, then 2, 2 and four pixels, nine items in all. The
    // alpha values differ so that a lost or reordered top byte would show.
    const SurfaceIcon icons[] = {{small, 1, 1}, {large, 2, 2}};
    BackendSetSurfaceIcon(surface, icons, 2);
    const std::string expectedTitle = "Hi-scores \xE2\x80\x93 Caf\xC3\xA9";
    // Every picture goes to the desktop, for it to choose the size it shows.
    const std::vector<unsigned long> expectedIcon = {1,          1,          0xFF010203, 2,         2,
                                                     0xFF112233, 0x80445566, 0x00778899, 0xFFAABBCC};
    // The server may answer this connection before it has read SDL's, so the properties are read until they come.
    std::string title;
    std::vector<unsigned long> gotIcon;
    const std::uint64_t deadline = BackendNow() + 5'000'000;
    // Looks at least once and then until both are right or five seconds are over; the checks after
    // the loop then report the last values read.
    do {
        BackendEvent ignored;
        BackendWaitEvent(BackendNow() + 10'000, &ignored);  // sends what SDL keeps in its output buffer
        WindowProperty(display, window, "_NET_WM_NAME", &title);
        gotIcon = WindowProperty(display, window, "_NET_WM_ICON", nullptr);
    } while ((title != expectedTitle || gotIcon != expectedIcon) && BackendNow() < deadline);
    EXPECT_EQ(title, expectedTitle);
    EXPECT_EQ(gotIcon, expectedIcon);
    BackendDestroySurface(surface);
}

TEST_F(SdlBackendOnXvfb, WaitingEndsAtTheDeadlineWhenNothingHappens) {
    const std::uint64_t deadline = BackendNow() + 30'000;
    BackendEvent event;
    // Events that do come are taken and passed over. Only a false return ends the loop, and it
    // must not come before the 30 milliseconds are up.
    while (BackendWaitEvent(deadline, &event)) {}
    EXPECT_GE(BackendNow(), deadline);
}

// Asks for the clipboard as UTF-8 from the test's own connection, letting the backend answer meanwhile.
std::string ClipboardAsUtf8(Display* display) {
    // A small window that is never shown; the clipboard's owner needs one to put its answer on.
    const Window requester = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "GRAVOLA_TEST_CLIPBOARD", False);
    // Lets SDL send its claim on the clipboard, which it leaves in its output buffer.
    BackendEvent ignored;
    BackendPollEvent(&ignored);
    // The owner of the clipboard, here SDL in this same process, writes the text into the property
    // and then sends SelectionNotify to the requester.
    XConvertSelection(display, XInternAtom(display, "CLIPBOARD", False), utf8, property, requester, CurrentTime);
    XFlush(display);
    // Told apart from "(nothing)", which means that an answer came but without any text.
    std::string text = "(no answer)";
    const std::uint64_t deadline = BackendNow() + 10'000'000;
    while (BackendNow() < deadline) {
        // SDL answers only while its events are being handled, on this very thread. Waiting in
        // Xlib for the answer would block for ever, so the loop turns between the two connections.
        BackendWaitEvent(BackendNow() + 10'000, &ignored);
        XEvent event;
        if (XCheckTypedWindowEvent(display, requester, SelectionNotify, &event)) {
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            // Deletes the property once it is read, as the rules for selections ask of the
            // requester.
            XGetWindowProperty(display, requester, property, 0, 1024, True, AnyPropertyType, &type, &format, &count,
                               &after, &data);
            text = data != nullptr ? std::string(reinterpret_cast<char*>(data), count) : "(nothing)";
            if (data != nullptr) XFree(data);
            break;
        }
    }
    XDestroyWindow(display, requester);
    return text;
}

// The text is checked from both sides: another program gets UTF-8, while the program itself gets
// back the same Windows-1252 bytes it put in.
TEST_F(SdlBackendOnXvfb, PutsWindows1252TextOnTheClipboardAsUtf8) {
    BackendSetClipboardText("Caf\xE9 \x80");
    EXPECT_EQ(ClipboardAsUtf8(display), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(BackendClipboardText(), "Caf\xE9 \x80");
}

// The samples SDL's disk driver wrote: the device opens in the 16-bit stereo the backend asks for.
std::vector<std::int16_t> PlayedSamples(const std::string& path) {
    // Opened at its end, so the position is the size. A file not there yet gives no samples, and a
    // last odd byte is left out, as the device may still be writing.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<std::int16_t> samples(in ? static_cast<std::size_t>(in.tellg()) / sizeof(std::int16_t) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
    return samples;
}

// Looks at both channels alike. The margin of 100 allows for rounding in the conversion, and
// silence is far enough from the levels used, 1000 and -1000, not to count.
bool HoldsLevel(const std::vector<std::int16_t>& samples, int level) {
    for (std::int16_t sample : samples)
        if (std::abs(sample - level) < 100) return true;
    return false;
}

// Lets the device play until it wrote a sample near the level asked for, or ten seconds passed.
bool DevicePlayedLevel(const std::string& path, int level) {
    const std::uint64_t deadline = BackendNow() + 10'000'000;
    for (;;) {
        // Reads the whole file anew each round, and before the deadline is looked at, so what came
        // during the last wait still counts.
        if (HoldsLevel(PlayedSamples(path), level)) return true;
        if (BackendNow() >= deadline) return false;
        BackendEvent ignored;
        BackendWaitEvent(BackendNow() + 20'000, &ignored);
    }
}

TEST_F(SdlBackendOnXvfb, PlaysSoundsOnTheAudioDevice) {
    // SDL's disk driver writes what the device plays to a file. The device is opened by the first sound, and
    // each test runs in a process of its own, so this one's choice of driver holds.
    const std::string played = testing::TempDir() + "gravola-played-audio.raw";
    // Samples left by an earlier run would otherwise pass for sound played now.
    std::remove(played.c_str());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    // The two sounds differ in sign, so a single sample tells which of them played. The first
    // lasts 800 / 8000 = 0.1 s, the second 400 frames at 22050 Hz, about 18 milliseconds.
    const std::vector<std::int16_t> mono = Constant(800, 1000);
    const std::vector<std::int16_t> stereo = Constant(800, -1000);
    const int high = BackendLoadSound(mono.data(), mono.size(), 8000, 1);
    // The stereo sound's length is given in frames, 400 for 800 samples.
    const int low = BackendLoadSound(stereo.data(), stereo.size() / 2, 22050, 2);
    ASSERT_GE(high, 0);
    ASSERT_GE(low, 0);
    EXPECT_NE(high, low);
    EXPECT_EQ(BackendLoadSound(mono.data(), 100, 8000, 3), -1) << "three channels";

    EXPECT_TRUE(BackendPlayLoadedSound(high));
    EXPECT_TRUE(BackendPlayLoadedSound(low)) << "a second sound cutting the first while the device opens";
    EXPECT_TRUE(DevicePlayedLevel(played, -1000)) << "the newest sound asked for did not play into " << played;
    // Had both been queued, the first would have played before the second.
    EXPECT_FALSE(HoldsLevel(PlayedSamples(played), 1000)) << "the sound cut off while the device opened played";

    // The level 1000 was shown to be absent from the file just before, so finding it now can only
    // come from this call.
    EXPECT_TRUE(BackendPlayLoadedSound(high)) << "a loaded sound played again, once the device is open";
    EXPECT_TRUE(DevicePlayedLevel(played, 1000)) << "the sound played on the open device did not play";
    // Freed only after its level was found in the file; from here on its number must be refused,
    // not played.
    BackendUnloadSound(low);
    EXPECT_FALSE(BackendPlayLoadedSound(low)) << "a freed sound";
    EXPECT_TRUE(BackendStopSound());
    std::remove(played.c_str());
}

}  // namespace
