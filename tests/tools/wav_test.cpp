// The sound generator: valid PCM WAV cues of sensible length and level, true pitch and timing, bad recipes refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

// Parses WAV files from their raw bytes and measures the sound in them. ReadWav fills a Wav or
// says what is wrong, ReadCue turns that complaint into a test failure, and PeakOf and
// ZeroCrossings then measure level and pitch. The SoundCues tests look at the files in ASSET_DIR,
// while the WavTool tests write a recipe to a scratch folder, run the tool at MKWAV_PATH on it and
// judge what comes out. A failed read does not stop the test by itself, so tests that measure
// samples check first that they are there.
struct Wav {
    unsigned channels = 0;
    std::uint32_t rate = 0;
    unsigned bits = 0;
    std::vector<double> samples;  // -1 to 1
    double Seconds() const { return rate == 0 ? 0 : static_cast<double>(samples.size()) / rate; }
};

// 8-bit WAV samples are unsigned with silence at 128, so 192 gives 0.5; 16-bit ones are signed, so
// bytes 00 80 give -32768 and thus -1.0. Any width but 8 is read as 16, which holds because
// ReadWav refuses the others first.
double SampleAt(const std::vector<std::uint8_t>& bytes, std::size_t offset, unsigned bits) {
    if (bits == 8) return (bytes[offset] - 128) / 128.0;
    return static_cast<std::int16_t>(U16At(bytes, offset)) / 32768.0;
}

// Walks the chunks as a player does; returns what is wrong, or "" for a sound file.
std::string ReadWav(const std::vector<std::uint8_t>& bytes, Wav& wav) {
    if (bytes.size() < 12 || TagAt(bytes, 0) != "RIFF" || TagAt(bytes, 8) != "WAVE") return "not a RIFF WAVE file";
    // The RIFF size leaves out the tag and the size field themselves, which take 8 bytes.
    if (U32At(bytes, 4) != bytes.size() - 8) return "the RIFF size is not the file size less 8";
    bool haveFormat = false;
    std::size_t at = 12;
    while (at < bytes.size()) {
        // Checked before the tag and size are read, since the out-of-range readers would return ""
        // and 0 and hide a cut-off header.
        if (at + 8 > bytes.size()) return "a chunk header runs past the end";
        std::string tag = TagAt(bytes, at);
        std::uint32_t size = U32At(bytes, at + 4);
        std::size_t body = at + 8;
        if (body + size > bytes.size()) return "chunk \"" + tag + "\" runs past the end";
        if (tag == "fmt ") {
            // Format code 1 is PCM, and the fields read below fill the first 16 bytes of the
            // chunk.
            if (size < 16 || U16At(bytes, body) != 1) return "the format is not plain PCM";
            wav.channels = U16At(bytes, body + 2);
            wav.rate = U32At(bytes, body + 4);
            wav.bits = U16At(bytes, body + 14);
            unsigned blockAlign = U16At(bytes, body + 12);
            if (wav.bits != 8 && wav.bits != 16) return "samples are neither 8 nor 16 bits";
            // One block is one sample for every channel: mono at 16 bits gives 1 * 16 / 8 = 2
            // bytes.
            if (blockAlign != wav.channels * wav.bits / 8) return "the block alignment does not fit the samples";
            if (U32At(bytes, body + 8) != wav.rate * blockAlign) return "the byte rate does not fit the rate";
            haveFormat = true;
        } else if (tag == "data") {
            // Without a format, bits is still 0 and the remainder below would divide by zero.
            if (!haveFormat) return "the data comes before the format";
            if (wav.channels != 1) return "not mono";
            if (size % (wav.bits / 8) != 0) return "the data is not whole samples";
            for (std::size_t offset = body; offset < body + size; offset += wav.bits / 8)
                wav.samples.push_back(SampleAt(bytes, offset, wav.bits));
        }
        // Chunks start at even offsets, so an odd size is followed by one padding byte that the
        // size does not count: a body of 5 bytes takes up 6.
        at = body + size + (size & 1);
    }
    // If an odd last chunk lacks its padding byte, the position ends one past the file size and is
    // caught here.
    if (at != bytes.size()) return "the chunks do not end at the end of the file";
    if (wav.samples.empty()) return "no data";
    return "";
}

// The end of the range is exclusive and cut to the samples there are; an empty range gives 0.
double PeakOf(const std::vector<double>& samples, std::size_t from, std::size_t to) {
    double peak = 0;
    for (std::size_t index = from; index < to && index < samples.size(); ++index)
        peak = std::max(peak, std::fabs(samples[index]));
    return peak;
}

// Counts sign changes between neighbours, with 0 taken as positive. Starting at from + 1 keeps
// both samples of a pair inside the range. A plain wave crosses twice in each cycle, so the count
// is about twice frequency times seconds.
int ZeroCrossings(const std::vector<double>& samples, std::size_t from, std::size_t to) {
    int crossings = 0;
    for (std::size_t index = from + 1; index < to && index < samples.size(); ++index)
        crossings += (samples[index - 1] < 0) != (samples[index] < 0);
    return crossings;
}

// A missing file reads as no bytes, so it is reported as not being a RIFF WAVE file. The Wav is
// returned even after a failure and may then be empty or partly filled.
Wav ReadCue(const std::string& path) {
    Wav wav;
    std::string problem = ReadWav(ReadBytes(path), wav);
    EXPECT_EQ(problem, "") << path;
    return wav;
}

// Renders a recipe in a scratch folder and reads back the one cue it names.
Wav RenderFixture(const std::string& folder, const std::string& recipe, const std::string& cue) {
    WriteTextFile(folder + "/cues.txt", recipe);
    // The tool takes the recipe first and the output folder second; here both lie in the same
    // folder.
    ToolRun run = RunTool(MKWAV_PATH, {folder + "/cues.txt", folder});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return ReadCue(folder + "/" + cue);
}

TEST(SoundCues, EveryCueIsAValidPcmFileOfSensibleLengthAndLevel) {
    struct CueLimits {
        const char* file;
        double shortestSeconds;
        double longestSeconds;
    };
    const CueLimits cues[] = {
        {"aha.wav", 0.2, 1.0}, {"dn.wav", 0.02, 0.3}, {"down.wav", 0.15, 1.0}, {"end.wav", 0.8, 1.6}};
    for (const CueLimits& cue : cues) {
        Wav wav = ReadCue(std::string(ASSET_DIR "/") + cue.file);
        // ReadCue has already reported the failure, and front() and back() must not be called on
        // an empty vector.
        if (wav.samples.empty()) continue;
        EXPECT_GE(wav.Seconds(), cue.shortestSeconds) << cue.file;
        EXPECT_LE(wav.Seconds(), cue.longestSeconds) << cue.file;
        double peak = PeakOf(wav.samples, 0, wav.samples.size());
        EXPECT_GT(peak, 0.1) << cue.file << " is too quiet to hear";
        EXPECT_LT(peak, 0.8) << cue.file << " is louder than a moderate level";
        // An abrupt first or last sample is heard as a click.
        EXPECT_LT(std::fabs(wav.samples.front()), 0.02) << cue.file << " starts with a click";
        EXPECT_LT(std::fabs(wav.samples.back()), 0.02) << cue.file << " ends with a click";
    }
}

TEST(SoundCues, TheFourCuesSoundDifferent) {
    const char* files[] = {"aha.wav", "dn.wav", "down.wav", "end.wav"};
    std::vector<Wav> cues;
    for (const char* file : files) cues.push_back(ReadCue(std::string(ASSET_DIR "/") + file));
    // Starting second after first compares each pair once, six pairs for four cues.
    for (std::size_t first = 0; first < cues.size(); ++first) {
        for (std::size_t second = first + 1; second < cues.size(); ++second)
            EXPECT_NE(cues[first].samples, cues[second].samples) << files[first] << " and " << files[second];
    }
}

using WavTool = ScratchFolderTest;

TEST_F(WavTool, ANoteSoundsAtItsTimePitchAndLevel) {
    Wav wav = RenderFixture(folder,
                            "rate 8000\ncue tone.wav\n"
                            "note at=0.1 for=0.5 hz=100 wave=sine level=0.5 attack=0.05 release=0.05\n",
                            "tone.wav");
    ASSERT_EQ(wav.rate, 8000u);
    ASSERT_EQ(wav.samples.size(), 4800u) << "0.1 s of silence and 0.5 s of note at 8000 a second";
    // The note starts at 0.1 s, which is sample 800, so the samples before it must be exactly
    // zero.
    EXPECT_EQ(PeakOf(wav.samples, 0, 800), 0.0) << "the note began before its time";
    EXPECT_NEAR(PeakOf(wav.samples, 800, 4800), 0.5, 0.01);
    // 100 cycles a second for 0.5 s cross zero about 100 times.
    EXPECT_NEAR(ZeroCrossings(wav.samples, 800, 4800), 100, 2);
}

TEST_F(WavTool, AGlideRisesFromItsFirstToItsLastFrequency) {
    Wav wav = RenderFixture(folder,
                            "rate 8000\ncue glide.wav\n"
                            "note at=0 for=1 hz=100 to=400 wave=triangle level=0.5 attack=0.01 release=0.01\n",
                            "glide.wav");
    // At 8000 samples a second, each window of 800 below is a tenth of a second.
    ASSERT_EQ(wav.samples.size(), 8000u);
    // An even glide in pitch averages about 107 Hz over its first tenth of a second and 373 Hz over its last.
    EXPECT_NEAR(ZeroCrossings(wav.samples, 0, 800), 2 * 0.1 * 107, 4);
    // Two crossings a cycle give 2 * 0.1 * 373 = 74.6, so counts from 69 to 80 pass; the first
    // window expects 21.4 and passes from 18 to 25.
    EXPECT_NEAR(ZeroCrossings(wav.samples, 7200, 8000), 2 * 0.1 * 373, 6);
}

TEST_F(WavTool, ABadRecipeIsRefusedWithAClearMessageAndNoFile) {
    struct BadRecipe {
        const char* what;
        const char* notes;
        const char* message;
    };
    const BadRecipe cases[] = {
        {"unknown wave", "note at=0 for=0.1 hz=440 wave=buzz level=0.5 attack=0 release=0",
         "line 4: wave \"buzz\" is none of"},
        {"missing field", "note at=0 for=0.1 hz=440 wave=sine attack=0 release=0", "line 4: the note has no level="},
        {"unknown field", "note at=0 for=0.1 hz=440 wave=sine level=0.5 attack=0 release=0 pan=1",
         "unknown note field \"pan\""},
        {"not a number", "note at=0 for=short hz=440 wave=sine level=0.5 attack=0 release=0",
         "for=short is not a number"},
        {"envelope longer than the note", "note at=0 for=0.1 hz=440 wave=sine level=0.5 attack=0.06 release=0.06",
         "attack and release are longer than the note"},
        {"pitch above half the rate", "note at=0 for=0.1 hz=12000 wave=sine level=0.5 attack=0 release=0",
         "frequencies must lie between 0 and half the rate"},
        {"notes that clip together",
         "note at=0 for=0.1 hz=440 wave=sine level=0.7 attack=0 release=0\n"
         "note at=0 for=0.1 hz=440 wave=sine level=0.7 attack=0 release=0",
         "cue \"second.wav\" peaks at 1.4"},
        {"cue name with a folder", "cue ../elsewhere.wav", "line 4: a cue is \"cue <file name ending in .wav>\""},
        {"cue given twice", "cue first.wav", "cue \"first.wav\" is given twice"},
    };
    for (const BadRecipe& bad : cases) {
        // The folder name depends only on the test and the process, so this wipes and reuses the
        // same path, and TearDown still has just one folder to remove.
        folder = MakeScratchFolder();  // empty again for each case
        // A good cue comes first: a refused recipe must not leave even that one behind.
        WriteTextFile(folder + "/cues.txt",
                      std::string("cue first.wav\nnote at=0 for=0.1 hz=440 wave=sine level=0.5 attack=0.01 "
                                  "release=0.01\ncue second.wav\n") +
                          bad.notes + "\n");
        ToolRun run = RunTool(MKWAV_PATH, {folder + "/cues.txt", folder});
        EXPECT_NE(run.exitCode, 0) << bad.what;
        // A failing exit code alone could come from some other error, so the message has to name
        // the fault of this case.
        EXPECT_NE(run.output.find(bad.message), std::string::npos)
            << bad.what << ": expected a message with \"" << bad.message << "\", got \"" << run.output << "\"";
        EXPECT_FALSE(FileExists(folder + "/first.wav")) << bad.what << ": a file was written anyway";
    }
}

}  // namespace
