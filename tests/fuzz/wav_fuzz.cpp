// Fuzzes the WAV reader of PlaySoundA: whatever a cue file holds, it neither crashes nor hands on a sound the
// backend cannot play.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sound_internal.h"

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "wav_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    PcmSound sound;
    if (!DecodeWav(bytes, sound)) return 0;
    if (sound.channels != 1 && sound.channels != 2) Fail("a sound of other than one or two channels");
    if (sound.rate <= 0 || sound.rate > 192000) Fail("a sound at a rate no device plays");
    if (sound.samples.size() % static_cast<std::size_t>(sound.channels) != 0) Fail("a sound with a part frame");
    if (sound.samples.size() > kLongestCueSamples) Fail("a sound beyond the cap");
    return 0;
}
