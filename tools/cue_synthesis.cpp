// Cue synthesis: note recipes in, 16-bit mono PCM WAV files out, the same bytes wherever it runs.
#include "cue_synthesis.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "generator_io.h"

// Named, so that the page can leave these out of its instrumentation for waiting (shell/web.cmake): they never wait.
namespace cue_synthesis {
namespace {

// Turns recipe text into finished WAV files in three stages: parsing lines into cues with their
// notes, mixing each cue's notes in doubles, and packing the samples behind a RIFF header.
// SynthesiseCues runs the stages. The line parsers share a RecipeState, whose last cue receives
// the notes and whose error text ends the parse. The mixing code does not check pitches, times or
// single levels itself and relies on CheckNote having passed each note.
constexpr int kDefaultRate = 22050;
constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 48000;
constexpr double kLongestCueSeconds = 10.0;
constexpr double kPi = 3.14159265358979323846;

enum Wave { WAVE_SINE, WAVE_TRIANGLE, WAVE_SQUARE, WAVE_SAW, WAVE_NOISE };

struct Note {
    double start = 0;     // seconds from the start of the cue
    double duration = 0;  // seconds
    double fromHz = 0;
    double toHz = 0;  // a glide when it differs from fromHz, even in pitch
    Wave wave = WAVE_SINE;
    double level = 0;    // peak, as a fraction of full scale
    double attack = 0;   // seconds of smooth rise
    double release = 0;  // seconds of smooth fall at the end
    double decay = 0;    // time constant of an exponential fade after the attack; 0 for none
};

struct Cue {
    std::string fileName;
    int rate = kDefaultRate;
    std::vector<Note> notes;
};

// Carried from line to line while parsing. rate is the default for cues still to come, and notes
// go to the last element of cues.
struct RecipeState {
    std::vector<Cue> cues;
    int rate = kDefaultRate;
    int lineNumber = 0;
    std::string error;
};

std::string Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Returns false so that a parser can record its message and give up in one return statement.
bool Fail(RecipeState& state, const std::string& message) {
    state.error = LineError(state.lineNumber, message);
    return false;
}

// A decimal number alone, as std::from_chars reads one: an optional minus, digits with at most one point, an optional
// exponent; no plus, no leading space, no hexadecimal, which strtod would take too. The page's C++ library has no
// from_chars for double, and strtod rounds to the nearest double as from_chars does, so both builds read alike.
bool ParseNumber(std::string_view word, double& value) {
    const std::size_t first = !word.empty() && word[0] == '-' ? 1 : 0;
    if (first == word.size()) return false;
    const char lead = word[first];
    // Refuses what strtod would skip or accept on its own: a plus, leading space, inf and nan. A
    // point may lead, so -.5 passes.
    if (lead != '.' && (lead < '0' || lead > '9')) return false;
    if (word.find_first_of("xX") != std::string_view::npos) return false;
    // strtod needs a terminating null, which a view into the line does not have at the end of the
    // word.
    const std::string text(word);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE must
    // be removed first.
    errno = 0;
    const double read = std::strtod(text.c_str(), &end);
    // A number too small for a double reads as 0 and is refused, as from_chars refuses it; one below the normal
    // range is kept, as from_chars keeps it.
    if (end != text.c_str() + text.size() || (errno == ERANGE && read == 0) || !std::isfinite(read)) return false;
    value = read;
    return true;
}

bool ParseWave(std::string_view word, Wave& wave) {
    struct Named {
        std::string_view name;
        Wave wave;
    };
    static const Named kWaves[] = {{"sine", WAVE_SINE},
                                   {"triangle", WAVE_TRIANGLE},
                                   {"square", WAVE_SQUARE},
                                   {"saw", WAVE_SAW},
                                   {"noise", WAVE_NOISE}};
    for (const Named& named : kWaves) {
        if (named.name == word) {
            wave = named.wave;
            return true;
        }
    }
    return false;
}

// Sets the rate for the cue lines that follow; a cue already begun keeps the rate it copied when
// it was created.
bool ParseRateLine(RecipeState& state, const std::vector<std::string_view>& words) {
    double rate = 0;
    if (words.size() != 2 || !ParseNumber(words[1], rate) || rate != std::floor(rate) || rate < kLowestRate ||
        rate > kHighestRate)
        return Fail(state, "a rate is \"rate <whole samples a second from " + std::to_string(kLowestRate) + " to " +
                               std::to_string(kHighestRate) + ">\"");
    state.rate = static_cast<int>(rate);
    return true;
}

// The length test refuses a bare .wav, and the suffix must match in case, so beep.WAV is refused.
bool IsPlainWavName(std::string_view name) {
    return name.size() > 4 && name.substr(name.size() - 4) == ".wav" &&
           name.find_first_of("/\\:") == std::string_view::npos && name[0] != '.';
}

bool ParseCueLine(RecipeState& state, const std::vector<std::string_view>& words) {
    if (words.size() != 2 || !IsPlainWavName(words[1]))
        return Fail(state, "a cue is \"cue <file name ending in .wav>\", with no folder in the name");
    for (const Cue& cue : state.cues) {
        if (cue.fileName == words[1]) return Fail(state, "cue \"" + cue.fileName + "\" is given twice");
    }
    state.cues.push_back(Cue{std::string(words[1]), state.rate, {}});
    return true;
}

// Ties a key to the Note member it fills, so that parsing and the required-field check work from
// the same table. wave is absent because its member is not a double; both functions treat it
// apart.
struct NoteField {
    std::string_view key;
    double Note::*member;
    bool required;
};

const NoteField kNoteFields[] = {
    {"at", &Note::start, true},        {"for", &Note::duration, true}, {"hz", &Note::fromHz, true},
    {"to", &Note::toHz, false},        {"level", &Note::level, true},  {"attack", &Note::attack, true},
    {"release", &Note::release, true}, {"decay", &Note::decay, false},
};

bool SetNoteField(RecipeState& state, Note& note, std::string_view key, std::string_view value) {
    if (key == "wave") {
        if (ParseWave(value, note.wave)) return true;
        return Fail(state, "wave \"" + std::string(value) + "\" is none of sine, triangle, square, saw, noise");
    }
    for (const NoteField& field : kNoteFields) {
        if (field.key != key) continue;
        if (ParseNumber(value, note.*field.member)) return true;
        return Fail(state, std::string(key) + "=" + std::string(value) + " is not a number");
    }
    return Fail(state, "unknown note field \"" + std::string(key) + "\"");
}

bool HasKey(const std::vector<std::string_view>& keys, std::string_view key) {
    for (std::string_view seen : keys) {
        if (seen == key) return true;
    }
    return false;
}

bool CheckRequiredFields(RecipeState& state, const std::vector<std::string_view>& keys) {
    if (!HasKey(keys, "wave")) return Fail(state, "the note has no wave=");
    for (const NoteField& field : kNoteFields) {
        if (field.required && !HasKey(keys, field.key))
            return Fail(state, "the note has no " + std::string(field.key) + "=");
    }
    return true;
}

// Guards what the mixing relies on. A pitch above 0 and below half the rate keeps the phase step
// under half a cycle; attack plus release within the duration keeps the two ramps from
// overlapping. At a rate of 22050 the limit is 11025 Hz, itself refused.
bool CheckNote(RecipeState& state, const Note& note, int rate) {
    const double nyquist = rate / 2.0;
    if (note.start < 0) return Fail(state, "at= must not be negative");
    if (note.duration <= 0) return Fail(state, "for= must be more than 0 seconds");
    if (note.start + note.duration > kLongestCueSeconds) return Fail(state, "the note ends after 10 seconds");
    if (note.fromHz <= 0 || note.fromHz >= nyquist || note.toHz <= 0 || note.toHz >= nyquist)
        return Fail(state, "frequencies must lie between 0 and half the rate, " + Printed("%g", nyquist) + " Hz");
    if (note.level <= 0 || note.level > 1) return Fail(state, "level= must be more than 0 and at most 1");
    if (note.attack < 0 || note.release < 0 || note.decay < 0) return Fail(state, "times must not be negative");
    if (note.attack + note.release > note.duration) return Fail(state, "attack and release are longer than the note");
    return true;
}

// Adds one note to the latest cue, and only after all checks, so a refused line leaves the cue's
// notes as they were.
bool ParseNoteLine(RecipeState& state, const std::vector<std::string_view>& words) {
    if (state.cues.empty()) return Fail(state, "a note comes before any \"cue\" line");
    Note note;
    std::vector<std::string_view> keys;
    for (std::size_t index = 1; index < words.size(); ++index) {
        // The first equals sign splits the word, so hz=4=5 gives the value 4=5, which ParseNumber
        // then refuses.
        std::size_t equals = words[index].find('=');
        if (equals == std::string_view::npos)
            return Fail(state, "note fields are key=value, got \"" + std::string(words[index]) + "\"");
        std::string_view key = words[index].substr(0, equals);
        if (HasKey(keys, key)) return Fail(state, std::string(key) + "= is given twice");
        if (!SetNoteField(state, note, key, words[index].substr(equals + 1))) return false;
        keys.push_back(key);
    }
    if (!CheckRequiredFields(state, keys)) return false;
    // Must come before CheckNote, which would refuse the default toHz of 0.
    if (!HasKey(keys, "to")) note.toHz = note.fromHz;
    if (!CheckNote(state, note, state.cues.back().rate)) return false;
    state.cues.back().notes.push_back(note);
    return true;
}

bool ParseRecipeLine(RecipeState& state, std::string_view line) {
    std::vector<std::string_view> words = SplitWords(line);
    // A hash starts a comment only at the head of the first word; after a note's fields it would
    // be refused as a field without an equals sign.
    if (words.empty() || words[0][0] == '#') return true;
    if (words[0] == "rate") return ParseRateLine(state, words);
    if (words[0] == "cue") return ParseCueLine(state, words);
    if (words[0] == "note") return ParseNoteLine(state, words);
    return Fail(state, "expected \"rate\", \"cue\" or \"note\", got \"" + std::string(words[0]) + "\"");
}

bool ParseRecipes(const std::string& text, std::vector<Cue>& cues, std::string& error) {
    RecipeState state;
    if (!ParseEachLine(text, state.lineNumber, [&](std::string_view line) { return ParseRecipeLine(state, line); })) {
        error = state.error;
        return false;
    }
    // The faults found from here on concern the recipes as a whole, so their messages carry no
    // line number.
    if (state.cues.empty()) {
        error = "no cue in the recipes";
        return false;
    }
    for (const Cue& cue : state.cues) {
        if (cue.notes.empty()) {
            error = "cue \"" + cue.fileName + "\" has no notes";
            return false;
        }
    }
    cues = state.cues;
    return true;
}

// A deterministic generator, so that the same recipe always gives the same file.
double NextNoise(std::uint32_t& seed) {
    // Relies on unsigned arithmetic wrapping modulo 2^32, which the language defines, so the
    // sequence does not vary between builds.
    seed = seed * 1664525u + 1013904223u;
    // Keeps the top 24 bits, which repeat less regularly than the low ones, and scales them to the
    // range from -1 to just below 1. Seed 1 becomes 1015568748, shifts to 3967065 and gives about
    // -0.527.
    return (seed >> 8) / double(1u << 23) - 1.0;
}

// The phase is in cycles; every wave starts at zero and rises.
double WaveAt(Wave wave, double phase) {
    double cycle = phase - std::floor(phase);
    switch (wave) {
    case WAVE_SINE:
        return std::sin(2 * kPi * cycle);
    case WAVE_TRIANGLE:
        // Three straight lines that meet at 1 and -1: 0.125 gives 0.5, 0.5 gives 0 and 0.75 gives
        // -1.
        return cycle < 0.25 ? 4 * cycle : cycle < 0.75 ? 2 - 4 * cycle : 4 * cycle - 4;
    case WAVE_SQUARE:
        return cycle < 0.5 ? 1 : -1;
    case WAVE_SAW:
        // The jump from 1 to -1 lies at half a cycle, which lets the wave start at zero.
        return cycle < 0.5 ? 2 * cycle : 2 * cycle - 2;
    case WAVE_NOISE:
        return 0;  // made by NoteSample from held random values
    }
    return 0;
}

// Half a cosine from 0 to 1, flat at both ends, so a ramp joins silence and full level without a
// kink.
double SmoothStep(double fraction) { return 0.5 - 0.5 * std::cos(kPi * fraction); }

// Multiplies the parts that apply at this time. A zero attack, release or decay is skipped, which
// also avoids dividing by it. The fade counts from the end of the attack: with a decay of 0.1 the
// gain is down to about 0.37 a tenth of a second later, and the release multiplies whatever is
// left.
double EnvelopeAt(const Note& note, double time) {
    double gain = 1;
    if (note.attack > 0 && time < note.attack) gain *= SmoothStep(time / note.attack);
    double untilEnd = note.duration - time;
    if (note.release > 0 && untilEnd < note.release) gain *= SmoothStep(std::max(untilEnd, 0.0) / note.release);
    if (note.decay > 0 && time > note.attack) gain *= std::exp(-(time - note.attack) / note.decay);
    return gain;
}

double FrequencyAt(const Note& note, double time) {
    // A steady pitch skips pow, which the page's start waits on: pow(1, y) is exactly 1, so the number is the same.
    if (note.toHz == note.fromHz) return note.fromHz;
    // Equal times give equal pitch ratios: a glide from 440 to 880 Hz is at about 622 Hz halfway,
    // not 660.
    return note.fromHz * std::pow(note.toHz / note.fromHz, time / note.duration);
}

// Noise holds a new random value each cycle of its frequency, joined by straight lines.
void MixNote(const Note& note, int rate, std::uint32_t seed, std::vector<double>& mix) {
    const std::size_t first = static_cast<std::size_t>(std::lround(note.start * rate));
    const std::size_t count = static_cast<std::size_t>(std::lround(note.duration * rate));
    double phase = 0;
    // Noise sets out from 0 towards its first random value, so it begins without a jump.
    double noiseFrom = 0;
    double noiseTo = NextNoise(seed);
    // The bound on mix is needed because start and duration are rounded separately: 100.5 and 50.5
    // samples round to 101 and 51, one more than the 151 that CueSampleCount gives for their sum.
    for (std::size_t index = 0; index < count && first + index < mix.size(); ++index) {
        double time = static_cast<double>(index) / rate;
        double value = note.wave == WAVE_NOISE ? noiseFrom + (noiseTo - noiseFrom) * phase : WaveAt(note.wave, phase);
        mix[first + index] += note.level * EnvelopeAt(note, time) * value;
        // Summed step by step, so a glide bends the wave without breaks; the current frequency
        // times the time would give a wrong pitch while it changes.
        phase += FrequencyAt(note, time) / rate;
        if (note.wave == WAVE_NOISE && phase >= 1) {
            // Noise uses the fraction as its place between the two held values. A step is under
            // half a cycle, so one new value per sample is enough.
            phase -= std::floor(phase);
            noiseFrom = noiseTo;
            noiseTo = NextNoise(seed);
        }
    }
}

std::size_t CueSampleCount(const Cue& cue) {
    double end = 0;
    for (const Note& note : cue.notes) end = std::max(end, note.start + note.duration);
    return static_cast<std::size_t>(std::lround(end * cue.rate));
}

bool RenderCue(const Cue& cue, std::vector<std::int16_t>& samples, std::string& error) {
    std::vector<double> mix(CueSampleCount(cue), 0.0);
    std::uint32_t seed = 1;
    // Each note is seeded by its place in the cue, so two noise notes differ, and a note inserted
    // before them changes their random values.
    for (const Note& note : cue.notes) MixNote(note, cue.rate, seed++, mix);
    double peak = 0;
    for (double value : mix) peak = std::max(peak, std::fabs(value));
    // Measured on the finished sum, because notes within their own limits can add up past full
    // scale: two in step at 0.6 reach 1.2.
    if (peak > 1) {
        error = "cue \"" + cue.fileName + "\" peaks at " + Printed("%.2f", peak) + " of full scale; lower its levels";
        return false;
    }
    samples.clear();
    // With the peak at most 1, the scaled values stay within -32767 to 32767 and fit the cast.
    for (double value : mix) samples.push_back(static_cast<std::int16_t>(std::lround(value * 32767)));
    return true;
}

// The array type admits four-letter literals, five characters with the closing null, which is not
// copied.
void AppendTag(std::vector<std::uint8_t>& bytes, const char (&tag)[5]) { bytes.insert(bytes.end(), tag, tag + 4); }

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int rate) {
    const unsigned kChannels = 1;
    const unsigned kBytesPerSample = 2;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
    std::vector<std::uint8_t> bytes;
    AppendTag(bytes, "RIFF");
    // The RIFF size leaves out its own tag and size field: 100 samples are 200 data bytes, giving
    // 4 + 24 + 208 = 236 in a file of 244 bytes.
    AppendU32(bytes, 4 + (8 + 16) + (8 + dataBytes));
    AppendTag(bytes, "WAVE");
    AppendTag(bytes, "fmt ");
    AppendU32(bytes, 16);
    AppendU16(bytes, 1);  // PCM
    AppendU16(bytes, kChannels);
    AppendU32(bytes, static_cast<std::uint32_t>(rate));
    // Bytes per second: 44100 for one channel at a rate of 22050.
    AppendU32(bytes, static_cast<std::uint32_t>(rate) * kChannels * kBytesPerSample);
    AppendU16(bytes, kChannels * kBytesPerSample);
    AppendU16(bytes, 8 * kBytesPerSample);
    AppendTag(bytes, "data");
    AppendU32(bytes, dataBytes);
    for (std::int16_t sample : samples) AppendU16(bytes, static_cast<std::uint16_t>(sample));
    return bytes;
}

}  // namespace
}  // namespace cue_synthesis

bool SynthesiseCues(const std::string& recipes, std::vector<SynthesisedCue>& cues, std::string& error) {
    using namespace cue_synthesis;
    std::vector<Cue> parsed;
    if (!ParseRecipes(recipes, parsed, error)) return false;
    // Collected apart from the caller's vector, since a later cue can still fail after earlier
    // ones were made.
    std::vector<SynthesisedCue> made;
    for (const Cue& cue : parsed) {
        std::vector<std::int16_t> samples;
        if (!RenderCue(cue, samples, error)) return false;
        made.push_back(SynthesisedCue{cue.fileName, EncodeWav(samples, cue.rate)});
    }
    cues = std::move(made);
    return true;
}
