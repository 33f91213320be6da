// Turns the program's 16-bit PCM into what the SDL audio device plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <SDL_audio.h>

// Resamples and remixes interleaved 16-bit samples (1 or 2 channels, any rate) to the device's format;
// false when SDL cannot convert between the two.
bool ConvertSoundForDevice(const std::int16_t* samples, std::size_t frames, int rate, int channels,
                           const SDL_AudioSpec& device, std::vector<std::uint8_t>* converted);
