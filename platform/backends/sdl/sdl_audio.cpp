// The desktop backend's sound: one SDL audio device, opened on a thread of its own at the first sound, and the
// sounds loaded for it, each converted for the device once.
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

// A loaded sound holds its samples until the device is open, then only what they became for the device: the
// device's format never changes once it is open.
struct LoadedSound {
    bool inUse = false;
    bool converted = false;
    std::vector<std::int16_t> samples;
    std::size_t frames = 0;
    int rate = 0;
    int channels = 0;
    std::vector<std::uint8_t> forDevice;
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
    std::vector<LoadedSound> sounds;  // by id; a freed sound keeps its slot for the next one loaded
    int pending = -1;                 // the sound asked for while the device is being opened, played once it is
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

LoadedSound* FindSound(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= audio.sounds.size()) return nullptr;
    LoadedSound& sound = audio.sounds[static_cast<std::size_t>(id)];
    return sound.inUse ? &sound : nullptr;
}

// Turns the sound's samples into the device's format, once, and lets the samples go; with the lock held and the
// device open. A sound SDL cannot convert stays silent.
void ConvertForDevice(LoadedSound& sound) {
    if (sound.converted) return;
    if (!ConvertSoundForDevice(sound.samples.data(), sound.frames, sound.rate, sound.channels, audio.spec,
                               &sound.forDevice)) {
        sound.forDevice.clear();
    }
    sound.converted = true;
    sound.samples = {};
}

// Cuts off what plays and queues the sound; with the lock held and the device open.
bool QueueOnDevice(LoadedSound& sound) {
    ConvertForDevice(sound);
    SDL_ClearQueuedAudio(audio.device);
    if (!sound.forDevice.empty()) {
        SDL_QueueAudio(audio.device, sound.forDevice.data(), static_cast<Uint32>(sound.forDevice.size()));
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
        if (LoadedSound* sound = FindSound(audio.pending)) QueueOnDevice(*sound);
        SDL_PauseAudioDevice(device, 0);
    } else {
        // Nothing will ever be played: the samples kept for the device go.
        for (LoadedSound& sound : audio.sounds) sound.samples = {};
    }
    audio.pending = -1;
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

int BackendLoadSound(const std::int16_t* samples, std::size_t frames, int rate, int channels) {
    if ((channels != 1 && channels != 2) || rate <= 0) return -1;
    const std::lock_guard<std::mutex> held(audio.lock);
    std::size_t id = 0;
    while (id < audio.sounds.size() && audio.sounds[id].inUse) ++id;
    if (id == audio.sounds.size()) audio.sounds.emplace_back();
    LoadedSound& sound = audio.sounds[id];
    sound = LoadedSound{};
    sound.inUse = true;
    sound.frames = frames;
    sound.rate = rate;
    sound.channels = channels;
    if (audio.state == AUDIO_MISSING) {
        sound.converted = true;  // to nothing: there is no device to play it on
    } else if (frames > 0) {
        sound.samples.assign(samples, samples + frames * static_cast<std::size_t>(channels));
    }
    if (audio.state == AUDIO_OPEN) ConvertForDevice(sound);
    return static_cast<int>(id);
}

bool BackendPlayLoadedSound(int id) {
    const std::lock_guard<std::mutex> held(audio.lock);
    LoadedSound* sound = FindSound(id);
    if (sound == nullptr) return false;
    switch (audio.state) {
    case AUDIO_OPEN:
        return QueueOnDevice(*sound);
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
        audio.pending = id;
        return true;
    }
    return false;
}

bool BackendStopSound() {
    const std::lock_guard<std::mutex> held(audio.lock);
    switch (audio.state) {
    case AUDIO_OPEN:
        SDL_ClearQueuedAudio(audio.device);
        return true;
    case AUDIO_OPENING:
        audio.pending = -1;
        return true;
    case AUDIO_UNTRIED:
        return true;  // nothing has played, and stopping it is no reason to open the device
    case AUDIO_MISSING:
        return false;
    }
    return false;
}

void BackendUnloadSound(int id) {
    const std::lock_guard<std::mutex> held(audio.lock);
    if (LoadedSound* sound = FindSound(id)) *sound = LoadedSound{};
    if (audio.pending == id) audio.pending = -1;
}
