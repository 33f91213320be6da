// What the sound module lets its tests see: the built-in sound played in place of a file that cannot be.
#pragma once

#include <cstdint>
#include <vector>

// 16-bit PCM, channels interleaved, as handed to the backend.
struct PcmSound {
    std::vector<std::int16_t> samples;
    int rate = 0;
    int channels = 0;
};

// The short ding PlaySoundA plays when the named file is missing, unreadable or not a WAV file it plays.
const PcmSound& DefaultSound();
