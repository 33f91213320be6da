// PlaySoundA: decodes a PCM WAV file from the current directory once, keeps it loaded in the backend and plays it,
// or plays a default ding.
#include <mmsystem.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backend.h"
#include "messages_internal.h"
#include "sound_internal.h"
#include "unsupported_internal.h"

namespace {

// Reads a cue only when it is a regular file within the cap; status is what fstat says of the file read. The
// folder may be shared or unpacked from anywhere: a FIFO would hold an open until someone writes to it, and a
// device would read forever. The open does not wait (O_NONBLOCK), and whatever it opened is refused unless fstat
// calls it a regular file.
bool ReadCueFile(const char* path, std::vector<std::uint8_t>& bytes, struct stat& status) {
    const int file = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0) return false;
    bool ok = fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
              static_cast<std::uint64_t>(status.st_size) <= kLargestCueFile;
    if (ok) bytes.reserve(static_cast<std::size_t>(status.st_size));
    static std::uint8_t block[1 << 16];
    while (ok) {
        const ssize_t got = ::read(file, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        // A file that grew past the cap since fstat is refused like one that was past it.
        if (bytes.size() + static_cast<std::size_t>(got) > kLargestCueFile)
            ok = false;
        else
            bytes.insert(bytes.end(), block, block + got);
    }
    close(file);
    return ok;
}

// A cue as last read: its file's identity then, and the backend's sound made of it (-1 when the file was no WAV
// file it plays, so that a bad file is not read again either).
struct CachedCue {
    std::string name;
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    int sound;
    std::uint64_t lastUsed;
};

std::vector<CachedCue> cachedCues;
std::uint64_t cueUses = 0;

// The same file as when it was read, by the size and modification time a rewrite changes and the identity a
// replacement changes. A rewrite to the same size within the clock's tick goes unseen, as it would for make.
bool IsFileAsRead(const CachedCue& cue, const struct stat& status) {
    return cue.device == status.st_dev && cue.inode == status.st_ino && cue.size == status.st_size &&
           cue.modified.tv_sec == status.st_mtim.tv_sec && cue.modified.tv_nsec == status.st_mtim.tv_nsec;
}

CachedCue* FindCue(const char* name) {
    for (CachedCue& cue : cachedCues)
        if (cue.name == name) return &cue;
    return nullptr;
}

void ForgetCue(const char* name) {
    for (auto cue = cachedCues.begin(); cue != cachedCues.end(); ++cue) {
        if (cue->name == name) {
            if (cue->sound >= 0) BackendUnloadSound(cue->sound);
            cachedCues.erase(cue);
            return;
        }
    }
}

// Keeps what was read of the named file, in place of the cue of that name or of the one played longest ago.
void CacheCue(const char* name, const struct stat& status, int sound) {
    CachedCue* cue = FindCue(name);
    if (cue == nullptr && cachedCues.size() < kCachedCues) cue = &cachedCues.emplace_back();
    if (cue == nullptr) {
        cue = &*std::min_element(cachedCues.begin(), cachedCues.end(),
                                 [](const CachedCue& a, const CachedCue& b) { return a.lastUsed < b.lastUsed; });
    }
    if (!cue->name.empty() && cue->sound >= 0) BackendUnloadSound(cue->sound);
    *cue = {name, status.st_dev, status.st_ino, status.st_size, status.st_mtim, sound, ++cueUses};
}

int LoadSound(const PcmSound& sound) {
    return BackendLoadSound(sound.samples.data(), sound.samples.size() / static_cast<std::size_t>(sound.channels),
                            sound.rate, sound.channels);
}

// The backend's sound for the named file, or -1 when it is not a regular file of PCM within the caps. The file is
// read and decoded only when it changed since it was last.
int CueSound(const char* name) {
    struct stat status;
    if (stat(name, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) > kLargestCueFile) {
        ForgetCue(name);  // its sound's memory goes with the file
        return -1;
    }
    if (CachedCue* cue = FindCue(name); cue != nullptr && IsFileAsRead(*cue, status)) {
        cue->lastUsed = ++cueUses;
        return cue->sound;
    }
    std::vector<std::uint8_t> bytes;
    struct stat opened;
    if (!ReadCueFile(name, bytes, opened)) {
        // Not kept: a file that could not be read is tried again next time.
        ForgetCue(name);
        return -1;
    }
    PcmSound decoded;
    const int sound = DecodeWav(bytes, decoded) ? LoadSound(decoded) : -1;
    CacheCue(name, opened, sound);
    return sound;
}

int DefaultSoundId() {
    static const int sound = LoadSound(DefaultSound());
    return sound;
}

PcmSound MakeDefaultSound() {
    constexpr int kRate = 22050;
    constexpr double kSeconds = 0.15;
    constexpr double kPi = 3.14159265358979323846;
    struct Tone {
        double start, hz;
    };
    // A high note and a lower one, each struck like a small bell and fading fast.
    const Tone kTones[] = {{0.0, 1174.66}, {0.06, 880.0}};
    constexpr double kLevel = 0.2, kAttack = 0.003, kDecay = 0.03, kRelease = 0.02;
    PcmSound sound;
    sound.rate = kRate;
    sound.channels = 1;
    const int frames = static_cast<int>(std::lround(kSeconds * kRate));
    sound.samples.resize(static_cast<std::size_t>(frames));
    for (int index = 0; index < frames; ++index) {
        const double time = static_cast<double>(index) / kRate;
        double value = 0;
        for (const Tone& tone : kTones) {
            const double since = time - tone.start;
            if (since < 0) continue;
            const double rise = since < kAttack ? since / kAttack : 1.0;
            value += kLevel * rise * std::exp(-since / kDecay) * std::sin(2 * kPi * tone.hz * since);
        }
        const double untilEnd = kSeconds - time;
        if (untilEnd < kRelease) value *= untilEnd / kRelease;  // no click at the cut
        sound.samples[static_cast<std::size_t>(index)] = static_cast<std::int16_t>(std::lround(value * 32767));
    }
    return sound;
}

}  // namespace

const PcmSound& DefaultSound() {
    static const PcmSound sound = MakeDefaultSound();
    return sound;
}

// Every call returns at once: SND_SYNC plays asynchronously too, since nothing may block the message loop.
BOOL PlaySoundA(LPCSTR sound, HMODULE, DWORD flags) {
    EnsurePlatformStarted();
    // Without an audio device the backend's calls return false; that is a silent device, not a failure, so the
    // game plays on.
    if (sound == nullptr) {
        BackendStopSound();
        return TRUE;
    }
    // Sounds held in memory or in resources (SND_RESOURCE has the SND_MEMORY bit) are not played here, nor looped,
    // nor held back for the sound still playing: the program asks for none of it.
    constexpr DWORD kUnsupportedFlags = SND_MEMORY | SND_LOOP | SND_NOSTOP;
    if (flags & kUnsupportedFlags) {
        Unsupported("PlaySoundA flags", flags & kUnsupportedFlags);
        return FALSE;
    }
    // [departure sound-aliases] There is no registry of sound aliases, so an alias is never found, and like a missing
    // file plays the default.
    const bool named = !(flags & SND_ALIAS) || (flags & SND_FILENAME);
    if (const int cue = named ? CueSound(sound) : -1; cue >= 0) {
        BackendPlayLoadedSound(cue);
        return TRUE;
    }
    if (flags & SND_NODEFAULT) return FALSE;
    BackendPlayLoadedSound(DefaultSoundId());
    return TRUE;
}
