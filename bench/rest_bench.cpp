// How long the message loop is held when the SDL backend's audio device rests: a cue played, then the loop's call
// that lets the device rest timed at every turn until well after the rest, again and again, on a PulseAudio server.
//
//   gravola_rest_bench --sound-server ADDRESS [--rests N]   (on a private Xvfb of its own)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "backend.h"
#include "private_xvfb.h"
#include "sdl/sdl_sound.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// The longest a call of the loop took over this many seconds of the loop, the device's rest among them.
struct Turns {
    double longestRest = 0;  // SdlAudioRestIfDue
    double longestWait = 0;  // the rest of a turn: the backend's events
};

Turns Loop(double seconds) {
    Turns turns;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        const Clock::time_point start = Clock::now();
        BackendEvent event;
        while (BackendPollEvent(&event)) {}
        const Clock::time_point polled = Clock::now();
        SdlAudioRestIfDue();
        turns.longestWait = std::max(turns.longestWait, Milliseconds(polled - start));
        turns.longestRest = std::max(turns.longestRest, Milliseconds(Clock::now() - polled));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return turns;
}

}  // namespace

int main(int argc, char** argv) {
    std::string server;
    int rests = 20;
    for (int index = 1; index + 1 < argc; index += 2) {
        if (std::strcmp(argv[index], "--sound-server") == 0) server = argv[index + 1];
        if (std::strcmp(argv[index], "--rests") == 0) rests = std::max(1, std::atoi(argv[index + 1]));
    }
    if (server.empty()) {
        std::fprintf(stderr, "usage: %s --sound-server ADDRESS [--rests N]\n", argv[0]);
        return 2;
    }
    const std::string why = StartPrivateXvfb(320, 240);
    if (!why.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
        return 1;
    }
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    setenv("PULSE_SERVER", server.c_str(), 1);
    if (!BackendStart()) return 1;
    SdlAudioMayOpen();
    // A fifth of a second of a fading note, about as long as the game's lock cue.
    constexpr int kRate = 22050;
    std::vector<std::int16_t> note(kRate / 5);
    for (std::size_t index = 0; index < note.size(); ++index)
        note[index] =
            static_cast<std::int16_t>(8000 * (1.0 - static_cast<double>(index) / static_cast<double>(note.size())) *
                                      std::sin(2 * 3.14159265358979 * 660 * static_cast<double>(index) / kRate));
    const int sound = BackendLoadSound(note.data(), note.size(), kRate, 1);

    std::vector<double> blocks;
    double longestOther = 0;
    int rested = 0;  // cycles that ended with the device no longer open
    for (int rest = 0; rest < rests; ++rest) {
        BackendPlayLoadedSound(sound);
        // The device rests a second after the cue has played; the loop goes on a while after, for a close in the
        // background to end before the next cue.
        const Turns turns = Loop(2.5);
        blocks.push_back(turns.longestRest);
        longestOther = std::max(longestOther, turns.longestWait);
        rested += SdlAudioRestDeadline() == kBackendForever;
    }
    std::vector<double> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    std::printf(
        "| rests | of them seen | longest main-thread block at a rest, ms | median of the rests' longest, ms | "
        "rests blocking over 5 ms | longest event poll, ms |\n|---|---|---|---|---|---|\n");
    std::printf("| %d | %d | %.2f | %.2f | %ld | %.2f |\n", rests, rested, sorted.back(), sorted[sorted.size() / 2],
                static_cast<long>(std::count_if(blocks.begin(), blocks.end(), [](double ms) { return ms > 5; })),
                longestOther);
    return rested == rests ? 0 : 1;
}
