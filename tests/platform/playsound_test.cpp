// PlaySoundA on the headless backend: which samples, rate and channels reach the backend for each kind of WAV file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mmsystem.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "headless.h"
#include "sound_internal.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A name that is a file, played without waiting for its end. Tests that must not hear the default
// sound add SND_NODEFAULT to these.
constexpr DWORD kGameFlags = SND_ASYNC | SND_FILENAME;

void Append(Bytes& bytes, const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

// Low byte first, as RIFF stores numbers: 22050 is 0x5622 and gives 0x22, 0x56. Bits above the
// sixteenth are dropped.
Bytes U16(unsigned value) { return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)}; }

Bytes U32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// The parameter takes an array of exactly five chars, so a tag that is not four letters and a
// terminator fails to compile. The terminator is left out of the bytes.
Bytes Tag(const char (&tag)[5]) { return Bytes(tag, tag + 4); }

// A chunk as a writer lays it out: id, declared size (the body's own unless given), body, a pad byte after an odd body.
Bytes Chunk(const char (&id)[5], const Bytes& body, std::uint32_t declaredSize = UINT32_MAX) {
    Bytes bytes = Tag(id);
    // UINT32_MAX stands for "not given", so it is the one size that cannot be declared on purpose.
    Append(bytes, U32(declaredSize == UINT32_MAX ? static_cast<std::uint32_t>(body.size()) : declaredSize));
    Append(bytes, body);
    // The pad byte is not counted in the declared size: a body of 3 bytes declares 3 but takes 8 +
    // 3 + 1 = 12 bytes. A reader that trusts the size alone would look for the next chunk one byte
    // too early.
    if (body.size() % 2 == 1) bytes.push_back(0);
    return bytes;
}

// The 16 bytes common to the format chunks here. The two derived fields are bytes a second and
// bytes a frame: 44100 Hz, 2 channels and 16 bits give 176400 and 4. With 0 channels both come out
// as 0, so the refused cases can use this too.
Bytes FormatBody(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits) {
    Bytes body = U16(tag);
    Append(body, U16(channels));
    Append(body, U32(rate));
    Append(body, U32(rate * channels * bits / 8));
    Append(body, U16(channels * bits / 8));
    Append(body, U16(bits));
    return body;
}

Bytes Fmt(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits) {
    return Chunk("fmt ", FormatBody(tag, channels, rate, bits));
}

// WAVE_FORMAT_EXTENSIBLE; the subformat GUID is xxxxxxxx-0000-0010-8000-00AA00389B71 with the given first word.
Bytes ExtensibleFmt(unsigned channels, std::uint32_t rate, unsigned bits, unsigned subformat) {
    // The tag 0xFFFE says that the real format stands in the subformat further on. The whole body
    // is 16 + 24 = 40 bytes.
    Bytes body = FormatBody(0xFFFE, channels, rate, bits);
    // 22 = 2 for the valid bits + 4 for the speakers + 16 for the GUID.
    Append(body, U16(22));                       // the size of what follows
    Append(body, U16(bits));                     // valid bits
    Append(body, U32(channels == 2 ? 3u : 4u));  // speakers: front left and right, or front centre
    Append(body, U32(subformat));
    // The other 12 bytes of the GUID: its two 16-bit fields are stored low byte first, the last
    // eight bytes in written order.
    Append(body, {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    return Chunk("fmt ", body);
}

// Chunks are laid down in the order given, so a test can leave one out or put the data before the
// format. The RIFF size counts the form and the chunks but not the 8 bytes before them: a format
// chunk of 24 bytes and a data chunk of 16 give 4 + 24 + 16 = 44 in a file of 52.
Bytes Riff(const std::vector<Bytes>& chunks, const char (&form)[5] = "WAVE") {
    Bytes inside = Tag(form);
    for (const Bytes& chunk : chunks) Append(inside, chunk);
    Bytes bytes = Tag("RIFF");
    Append(bytes, U32(static_cast<std::uint32_t>(inside.size())));
    Append(bytes, inside);
    return bytes;
}

// The count must not exceed the size of the bytes, as nothing checks it.
Bytes FirstBytes(const Bytes& bytes, std::size_t count) { return Bytes(bytes.begin(), bytes.begin() + count); }

// Works on a copy, so the caller's file stays as it was. The size field is bytes 4 to 7, right
// after "RIFF"; the file must be at least that long.
Bytes WithRiffSize(Bytes bytes, std::uint32_t size) {
    Bytes field = U32(size);
    std::copy(field.begin(), field.end(), bytes.begin() + 4);
    return bytes;
}

// An existing file is emptied and written again in place, so it remains the same file to the
// system; the cue reloading test builds on that. The stream closes on return, so the bytes are
// there before PlaySoundA opens the file.
void WriteFile(const std::string& name, const Bytes& bytes) {
    std::ofstream file(name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Each test runs in a scratch folder of its own as the current directory, where PlaySoundA looks for plain names.
class SoundTest : public testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        // mkdtemp writes the folder's final name over the X's, so it needs a string it may change,
        // and the path is taken from that string afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "gravola-sound-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
        std::filesystem::current_path(scratch_);
        HeadlessReset();
        HeadlessSetAudioDevice(true);
    }
    void TearDown() override {
        // One test switches the device off; switching it on here keeps that from reaching later
        // tests.
        HeadlessSetAudioDevice(true);
        // Leave the folder before deleting it. Otherwise the process would stand in a folder that
        // is gone, and the next SetUp could not ask for its current path.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(scratch_);
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path scratch_;
};

// One file and what the backend must receive for it: 16-bit samples, with the channels
// interleaved.
struct PlayedCase {
    const char* what;
    Bytes file;
    std::vector<std::int16_t> samples;
    int rate;
    int channels;
};

// The cases share one file name, and each file differs in size from the one before it (52, 48, 52,
// 46, 72 bytes and so on). A cue kept from the previous case therefore cannot answer for the next.
TEST_F(SoundTest, PlaysEachPcmLayoutWithItsOwnSamplesRateAndChannels) {
    // Low byte first: 0x0001, 0x7FFF, 0x8000 and 0xFFFF, which are 1, the two extremes and -1.
    const Bytes kMono16 = {0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80, 0xFF, 0xFF};
    // An 8-bit sample becomes (byte - 128) * 256: 0x00 gives -32768, 0x80 gives 0, 0xFF gives
    // 32512 and 0x7F gives -256. In the data chunk that declares 1000 bytes only 6 are there; a
    // stereo frame takes 4, so one frame, {1, 2}, plays and the 2 bytes left over are dropped.
    const PlayedCase kCases[] = {
        {"16-bit mono at 22050 Hz",
         Riff({Fmt(1, 1, 22050, 16), Chunk("data", kMono16)}),
         {1, 32767, -32768, -1},
         22050,
         1},
        {"8-bit mono at 11025 Hz, unsigned around 128",
         Riff({Fmt(1, 1, 11025, 8), Chunk("data", {0x00, 0x80, 0xFF, 0x7F})}),
         {-32768, 0, 32512, -256},
         11025,
         1},
        {"16-bit stereo at 44100 Hz, interleaved",
         Riff({Fmt(1, 2, 44100, 16), Chunk("data", {0x10, 0x00, 0x20, 0x00, 0xF0, 0xFF, 0xE0, 0xFF})}),
         {16, 32, -16, -32},
         44100,
         2},
        {"8-bit stereo at 8000 Hz", Riff({Fmt(1, 2, 8000, 8), Chunk("data", {0x81, 0x7F})}), {256, -256}, 8000, 2},
        {"extensible format with the PCM subformat, 16-bit stereo at 48000 Hz",
         Riff({ExtensibleFmt(2, 48000, 16, 1), Chunk("data", {0x00, 0x40, 0x00, 0xC0})}),
         {16384, -16384},
         48000,
         2},
        {"a format chunk of 18 bytes with an empty extension",
         Riff({Chunk("fmt ",
                     [] {
                         Bytes body = FormatBody(1, 1, 22050, 16);
                         // An extension size of 0 brings the body from 16 to 18 bytes.
                         Append(body, U16(0));
                         return body;
                     }()),
               Chunk("data", {0x02, 0x00})}),
         {2},
         22050,
         1},
        {"unknown chunks of odd length skipped with their pad bytes",
         Riff({Chunk("LIST", {'a', 'b', 'c'}), Fmt(1, 1, 22050, 16), Chunk("fact", {4, 0, 0, 0, 9}),
               Chunk("data", {0x03, 0x00})}),
         {3},
         22050,
         1},
        {"a data chunk longer than the file, cut to the whole frames there",
         Riff({Fmt(1, 2, 22050, 16), Chunk("data", {0x01, 0x00, 0x02, 0x00, 0x03, 0x00}, 1000)}),
         {1, 2},
         22050,
         2},
        {"a RIFF size of 0, as streaming writers leave it",
         WithRiffSize(Riff({Fmt(1, 1, 22050, 16), Chunk("data", kMono16)}), 0),
         {1, 32767, -32768, -1},
         22050,
         1},
    };
    for (const PlayedCase& test : kCases) {
        SCOPED_TRACE(test.what);
        // Empties the list of recorded sounds, so that the first entry below belongs to this case.
        HeadlessReset();
        WriteFile("cue.wav", test.file);
        EXPECT_EQ(PlaySoundA("cue.wav", nullptr, kGameFlags), TRUE);
        const auto& sounds = HeadlessSounds();
        // Stops the test here if nothing was recorded, as the lines below index the list.
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].samples, test.samples);
        EXPECT_EQ(sounds[0].rate, test.rate);
        EXPECT_EQ(sounds[0].channels, test.channels);
    }
}

// What stands at the cue's name. The FIFO has no writer, so an open that waits for one never returns.
enum FileSetup { WRITE_FILE, NO_FILE, A_DIRECTORY, A_FIFO, A_LINK_TO_A_FIFO, A_LINK_TO_A_DEVICE, A_LINK_TO_NOTHING };

// The file bytes count only with WRITE_FILE; the other setups leave them empty.
struct RefusedCase {
    const char* what;
    FileSetup setup;
    Bytes file;
};

TEST_F(SoundTest, FilesItCannotPlayGiveTheDefaultSoundOrWithNoDefaultNothing) {
    // One sample of value 1. If a refused file were played after all, this would reach the backend
    // in place of the default sound.
    const Bytes kData = Chunk("data", {0x01, 0x00});
    const RefusedCase kCases[] = {
        {"no such file", NO_FILE, {}},
        {"a folder of that name", A_DIRECTORY, {}},
        {"a FIFO", A_FIFO, {}},
        {"a link to a FIFO", A_LINK_TO_A_FIFO, {}},
        {"a link to a device that reads forever", A_LINK_TO_A_DEVICE, {}},
        {"a link to nothing", A_LINK_TO_NOTHING, {}},
        {"an empty file", WRITE_FILE, {}},
        {"text, not RIFF", WRITE_FILE, {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd', '\n'}},
        {"RIFF of another form", WRITE_FILE, Riff({Fmt(1, 1, 22050, 16), kData}, "AVI ")},
        {"no format chunk", WRITE_FILE, Riff({kData})},
        {"no data chunk", WRITE_FILE, Riff({Fmt(1, 1, 22050, 16)})},
        {"no data chunk but one that runs past the end", WRITE_FILE,
         Riff({Fmt(1, 1, 22050, 16), Chunk("LIST", {1, 2}, 5000)})},
        {"a format chunk of 14 bytes, last in the file", WRITE_FILE,
         Riff({kData, Chunk("fmt ", FirstBytes(FormatBody(1, 1, 22050, 16), 14))})},
        {"ADPCM", WRITE_FILE, Riff({Fmt(2, 1, 22050, 16), kData})},
        {"IEEE float", WRITE_FILE, Riff({Fmt(3, 1, 22050, 16), kData})},
        {"extensible with the float subformat", WRITE_FILE, Riff({ExtensibleFmt(1, 22050, 16, 3), kData})},
        {"extensible without room for its subformat", WRITE_FILE, Riff({Fmt(0xFFFE, 1, 22050, 16), kData})},
        {"0 channels", WRITE_FILE, Riff({Fmt(1, 0, 22050, 16), kData})},
        {"3 channels", WRITE_FILE, Riff({Fmt(1, 3, 22050, 16), Chunk("data", {1, 0, 2, 0, 3, 0})})},
        {"24 bits a sample", WRITE_FILE, Riff({Fmt(1, 1, 22050, 24), Chunk("data", {1, 0, 0})})},
        {"a rate of 0", WRITE_FILE, Riff({Fmt(1, 1, 0, 16), kData})},
    };
    const PcmSound& ding = DefaultSound();
    // The target of A_LINK_TO_A_FIFO, made once before the loop because mkfifo fails on a name
    // that exists.
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    for (const RefusedCase& test : kCases) {
        SCOPED_TRACE(test.what);
        // Clears whatever the last case left, be it a file, a folder, a FIFO or a link, and does
        // nothing if the name is free. A link is removed without its target, so "fifo" survives
        // for later cases.
        std::filesystem::remove_all("cue.wav");
        // clang-format off
        switch (test.setup) {
        case WRITE_FILE: WriteFile("cue.wav", test.file); break;
        case NO_FILE: break;
        case A_DIRECTORY: std::filesystem::create_directory("cue.wav"); break;
        case A_FIFO: ASSERT_EQ(mkfifo("cue.wav", 0600), 0); break;
        // The target is relative to the folder that holds the link, here the scratch folder.
        case A_LINK_TO_A_FIFO: std::filesystem::create_symlink("fifo", "cue.wav"); break;
        case A_LINK_TO_A_DEVICE: std::filesystem::create_symlink("/dev/zero", "cue.wav"); break;
        case A_LINK_TO_NOTHING: std::filesystem::create_symlink("nowhere.wav", "cue.wav"); break;
        }
        // clang-format on

        HeadlessReset();
        EXPECT_EQ(PlaySoundA("cue.wav", nullptr, kGameFlags), TRUE);
        const auto& sounds = HeadlessSounds();
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].samples, ding.samples);
        EXPECT_EQ(sounds[0].rate, ding.rate);
        EXPECT_EQ(sounds[0].channels, ding.channels);

        // The same file once more, now with the default sound forbidden: the call must report
        // failure and leave no entry at all, not even an empty one.
        HeadlessReset();
        EXPECT_EQ(PlaySoundA("cue.wav", nullptr, kGameFlags | SND_NODEFAULT), FALSE);
        EXPECT_TRUE(HeadlessSounds().empty());
    }
}

TEST_F(SoundTest, TheDefaultSoundIsAShortSoftMonoDingWithoutClicks) {
    const PcmSound& ding = DefaultSound();
    EXPECT_EQ(ding.rate, 22050);
    EXPECT_EQ(ding.channels, 1);
    // 0.15 * 22050 = 3307.5, rounded up to a whole sample.
    EXPECT_EQ(ding.samples.size(), 3308u);  // 0.15 s
    int peak = 0;
    // Widened to int before abs, so that -32768 has a magnitude that fits.
    for (std::int16_t sample : ding.samples) peak = std::max(peak, std::abs(int{sample}));
    EXPECT_GT(peak, 3000) << "loud enough to hear";
    EXPECT_LT(peak, 16384) << "softer than half of full scale";
    // A jump from silence to a loud first sample, or from a loud last one back to silence, would
    // be heard as a click.
    EXPECT_LT(std::abs(int{ding.samples.front()}), 100) << "starts from silence";
    EXPECT_LT(std::abs(int{ding.samples.back()}), 100) << "ends in silence";
}

TEST_F(SoundTest, EachCallStartsItsSoundAfterTheOneBefore) {
    WriteFile("first.wav", Riff({Fmt(1, 1, 22050, 16), Chunk("data", {0x01, 0x00})}));
    WriteFile("second.wav", Riff({Fmt(1, 2, 11025, 8), Chunk("data", {0x80, 0x81})}));
    EXPECT_EQ(PlaySoundA("first.wav", nullptr, kGameFlags), TRUE);
    EXPECT_EQ(PlaySoundA("second.wav", nullptr, kGameFlags), TRUE);
    const auto& sounds = HeadlessSounds();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].samples, (std::vector<std::int16_t>{1}));
    // The stereo bytes 0x80 and 0x81 decode to 0 and 256.
    EXPECT_EQ(sounds[1].samples, (std::vector<std::int16_t>{0, 256}));
    EXPECT_EQ(sounds[1].rate, 11025);
    EXPECT_EQ(sounds[1].channels, 2);
    // Equal times pass, since two calls in a row may fall in the same instant.
    EXPECT_GE(sounds[1].at, sounds[0].at);
}

TEST_F(SoundTest, ANullNameStopsWhatPlays) {
    WriteFile("cue.wav", Riff({Fmt(1, 1, 22050, 16), Chunk("data", {0x01, 0x00})}));
    ASSERT_EQ(PlaySoundA("cue.wav", nullptr, kGameFlags), TRUE);
    // The stop is recorded as an entry of its own without samples, hence two entries below.
    EXPECT_EQ(PlaySoundA(nullptr, nullptr, SND_FILENAME), TRUE);
    const auto& sounds = HeadlessSounds();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_TRUE(sounds[1].samples.empty()) << "nothing plays in place of the cue";
}

// The return value depends on the file and the flags, not on the device: only a missing file with
// SND_NODEFAULT fails.
TEST_F(SoundTest, WithoutAnAudioDeviceTheGamePlaysSilently) {
    HeadlessSetAudioDevice(false);
    WriteFile("cue.wav", Riff({Fmt(1, 1, 22050, 16), Chunk("data", {0x01, 0x00})}));
    EXPECT_EQ(PlaySoundA("cue.wav", nullptr, kGameFlags), TRUE) << "a file that exists";
    EXPECT_EQ(PlaySoundA("missing.wav", nullptr, kGameFlags), TRUE) << "the default sound, silently";
    EXPECT_EQ(PlaySoundA("missing.wav", nullptr, kGameFlags | SND_NODEFAULT), FALSE);
}

// These two are 46 bytes each (12 + 24 + 10) and differ in the sample alone; the longer one has a
// second sample and 48 bytes.
const Bytes kFirstCue = Riff({Fmt(1, 1, 22050, 16), Chunk("data", {0x01, 0x00})});
const Bytes kSecondCue = Riff({Fmt(1, 1, 22050, 16), Chunk("data", {0x02, 0x00})});  // the same size
const Bytes kLongerCue = Riff({Fmt(1, 1, 22050, 16), Chunk("data", {0x03, 0x00, 0x03, 0x00})});

void SetModified(const char* name, const timespec& modified) {
    // The first entry is the access time, which UTIME_OMIT leaves alone; the second sets the
    // modification time to the nanosecond.
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    ASSERT_EQ(utimensat(AT_FDCWD, name, times, 0), 0);
}

struct ChangeCase {
    const char* what;
    void (*change)(const timespec& modified);  // done to cue.wav, first written as kFirstCue
    std::vector<std::int16_t> played;
};

// Each case changes one thing that could betray a new file and holds the others still, so a
// failure tells which sign was missed. The first case changes none of them and expects the old
// sample, 1, although the file now holds 2: this proves that the second call did not read it.
TEST_F(SoundTest, ACueIsReadAgainOnlyWhenItsFileChanged) {
    const ChangeCase kCases[] = {
        {"rewritten in place to the same size and time: not read again",
         [](const timespec& modified) {
             WriteFile("cue.wav", kSecondCue);
             // Writing has moved the modification time; this puts it back.
             SetModified("cue.wav", modified);
         },
         {1}},
        {"rewritten to another size",
         [](const timespec& modified) {
             WriteFile("cue.wav", kLongerCue);
             // With the old time restored, the size is what differs: 48 bytes against 46.
             SetModified("cue.wav", modified);
         },
         {3, 3}},
        {"rewritten to the same size, a second later",
         [](const timespec& modified) {
             WriteFile("cue.wav", kSecondCue);
             SetModified("cue.wav", {modified.tv_sec + 1, modified.tv_nsec});
         },
         {2}},
        {"replaced by another file of the same size and time",
         [](const timespec& modified) {
             // Built under another name and renamed over the cue, so a different file takes its
             // place while size and modification time both agree with the old one.
             WriteFile("other.wav", kSecondCue);
             SetModified("other.wav", modified);
             std::filesystem::rename("other.wav", "cue.wav");
         },
         {2}},
    };
    for (const ChangeCase& test : kCases) {
        SCOPED_TRACE(test.what);
        std::filesystem::remove("cue.wav");
        WriteFile("cue.wav", kFirstCue);
        struct stat status;
        // Taken before the first play, so the time handed to the change is the one the file had
        // when it was loaded.
        ASSERT_EQ(stat("cue.wav", &status), 0);
        HeadlessReset();
        ASSERT_EQ(PlaySoundA("cue.wav", nullptr, kGameFlags), TRUE);
        test.change(status.st_mtim);
        // No reset between the two plays: both entries are needed to compare the sound before and
        // after the change.
        ASSERT_EQ(PlaySoundA("cue.wav", nullptr, kGameFlags), TRUE);
        const auto& sounds = HeadlessSounds();
        ASSERT_EQ(sounds.size(), 2u);
        EXPECT_EQ(sounds[0].samples, (std::vector<std::int16_t>{1}));
        EXPECT_EQ(sounds[1].samples, test.played);
    }
}

// Writes the start of a WAV file and makes the file size bytes long, the rest zeros that take no disk space.
void WriteSparseFile(const char* name, const Bytes& start, std::size_t size) {
    // The size should be no smaller than the start, because truncate would then cut the start off.
    WriteFile(name, start);
    ASSERT_EQ(truncate(name, static_cast<off_t>(size)), 0);
}

// 8-bit mono whose data chunk holds the given number of samples, each 0 (-32768 once decoded).
void WriteEightBitCue(std::size_t samples) {
    // The data chunk is added after Riff has filled in its size, which thus stays 28 and covers
    // the form and format chunk only. The cue at the cap must play all the same. The file is 44
    // bytes plus one for each sample.
    Bytes start = Riff({Fmt(1, 1, 8000, 8)});
    Append(start, Tag("data"));
    Append(start, U32(static_cast<std::uint32_t>(samples)));
    WriteSparseFile("cue.wav", start, start.size() + samples);
}

// One sample of data, then a chunk of padding that brings the file to the given size.
void WritePaddedCue(std::size_t size) {
    Bytes start = Riff({Fmt(1, 1, 22050, 16), Chunk("data", {0x05, 0x00})});
    Append(start, Tag("JUNK"));
    // At this point the start is 50 bytes, tag included, and the 4 bytes of this field are still
    // to come. For a file of 1000 bytes the padding declares 946, and 54 + 946 = 1000.
    Append(start, U32(static_cast<std::uint32_t>(size - start.size() - 4)));
    WriteSparseFile("cue.wav", start, size);
}

TEST_F(SoundTest, ACueWithinTheCapsPlaysAndOnePastThemPlaysTheDefault) {
    struct CapCase {
        const char* what;
        void (*write)();
        std::size_t samples;  // 0: the default sound
    };
    const CapCase kCases[] = {
        {"a file of the largest size", [] { WritePaddedCue(kLargestCueFile); }, 1},
        {"a file a byte larger", [] { WritePaddedCue(kLargestCueFile + 1); }, 0},
        {"the most samples", [] { WriteEightBitCue(kLongestCueSamples); }, kLongestCueSamples},
        {"a sample more", [] { WriteEightBitCue(kLongestCueSamples + 1); }, 0},
    };
    for (const CapCase& test : kCases) {
        SCOPED_TRACE(test.what);
        test.write();
        HeadlessReset();
        EXPECT_EQ(PlaySoundA("cue.wav", nullptr, kGameFlags), TRUE);
        const auto& sounds = HeadlessSounds();
        ASSERT_EQ(sounds.size(), 1u);
        if (test.samples == 0) {
            EXPECT_EQ(sounds[0].samples, DefaultSound().samples);
        } else {
            EXPECT_EQ(sounds[0].samples.size(), test.samples);
            // The length alone would not tell the cue from the default sound if the two were ever
            // equally long.
            EXPECT_NE(sounds[0].samples, DefaultSound().samples);
        }
    }
}

TEST_F(SoundTest, OnlyAHandfulOfCuesStayLoaded) {
    ASSERT_EQ(PlaySoundA("missing.wav", nullptr, kGameFlags), TRUE);  // the default sound, loaded for good
    // Counted with the default sound already loaded, so that whatever is added from here on is a
    // cue.
    const std::size_t before = HeadlessLoadedSounds();
    // Three times as many cues as may stay, each with its own number as its one sample. The bound
    // is checked after each call, so it must hold on the way and not just at the end.
    for (std::size_t cue = 0; cue < 3 * kCachedCues; ++cue) {
        const std::string name = "cue" + std::to_string(cue) + ".wav";
        WriteFile(name, Riff({Fmt(1, 1, 22050, 16), Chunk("data", U16(static_cast<unsigned>(cue)))}));
        ASSERT_EQ(PlaySoundA(name.c_str(), nullptr, kGameFlags), TRUE);
        ASSERT_LE(HeadlessLoadedSounds(), before + kCachedCues) << "after " << name;
    }
    HeadlessReset();
    ASSERT_EQ(PlaySoundA("cue0.wav", nullptr, kGameFlags), TRUE);
    ASSERT_EQ(HeadlessSounds().size(), 1u);
    EXPECT_EQ(HeadlessSounds()[0].samples, (std::vector<std::int16_t>{0})) << "a cue let go, read again";

    const std::size_t loaded = HeadlessLoadedSounds();
    // The size goes from 46 to 48 bytes, so the cue is loaded anew; an equal count shows that the
    // old sound went as the new one came.
    WriteFile("cue0.wav", kLongerCue);
    ASSERT_EQ(PlaySoundA("cue0.wav", nullptr, kGameFlags), TRUE);
    EXPECT_EQ(HeadlessLoadedSounds(), loaded) << "a changed cue's old sound is freed";
    std::filesystem::remove("cue0.wav");
    // The call succeeds with the default sound, which was loaded from the start and adds nothing
    // to the count, so the count drops by the removed cue.
    ASSERT_EQ(PlaySoundA("cue0.wav", nullptr, kGameFlags), TRUE);
    EXPECT_EQ(HeadlessLoadedSounds(), loaded - 1) << "a removed cue's sound is freed";
}

}  // namespace
