// The WAV reader of PlaySoundA: a RIFF file of 8- or 16-bit PCM, one or two channels, decoded to 16-bit samples.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sound_internal.h"

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The PCM subformat of WAVE_FORMAT_EXTENSIBLE: the GUID 00000001-0000-0010-8000-00AA00389B71 as stored in the file.
constexpr std::uint8_t kPcmSubformat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::size_t kPlainFormatSize = 16;
constexpr std::size_t kExtensibleFormatSize = 40;
constexpr std::size_t kSubformatOffset = 24;
constexpr std::uint32_t kHighestRate = 192000;

struct WavFormat {
    int channels = 0;
    int rate = 0;
    int bitsPerSample = 0;
};

std::uint16_t ReadU16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

std::uint32_t ReadU32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

bool IsTag(const std::uint8_t* at, const char (&tag)[5]) { return std::memcmp(at, tag, 4) == 0; }

bool ParseFormat(const std::uint8_t* body, std::size_t size, WavFormat& format) {
    if (size < kPlainFormatSize) return false;
    std::uint16_t tag = ReadU16(body);
    if (tag == kFormatExtensible) {
        if (size < kExtensibleFormatSize || std::memcmp(body + kSubformatOffset, kPcmSubformat, 16) != 0) return false;
    } else if (tag != kFormatPcm) {
        return false;
    }
    // The block alignment and byte rate fields are left unread: writers get them wrong, and the rest fixes them.
    std::uint16_t channels = ReadU16(body + 2);
    std::uint32_t rate = ReadU32(body + 4);
    std::uint16_t bits = ReadU16(body + 14);
    // The backend plays one or two channels.
    if (channels < 1 || channels > 2 || rate == 0 || rate > kHighestRate || (bits != 8 && bits != 16)) return false;
    format.channels = channels;
    format.rate = static_cast<int>(rate);
    format.bitsPerSample = bits;
    return true;
}

}  // namespace

// Walks the chunks after "RIFF" <size> "WAVE" to the end of what was read; the RIFF size is not trusted, since
// streaming writers leave it 0. A chunk that runs past the end is cut to what is there.
bool DecodeWav(const std::vector<std::uint8_t>& bytes, PcmSound& sound) {
    const std::size_t size = bytes.size();
    if (size < 12 || !IsTag(bytes.data(), "RIFF") || !IsTag(bytes.data() + 8, "WAVE")) return false;
    const std::uint8_t* format = nullptr;
    std::size_t formatSize = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    std::size_t at = 12;
    while (size - at >= 8 && (format == nullptr || data == nullptr)) {
        const std::uint8_t* header = bytes.data() + at;
        std::size_t chunkSize = ReadU32(header + 4);
        at += 8;
        std::size_t present = std::min(chunkSize, size - at);
        if (format == nullptr && IsTag(header, "fmt ")) {
            format = bytes.data() + at;
            formatSize = present;
        } else if (data == nullptr && IsTag(header, "data")) {
            data = bytes.data() + at;
            dataSize = present;
        }
        at += present;
        if (present % 2 == 1 && at < size) ++at;  // chunks start on even offsets
    }
    WavFormat wav;
    if (format == nullptr || data == nullptr || !ParseFormat(format, formatSize, wav)) return false;
    const std::size_t bytesPerSample = static_cast<std::size_t>(wav.bitsPerSample / 8);
    const std::size_t frames = dataSize / (bytesPerSample * static_cast<std::size_t>(wav.channels));
    if (frames * static_cast<std::size_t>(wav.channels) > kLongestCueSamples) return false;
    sound.samples.resize(frames * static_cast<std::size_t>(wav.channels));
    for (std::size_t index = 0; index < sound.samples.size(); ++index) {
        const std::uint8_t* sample = data + index * bytesPerSample;
        // 8-bit PCM is unsigned, centred on 128.
        sound.samples[index] = bytesPerSample == 1 ? static_cast<std::int16_t>((sample[0] - 128) * 256)
                                                   : static_cast<std::int16_t>(ReadU16(sample));
    }
    sound.rate = wav.rate;
    sound.channels = wav.channels;
    return true;
}
