// What the sound module lets its tests see: its caps, and the built-in sound played in place of a file that cannot be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Caps on one cue, far above any real one (ours last under a second): a file or sound beyond them plays the
// default sound, so that a stray huge file can neither stall the game nor fill its memory.
constexpr std::size_t kLargestCueFile = 32u << 20;                  // bytes of the file
constexpr std::size_t kLongestCueSamples = 2u * 60u * 44100u * 2u;  // two minutes of 44.1 kHz stereo
// How many files' sounds stay loaded: the game's four cues and room to spare.
constexpr std::size_t kCachedCues = 8;

// 16-bit PCM, channels interleaved, as handed to the backend.
struct PcmSound {
    std::vector<std::int16_t> samples;
    int rate = 0;
    int channels = 0;
};

// The short ding PlaySoundA plays when the named file is missing, unreadable or not a WAV file it plays.
const PcmSound& DefaultSound();

// Decodes a whole WAV file's bytes into sound; false for anything but PCM it plays, or a sound beyond the cap.
bool DecodeWav(const std::vector<std::uint8_t>& bytes, PcmSound& sound);
