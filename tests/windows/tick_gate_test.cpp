// The tick gate driven by a fake millisecond counter: which timer messages are game ticks, on each kind of clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tick_gate.h"

namespace {

constexpr double kNinexTickMs = 54.925;

// Timer messages every period from the first reading on, as a counter in whole milliseconds reads them.
std::vector<DWORD> Every(double periodMs, double forMs, DWORD first = 0) {
    std::vector<DWORD> readings;
    for (double t = 0; t < forMs; t += periodMs) readings.push_back(first + static_cast<DWORD>(t));
    return readings;
}

// Feeds the readings to a fresh gate: "x" for each message that is a tick, "." for one that is not.
std::string Gated(const std::vector<DWORD>& readings) {
    tickGate = {};
    std::string passes;
    for (DWORD reading : readings) passes += TickGatePasses(reading) ? 'x' : '.';
    return passes;
}

int Ticks(const std::string& passes) { return static_cast<int>(std::count(passes.begin(), passes.end(), 'x')); }

TEST(TickGate, ShortMessagesPassAsMessagesOfTheNinexClock) {
    struct Case {
        const char* what;
        std::vector<DWORD> readings;
        std::string expected;
    };
    // clang-format off
    const Case cases[] = {
        {"the first message", {1234}, "x"},
        {"on time, a tick apart", {0, 55, 110, 165, 220}, "xxxxx"},
        {"a 9x counter, truncated to milliseconds", {0, 54, 109, 164, 219, 274}, "xxxxxx"},
        {"too early", {0, 20, 40, 55}, "x..x"},
        {"just inside the early allowance", {0, 42}, "xx"},
        {"a twin of the last message", {0, 0, 0, 55}, "x..x"},
        {"late, then on time again", {0, 80, 110, 165}, "xxxx"},
        {"very late, then one early", {0, 100, 110, 128, 185}, "xx.xx"},
        {"a stall of seconds: one tick, then the pace", {0, 10, 5000, 5010, 5020, 5030, 5040, 5050, 5060, 5070, 5080},
         "x.x.x....x."},
        {"the counter wrapping", {0xFFFFFFF0u, 0xFFFFFFF0u + 55, 0xFFFFFFF0u + 60, 0xFFFFFFF0u + 110}, "xx.x"},
        {"a stall across the wrap", {0xFFFFFFF0u, 3000, 3010, 3030}, "xx.x"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(c.expected, Gated(c.readings)) << c.what;
}

// Over a minute, ticks come once per 54.925 ms on average, whatever period the timer honours, and never closer
// together than a quarter of a tick.
TEST(TickGate, AnyTimerPeriodGivesTheNinexPace) {
    struct Case {
        const char* what;
        double periodMs;
        DWORD first;
    };
    const Case cases[] = {
        {"the 9x clock itself", kNinexTickMs, 0},
        {"Wine's 10 ms timer", 10, 0},
        {"Windows 10's 15.625 ms timer", 15.625, 0},
        {"a 1 ms timer", 1, 0},
        {"a 10 ms timer across the counter's wrap", 10, 0xFFFFFFFFu - 30000},
        {"a 20 ms timer", 20, 7},
    };
    constexpr double kMinute = 60000;
    const int expected = static_cast<int>(kMinute / kNinexTickMs);
    for (const Case& c : cases) {
        const std::vector<DWORD> readings = Every(c.periodMs, kMinute, c.first);
        const std::string passes = Gated(readings);
        EXPECT_NEAR(expected, Ticks(passes), 1) << c.what;
        DWORD last = 0;
        bool any = false;
        for (std::size_t i = 0; i < readings.size(); ++i) {
            if (passes[i] != 'x') continue;
            if (any) {
                EXPECT_GE(static_cast<DWORD>(readings[i] - last), 13u) << c.what << ": ticks too close at " << i;
            }
            last = readings[i];
            any = true;
        }
    }
}

// Messages a tick of the 9x clock apart, as that clock and the native layer give them, all pass: whatever phase
// they have against the first message, after a pause, and when some are taken a few milliseconds late.
TEST(TickGate, EveryMessageATickApartPassesWhateverItsPhase) {
    for (double phase : {0.0, 5.0, 13.0, 27.0, 27.5, 40.0, 54.0}) {
        std::vector<DWORD> readings = Every(kNinexTickMs, 2000);
        const std::vector<DWORD> afterAPause = Every(kNinexTickMs, 2000, 3000 + static_cast<DWORD>(phase));
        readings.insert(readings.end(), afterAPause.begin(), afterAPause.end());
        for (std::size_t i = 0; i < readings.size(); i += 3) readings[i] += 4;
        EXPECT_EQ(std::string(readings.size(), 'x'), Gated(readings)) << "phase " << phase << " ms";
    }
}

}  // namespace
