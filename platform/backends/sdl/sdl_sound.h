// The SDL audio device's side of the desktop backend: the program's PCM converted for the device, the device rested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <SDL_audio.h>

#include "backend.h"

// Resamples and remixes interleaved 16-bit samples (1 or 2 channels, any rate) to the device's format;
// false when SDL cannot convert between the two.
bool ConvertSoundForDevice(const std::int16_t* samples, std::size_t frames, int rate, int channels,
                           const SDL_AudioSpec& device, std::vector<std::uint8_t>* converted);

// Lets the audio device open, once the program's first picture is up or it waits: a sound played before then plays
// as the device opens. Later calls do nothing.
void SdlAudioMayOpen();
// When the open audio device may next be closed for want of sound, on the backend's clock; kBackendForever when
// it is not open.
std::uint64_t SdlAudioRestDeadline();
// Closes the audio device once that time has come and all it was given has played; the next sound opens it again.
void SdlAudioRestIfDue();

// What the audio device went through, for the tests: each told to the watcher on the thread that did it, as it
// happens, with no lock of the backend's held.
enum SdlAudioEvent { AUDIO_EVENT_OPENED, AUDIO_EVENT_MISSING, AUDIO_EVENT_CLOSING, AUDIO_EVENT_CLOSED };
void SdlAudioWatch(void (*watcher)(SdlAudioEvent));
