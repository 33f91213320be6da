// Turns the program's 16-bit PCM into what the SDL audio device plays.
#include "sdl_sound.h"

#include <climits>
#include <cstring>

// Converted in one go with SDL_AudioCVT: SDL 2.26's SDL_AudioStream, given a whole sound in one put, drops
// its last 512 frames when it resamples.
bool ConvertSoundForDevice(const std::int16_t* samples, std::size_t frames, int rate, int channels,
                           const SDL_AudioSpec& device, std::vector<std::uint8_t>* converted) {
    converted->clear();
    if ((channels != 1 && channels != 2) || rate <= 0) {
        return false;
    }
    SDL_AudioCVT conversion;
    if (SDL_BuildAudioCVT(&conversion, AUDIO_S16SYS, static_cast<Uint8>(channels), rate, device.format, device.channels,
                          device.freq) < 0) {
        return false;
    }
    const std::size_t bytes = frames * static_cast<std::size_t>(channels) * sizeof(std::int16_t);
    if (bytes == 0) {
        return true;
    }
    if (bytes > INT_MAX / static_cast<std::size_t>(conversion.len_mult)) {
        return false;
    }
    converted->resize(bytes * static_cast<std::size_t>(conversion.len_mult));
    std::memcpy(converted->data(), samples, bytes);
    conversion.buf = converted->data();
    conversion.len = static_cast<int>(bytes);
    if (conversion.needed != 0 && SDL_ConvertAudio(&conversion) != 0) {
        converted->clear();
        return false;
    }
    converted->resize(conversion.needed != 0 ? static_cast<std::size_t>(conversion.len_cvt) : bytes);
    return true;
}
