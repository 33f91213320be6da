// The desktop backend's sound: one SDL audio device, opened on a thread of its own at the first sound.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "backend.h"
#include "sdl_sound.h"

namespace {

enum AudioState { AUDIO_UNTRIED, AUDIO_OPENING, AUDIO_OPEN, AUDIO_MISSING };

// A sound asked for while the device is still being opened: it plays once the device is there.
struct PendingSound {
    std::vector<std::int16_t> samples;
    std::size_t frames;
    int rate;
    int channels;
};

// The audio device is opened on a thread of its own, once: a sound server may take tens of milliseconds to
// answer, and the program plays its first cue before its first picture. The opener and the message loop share
// what lies below, under the lock.
struct SdlAudio {
    std::mutex lock;
    SDL_Thread* opener = nullptr;  // an SDL thread, which frees what SDL keeps for it when it ends
    AudioState state = AUDIO_UNTRIED;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    std::vector<std::uint8_t> converted;
    PendingSound pending{};
    bool hasPending = false;
};

SdlAudio audio;

// Runs work with stderr sent to /dev/null: ALSA prints a page of errors when it finds no sound card, and a
// machine without sound is no error for this program.
template <typename Work>
void WithoutStderr(Work work) {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && quiet >= 0) {
        dup2(quiet, STDERR_FILENO);
    }
    work();
    if (saved >= 0 && quiet >= 0) {
        dup2(saved, STDERR_FILENO);
    }
    if (quiet >= 0) {
        close(quiet);
    }
    if (saved >= 0) {
        close(saved);
    }
}

// Cuts off what plays and queues the sound, converted to the device; with the lock held and the device open.
bool QueueOnDevice(const std::int16_t* samples, std::size_t frames, int rate, int channels) {
    if (!ConvertSoundForDevice(samples, frames, rate, channels, audio.spec, &audio.converted)) {
        return false;
    }
    SDL_ClearQueuedAudio(audio.device);
    if (!audio.converted.empty()) {
        SDL_QueueAudio(audio.device, audio.converted.data(), static_cast<Uint32>(audio.converted.size()));
    }
    return true;
}

int OpenAudioDevice(void*) {
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    bool started = false;
    WithoutStderr([&started] { started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; });
    if (started) {
        SDL_AudioSpec wanted{};
        wanted.freq = 44100;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = 1024;
        WithoutStderr([&] { device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &spec, SDL_AUDIO_ALLOW_ANY_CHANGE); });
    }
    const std::lock_guard<std::mutex> held(audio.lock);
    // Tried once: a machine without sound stays silent without paying for the attempt again.
    audio.state = device != 0 ? AUDIO_OPEN : AUDIO_MISSING;
    audio.device = device;
    audio.spec = spec;
    if (device != 0) {
        if (audio.hasPending) {
            QueueOnDevice(audio.pending.samples.data(), audio.pending.frames, audio.pending.rate, audio.pending.channels);
        }
        SDL_PauseAudioDevice(device, 0);
    }
    audio.hasPending = false;
    audio.pending.samples.clear();
    return 0;
}

// The opener may still be at work when the program ends; it must be done before what it uses is destroyed.
void WaitForAudioOpener() {
    if (audio.opener != nullptr) {
        SDL_WaitThread(audio.opener, nullptr);
        audio.opener = nullptr;
    }
}

}  // namespace

bool BackendPlaySound(const std::int16_t* samples, std::size_t frames, int rate, int channels) {
    const std::lock_guard<std::mutex> held(audio.lock);
    switch (audio.state) {
    case AUDIO_OPEN:
        return QueueOnDevice(samples, frames, rate, channels);
    case AUDIO_MISSING:
        return false;
    case AUDIO_UNTRIED:
        audio.opener = SDL_CreateThread(OpenAudioDevice, "gravola audio", nullptr);
        if (audio.opener == nullptr) {
            audio.state = AUDIO_MISSING;
            return false;
        }
        audio.state = AUDIO_OPENING;
        std::atexit(WaitForAudioOpener);
        [[fallthrough]];
    case AUDIO_OPENING:
        // The newest sound is the one to play, as it would have cut off any before it.
        audio.pending = {std::vector<std::int16_t>(samples, samples + frames * static_cast<std::size_t>(channels)), frames,
                         rate, channels};
        audio.hasPending = true;
        return true;
    }
    return false;
}
