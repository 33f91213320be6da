// The desktop backend's sound: one SDL audio device, opened on a thread of its own when a sound is to play and
// closed again on that thread once nothing has played for a while, and the sounds loaded for it, each converted for
// the device.
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <dlfcn.h>

#include "backend.h"
#include "sdl_sound.h"

namespace {

// UNTRIED and RESTING wait for the next sound to open the device (UNTRIED also for the first picture); MISSING found
// none and tries again only at a sound that comes after kRetryAfterMissing. While the device is CLOSING, a sound
// waits to open it again once the close is done.
enum AudioState { AUDIO_UNTRIED, AUDIO_OPENING, AUDIO_OPEN, AUDIO_CLOSING, AUDIO_RESTING, AUDIO_MISSING };

// An open device keeps SDL's audio thread waking some two hundred times a second, playing or not, so it is closed
// once its queue has drained and no sound has come for this long; reopening it takes a few milliseconds.
constexpr std::uint64_t kRestAfterMicroseconds = 1000000;
// How long a machine without a device goes before a sound tries to open one again (headphones plugged in, a sound
// server back after a restart): short enough that a cue half a second after the server came back is heard. Each try
// is made on the worker thread, at a sound, never while nothing plays.
constexpr std::uint64_t kRetryAfterMissing = 500000;

// A loaded sound keeps its samples, and what they became for the device it was last converted for: a device
// opened again may play another format.
struct LoadedSound {
    bool inUse = false;
    std::vector<std::int16_t> samples;
    std::size_t frames = 0;
    int rate = 0;
    int channels = 0;
    SDL_AudioSpec convertedFor{};
    bool converted = false;
    std::vector<std::uint8_t> forDevice;
};

// The audio device is opened and closed on a thread of its own, the worker: a sound server may take tens of
// milliseconds to answer an open, the program plays its first cue before its first picture, and a close waits for
// SDL's audio thread to finish the buffer it is playing (some 50 ms on PulseAudio). The worker and the message loop
// share what lies below, under the lock; only the worker touches the device while it is OPENING or CLOSING.
struct SdlAudio {
    std::mutex lock;
    SDL_Thread* worker = nullptr;  // an SDL thread, which frees what SDL keeps for it when it ends
    AudioState state = AUDIO_UNTRIED;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    std::vector<LoadedSound> sounds;  // by id; a freed sound keeps its slot for the next one loaded
    int pending = -1;  // the sound asked for while the device is being opened or closed, played once it is open
    std::uint64_t restAt = kBackendForever;  // when an open device may be closed, on the backend's clock
    std::uint64_t missingSince = 0;          // when the last try found no device
    // What the queue was given since it was last emptied: the bytes in front of the sound (the lead-in's silence,
    // or the fading end of the sound it cut), then the sound's own, so that a cut knows what was playing.
    std::vector<std::uint8_t> queuedBefore;
    int queuedSound = -1;
    std::size_t queuedBytes = 0;
    // The first opening waits for the program's first picture: its thread would slow what the picture waits for.
    bool mayOpen = false;
};

SdlAudio audio;
std::atomic<void (*)(SdlAudioEvent)> audioWatcher{nullptr};

void Tell(SdlAudioEvent event) {
    if (void (*watcher)(SdlAudioEvent) = audioWatcher.load()) watcher(event);
}

// ALSA's library reports each thing it cannot find on stderr, a page of errors on a machine without a sound card,
// which is no error for this program; SDL's audio drivers log their own lines (the disk driver's warning). Only
// those are silenced, once, before the first try at a device: stderr stays the program's for everything else,
// written from any thread, and so do SDL's lines of other categories. ALSA is reached through its own entry, since
// SDL may link it or open it itself; opened here first, it is the library SDL then finds.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietenAudioLibraries() {
    static bool quietened = false;
    if (quietened) return;
    quietened = true;
    SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
    using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
        if (void* entry = dlsym(alsa, "snd_lib_error_set_handler")) {
            reinterpret_cast<int (*)(AlsaErrorHandler)>(entry)(IgnoreAlsaError);
        }
    }
}

LoadedSound* FindSound(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= audio.sounds.size()) return nullptr;
    LoadedSound& sound = audio.sounds[static_cast<std::size_t>(id)];
    return sound.inUse ? &sound : nullptr;
}

bool SameFormat(const SDL_AudioSpec& a, const SDL_AudioSpec& b) {
    return a.freq == b.freq && a.format == b.format && a.channels == b.channels;
}

// Turns the sound's samples into the device's format, once for each format the device comes with; with the lock
// held and the device open. A sound SDL cannot convert stays silent.
void ConvertForDevice(LoadedSound& sound) {
    if (sound.converted && SameFormat(sound.convertedFor, audio.spec)) return;
    if (!ConvertSoundForDevice(sound.samples.data(), sound.frames, sound.rate, sound.channels, audio.spec,
                               &sound.forDevice)) {
        sound.forDevice.clear();
    }
    sound.converted = true;
    sound.convertedFor = audio.spec;
}

// A sound server may start playing a new stream a few milliseconds before the stream's first samples reach it,
// and skip what they were due to cover: measured on PulseAudio, up to 6 ms of a cue's start lost on some opens.
// Silence in front of the first sound takes that loss instead.
constexpr int kLeadInMilliseconds = 10;

std::size_t LeadInBytes() {
    const std::size_t frameBytes =
        static_cast<std::size_t>(audio.spec.channels) * (SDL_AUDIO_BITSIZE(audio.spec.format) / 8);
    return static_cast<std::size_t>(audio.spec.freq) * kLeadInMilliseconds / 1000 * frameBytes;
}

// How long the device takes to play this many of its bytes, in microseconds.
std::uint64_t PlayingTime(std::size_t bytes) {
    const std::uint64_t bytesPerSecond =
        static_cast<std::uint64_t>(audio.spec.freq) * audio.spec.channels * (SDL_AUDIO_BITSIZE(audio.spec.format) / 8);
    return bytesPerSecond == 0 ? 0 : static_cast<std::uint64_t>(bytes) * 1000000 / bytesPerSecond;
}

// [departure cut-cue-ramp] A sound cut off by the next, or by a stop, fades out over 4 ms from where the device had
// got to, where Windows stops it dead: a loud cue stopped dead steps at once from its level to silence, a click.
// Over 4 ms (176 samples at 44.1 kHz) the fade steps less from sample to sample than the cues themselves do, and
// it delays the next cue by less than a player can tell; below 2 ms the fade itself is heard as a tick.
constexpr int kCutRampMilliseconds = 4;

std::size_t FrameBytes() {
    return static_cast<std::size_t>(audio.spec.channels) * (SDL_AUDIO_BITSIZE(audio.spec.format) / 8);
}

// The device's bytes faded out from full to silence over the cut's ramp (those past it stay silent), in whatever
// format the device plays; with the lock held and the device open.
std::vector<std::uint8_t> FadedOut(const std::uint8_t* bytes, std::size_t count) {
    const std::size_t frameBytes = FrameBytes();
    const std::size_t rampFrames = static_cast<std::size_t>(audio.spec.freq) * kCutRampMilliseconds / 1000;
    std::vector<std::uint8_t> faded(count, audio.spec.silence);
    for (std::size_t frame = 0; frame < count / frameBytes && frame < rampFrames; ++frame) {
        const int volume = static_cast<int>(SDL_MIX_MAXVOLUME * (rampFrames - frame) / (rampFrames + 1));
        SDL_MixAudioFormat(&faded[frame * frameBytes], bytes + frame * frameBytes, audio.spec.format,
                           static_cast<Uint32>(frameBytes), volume);
    }
    return faded;
}

// Empties the queue, leaving in it only the fading end of what was playing (or the rest of the lead-in, if the
// sound had not begun); with the lock held and the device open. What SDL has already taken from the queue plays on
// to its end, and the queue's first byte left is the next the device plays, so the fade takes up exactly there.
void CutWhatPlays() {
    const std::size_t frameBytes = FrameBytes();
    const std::size_t left = std::min<std::size_t>(SDL_GetQueuedAudioSize(audio.device), audio.queuedBytes);
    SDL_ClearQueuedAudio(audio.device);
    const std::size_t played = (audio.queuedBytes - left) / frameBytes * frameBytes;
    std::vector<std::uint8_t> tail;
    const std::size_t before = audio.queuedBefore.size();
    if (played < before) {
        tail.assign(audio.queuedBefore.begin() + static_cast<std::ptrdiff_t>(played), audio.queuedBefore.end());
    } else if (const LoadedSound* sound = FindSound(audio.queuedSound);
               sound != nullptr && played - before < sound->forDevice.size()) {
        const std::size_t rampBytes =
            static_cast<std::size_t>(audio.spec.freq) * kCutRampMilliseconds / 1000 * frameBytes;
        tail = FadedOut(&sound->forDevice[played - before],
                        std::min(rampBytes, sound->forDevice.size() - played + before));
    }
    if (!tail.empty()) SDL_QueueAudio(audio.device, tail.data(), static_cast<Uint32>(tail.size()));
    audio.queuedBytes = tail.size();
    audio.queuedBefore = std::move(tail);
    audio.queuedSound = -1;
}

// Cuts off what plays and queues the sound, after the lead-in when the device has just opened; with the lock held
// and the device open.
bool QueueOnDevice(int id, bool leadIn = false) {
    LoadedSound& sound = *FindSound(id);
    ConvertForDevice(sound);
    if (leadIn) {
        SDL_ClearQueuedAudio(audio.device);
        audio.queuedBefore.assign(LeadInBytes(), audio.spec.silence);
        SDL_QueueAudio(audio.device, audio.queuedBefore.data(), static_cast<Uint32>(audio.queuedBefore.size()));
        audio.queuedBytes = audio.queuedBefore.size();
    } else {
        CutWhatPlays();
    }
    if (!sound.forDevice.empty()) {
        SDL_QueueAudio(audio.device, sound.forDevice.data(), static_cast<Uint32>(sound.forDevice.size()));
    }
    audio.queuedSound = id;
    audio.queuedBytes += sound.forDevice.size();
    audio.restAt = BackendNow() + PlayingTime(SDL_GetQueuedAudioSize(audio.device)) + kRestAfterMicroseconds;
    return true;
}

// Opens the device and plays the pending sound on it; on the worker, with the lock not held. The audio subsystem
// stays up while there is a device, and goes when there is none, so that nothing of it (ALSA's hot-plug watch)
// wakes on a machine without sound.
void OpenAudioDevice() {
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    bool started = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    QuietenAudioLibraries();
    if (!started) started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (started) {
        SDL_AudioSpec wanted{};
        wanted.freq = 44100;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = 1024;
        device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &spec, SDL_AUDIO_ALLOW_ANY_CHANGE);
        if (device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    {
        const std::lock_guard<std::mutex> held(audio.lock);
        audio.state = device != 0 ? AUDIO_OPEN : AUDIO_MISSING;
        audio.device = device;
        audio.restAt = kBackendForever;
        if (device != 0) {
            audio.spec = spec;
            audio.queuedBefore.clear();  // a new device's queue holds nothing
            audio.queuedBytes = 0;
            audio.queuedSound = -1;
            if (FindSound(audio.pending) != nullptr) QueueOnDevice(audio.pending, true);
            SDL_PauseAudioDevice(device, 0);
        } else {
            audio.missingSince = BackendNow();
        }
        audio.pending = -1;
    }
    Tell(device != 0 ? AUDIO_EVENT_OPENED : AUDIO_EVENT_MISSING);
}

// Closes the device, then opens it again at once if a sound came meanwhile; on the worker, with the lock not held.
void CloseAudioDevice() {
    SDL_AudioDeviceID device;
    {
        const std::lock_guard<std::mutex> held(audio.lock);
        device = audio.device;
    }
    Tell(AUDIO_EVENT_CLOSING);
    SDL_CloseAudioDevice(device);
    Tell(AUDIO_EVENT_CLOSED);
    {
        const std::lock_guard<std::mutex> held(audio.lock);
        audio.device = 0;
        if (FindSound(audio.pending) == nullptr) {
            audio.pending = -1;
            audio.state = AUDIO_RESTING;
            return;
        }
        audio.state = AUDIO_OPENING;
    }
    OpenAudioDevice();
}

// The worker's thread: it opens or closes the device, as the state it was started for says (set under the lock
// that its starter holds until it is).
int RunAudioWorker(void*) {
    bool closing;
    {
        const std::lock_guard<std::mutex> held(audio.lock);
        closing = audio.state == AUDIO_CLOSING;
    }
    if (closing)
        CloseAudioDevice();
    else
        OpenAudioDevice();
    return 0;
}

// The worker may still be at work when the program ends; it must be done before what it uses is destroyed.
void WaitForAudioWorker() {
    if (audio.worker != nullptr) {
        SDL_WaitThread(audio.worker, nullptr);
        audio.worker = nullptr;
    }
}

// Starts the worker on the device, to close or open it as the state will say; with the lock held and no worker at
// work (a worker ends once it has left OPENING or CLOSING). False when no thread could be made.
bool StartWorker() {
    static bool waitsAtExit = false;
    if (audio.worker != nullptr) {
        SDL_WaitThread(audio.worker, nullptr);  // the last one is done: the state says so
        audio.worker = nullptr;
    }
    audio.worker = SDL_CreateThread(RunAudioWorker, "gravola audio", nullptr);
    if (audio.worker == nullptr) return false;
    if (!waitsAtExit) {
        std::atexit(WaitForAudioWorker);
        waitsAtExit = true;
    }
    return true;
}

// Starts closing the device, to open it again for the sound if it is not -1; with the lock held and the device open.
void StartClosing(int id) {
    audio.restAt = kBackendForever;
    audio.pending = id;
    audio.state = AUDIO_CLOSING;
    if (StartWorker()) return;
    SDL_CloseAudioDevice(audio.device);  // no thread to be had: closed here, as the worker would
    audio.device = 0;
    audio.state = AUDIO_RESTING;
    audio.pending = -1;
}

// A device whose sound server went away (or restarted) plays nothing more, whatever is queued: SDL stops it for
// good, and only a device opened anew plays; with the lock held and the device open.
bool DeviceLost() { return SDL_GetAudioDeviceStatus(audio.device) == SDL_AUDIO_STOPPED; }

// Starts opening the device for the sound; with the lock held and no worker at work.
bool StartOpening(int id) {
    if (!StartWorker()) {
        audio.state = AUDIO_MISSING;
        audio.missingSince = BackendNow();
        return false;
    }
    audio.state = AUDIO_OPENING;
    audio.pending = id;
    return true;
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
    if (frames > 0) sound.samples.assign(samples, samples + frames * static_cast<std::size_t>(channels));
    if (audio.state == AUDIO_OPEN) ConvertForDevice(sound);
    return static_cast<int>(id);
}

bool BackendPlayLoadedSound(int id) {
    const std::lock_guard<std::mutex> held(audio.lock);
    LoadedSound* sound = FindSound(id);
    if (sound == nullptr) return false;
    switch (audio.state) {
    case AUDIO_OPEN:
        if (DeviceLost()) {
            StartClosing(id);  // and open anew for this sound
            return true;
        }
        return QueueOnDevice(id);
    case AUDIO_MISSING:
        if (BackendNow() - audio.missingSince < kRetryAfterMissing) return false;
        return StartOpening(id);
    case AUDIO_UNTRIED:
        if (!audio.mayOpen) {
            audio.pending = id;  // played as the device opens, once the first picture is up
            return true;
        }
        return StartOpening(id);
    case AUDIO_RESTING:
        return StartOpening(id);
    case AUDIO_OPENING:
    case AUDIO_CLOSING:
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
        CutWhatPlays();
        return true;
    case AUDIO_OPENING:
    case AUDIO_CLOSING:
        audio.pending = -1;
        return true;
    case AUDIO_UNTRIED:
        audio.pending = -1;  // a sound waiting for the first picture
        return true;
    case AUDIO_RESTING:
        return true;  // nothing plays, and stopping it is no reason to open the device
    case AUDIO_MISSING:
        return false;
    }
    return false;
}

void BackendUnloadSound(int id) {
    const std::lock_guard<std::mutex> held(audio.lock);
    if (LoadedSound* sound = FindSound(id)) *sound = LoadedSound{};
    if (audio.pending == id) audio.pending = -1;
    if (audio.queuedSound == id) audio.queuedSound = -1;  // its bytes in the queue play on, but cannot fade
}

void SdlAudioMayOpen() {
    const std::lock_guard<std::mutex> held(audio.lock);
    if (audio.mayOpen) return;
    audio.mayOpen = true;
    if (audio.state == AUDIO_UNTRIED && FindSound(audio.pending) != nullptr) StartOpening(audio.pending);
}

std::uint64_t SdlAudioRestDeadline() {
    const std::lock_guard<std::mutex> held(audio.lock);
    return audio.state == AUDIO_OPEN ? audio.restAt : kBackendForever;
}

void SdlAudioRestIfDue() {
    const std::lock_guard<std::mutex> held(audio.lock);
    if (audio.state != AUDIO_OPEN || BackendNow() < audio.restAt) return;
    // A device that fell behind still has queued sound: it rests once that has played. A lost one never plays it.
    if (const Uint32 queued = SDL_GetQueuedAudioSize(audio.device); queued > 0 && !DeviceLost()) {
        audio.restAt = BackendNow() + PlayingTime(queued) + kRestAfterMicroseconds / 10;
        return;
    }
    // Closed on the worker, so that the message loop goes on at once: a close waits for SDL's audio thread.
    StartClosing(-1);
}

void SdlAudioWatch(void (*watcher)(SdlAudioEvent)) { audioWatcher.store(watcher); }
