// The game's ticks on the Windows 95/98 clock, whatever period the platform's window timer honours.
#include "tick_gate.h"

// [departure nine-x-pace] The rules were tuned on the 9x family, whose window timers round every period up to
// whole ticks of its 18.2 Hz clock, so the 9 ms the first piece asks for comes every 54.925 ms. The NT family honours
// periods down to 10-16 ms, which would make the game four to five times too fast; so a timer message is a game tick
// only when a tick of that clock has passed since the last one. The timer is still set and restarted as the rules
// say, and on a 9x clock, or over the native layer, whose timers keep that clock, every message passes.
constexpr std::uint64_t kNinexTick = 54925;  // microseconds
// A message this much before its tick still counts, for a counter and a timer that step in 10-16 ms.
constexpr std::uint64_t kEarlyAllowance = kNinexTick / 4;
// A message at most this much after its tick keeps the ticks' phase, so that their average stays one tick of the
// clock; a later one, or one after a stall, gives one tick, never a burst, and the phase starts afresh from it.
constexpr std::uint64_t kPhaseKept = kNinexTick / 2;

TickGate tickGate;

bool TickGatePasses(DWORD reading) {
    if (!tickGate.started) {
        tickGate.started = true;
        tickGate.lastReading = reading;
    }
    // The counter wraps after 49.7 days; its step since the last message does not.
    tickGate.elapsed += std::uint64_t{static_cast<DWORD>(reading - tickGate.lastReading)} * 1000;
    tickGate.lastReading = reading;
    if (tickGate.elapsed + kEarlyAllowance < tickGate.nextTickDue) return false;
    const std::uint64_t phaseKept = tickGate.nextTickDue + kNinexTick;
    const std::uint64_t phaseAfresh = tickGate.elapsed + kNinexTick - kPhaseKept;
    tickGate.nextTickDue = phaseKept > phaseAfresh ? phaseKept : phaseAfresh;
    return true;
}
