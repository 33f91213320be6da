// The pace of the Windows 95/98 clock on every Windows: at most one game tick for each of its 54.925 ms ticks.
#pragma once

#include <windows.h>

#include <cstdint>

// Where the gate stands; all zero (tickGate = {}) before the first timer message, which always passes.
struct TickGate {
    bool started;               // a timer message has been seen
    DWORD lastReading;          // the millisecond counter at that message
    std::uint64_t elapsed;      // microseconds since the first message, summed from the counter's steps
    std::uint64_t nextTickDue;  // the earliest time of the next tick, on the same clock
};

extern TickGate tickGate;

// True when a timer message arriving with the millisecond counter at reading is a game tick; updates the gate.
// Called by MainWndProc for every WM_TIMER with GetTickCount(), before GameTick, so a tick nested in a dialog's loop
// inside GameTick is gated in its own right.
bool TickGatePasses(DWORD reading);
