// Checks a recording of a sound device's output against the cues: every sound in it heard whole, true to its cue
// and without a click, and at least as many of each cue as expected.
//
//   cue_recording_check RECORDING.raw RATE CHANNELS CUE.wav... [--expect CUE.wav=COUNT...]
//   (the recording is raw interleaved signed 16-bit little-endian samples, as parec writes them)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "cue_recording.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: cue_recording_check RECORDING.raw RATE CHANNELS CUE.wav... [--expect CUE=N...]\n");
        return 2;
    }
    const int rate = std::atoi(argv[2]), channels = std::atoi(argv[3]);
    std::ifstream file(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> interleaved(bytes.size() / 2);
    std::memcpy(interleaved.data(), bytes.data(), interleaved.size() * 2);
    const Mono recording = FirstChannel(interleaved, channels, rate);

    std::vector<Cue> cues;
    std::map<std::string, int> expected, heardCount;
    bool expecting = false;
    for (int index = 4; index < argc; ++index) {
        const std::string argument = argv[index];
        if (argument == "--expect") {
            expecting = true;
        } else if (expecting) {
            const std::size_t equals = argument.find('=');
            expected[argument.substr(0, equals)] = std::atoi(argument.c_str() + equals + 1);
        } else {
            const std::string name = argument.substr(argument.find_last_of('/') + 1);
            const Mono sound = ReadWav(argument);
            if (sound.samples.empty()) {
                std::fprintf(stderr, "cue_recording_check: %s is no 16-bit WAV file\n", argument.c_str());
                return 2;
            }
            cues.push_back({name, Resampled(sound, rate)});
        }
    }

    int faults = 0;
    for (const HeardSound& heard : HearSounds(recording, cues)) {
        const std::string fault = FaultOf(heard);
        std::printf("%8.3f s  %-9s heard %5.1f %%  correlation %.4f  end step %5d (its largest %5d)%s%s\n", heard.at,
                    heard.cue.c_str(), 100 * heard.heardShare, heard.correlation, heard.endJump, heard.cueLargestJump,
                    fault.empty() ? "" : "  FAULT: ", fault.c_str());
        if (!fault.empty()) ++faults;
        ++heardCount[heard.cue];
    }
    for (const auto& [cue, count] : expected) {
        if (heardCount[cue] >= count) continue;
        std::printf("expected at least %d of %s, heard %d\n", count, cue.c_str(), heardCount[cue]);
        ++faults;
    }
    return faults == 0 ? 0 : 1;
}
