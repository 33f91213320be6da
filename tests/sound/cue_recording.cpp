// Hears a recording of a sound device's output: finds each sound, matches it with its cue and measures it.
#include "cue_recording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr int kAudible = 64;              // of 32768: below it a sample counts as silence
constexpr double kPartingSeconds = 0.02;  // silence this long parts two sounds; our cues' longest inner gap is 5 ms
constexpr double kAlignSeconds = 0.002;   // how far a sound's start may be off its cue's, for a device's resampler
constexpr double kRecordingStartSeconds = 0.05;  // a sound starting within it may have begun before the recording

bool Audible(std::int16_t sample) { return std::abs(static_cast<int>(sample)) > kAudible; }

// First and last audible sample of a stretch, or -1 and -1.
std::pair<long, long> AudibleSpan(const std::vector<std::int16_t>& samples, long begin, long end) {
    long first = begin;
    while (first < end && !Audible(samples[static_cast<std::size_t>(first)])) ++first;
    if (first == end) return {-1, -1};
    long last = end - 1;
    while (!Audible(samples[static_cast<std::size_t>(last)])) --last;
    return {first, last};
}

double Correlation(const std::int16_t* a, const std::int16_t* b, long count) {
    double sumA = 0, sumB = 0, sumAA = 0, sumBB = 0, sumAB = 0;
    for (long index = 0; index < count; ++index) {
        const double x = a[index], y = b[index];
        sumA += x, sumB += y, sumAA += x * x, sumBB += y * y, sumAB += x * y;
    }
    const double n = static_cast<double>(count);
    const double varianceA = sumAA - sumA * sumA / n, varianceB = sumBB - sumB * sumB / n;
    if (count < 2 || varianceA <= 0 || varianceB <= 0) return 0;
    return (sumAB - sumA * sumB / n) / std::sqrt(varianceA * varianceB);
}

int LargestJump(const std::vector<std::int16_t>& samples, long begin, long end) {
    int largest = 0;
    for (long index = std::max(begin, 1L); index < end; ++index) {
        const int step = samples[static_cast<std::size_t>(index)] - samples[static_cast<std::size_t>(index - 1)];
        largest = std::max(largest, std::abs(step));
    }
    return largest;
}

// How one cue lines up with the sound starting at first: the best shift of its start, and how far it goes on
// matching, window by window, before the sound departs from it (where a later cue cut in) or ends.
struct Match {
    long shift = 0;
    long length = 0;  // samples of the cue, from its first audible one, that the sound follows
};

constexpr double kWindowSeconds = 0.005;
constexpr double kWindowCorrelation = 0.9;  // a window below it has left the cue

Match MatchCue(const Mono& recording, long first, long last, const Mono& cue, long cueFirst, long cueLast, long reach) {
    const std::vector<std::int16_t>& heard = recording.samples;
    const long window = static_cast<long>(kWindowSeconds * recording.rate);
    const long cueLength = cueLast - cueFirst + 1;
    const long opening = std::min({window, cueLength, last - first + 1});
    Match best;
    double bestCorrelation = -2;
    for (long shift = -reach; shift <= reach; ++shift) {
        if (first + shift < 0 || first + shift + opening > static_cast<long>(heard.size())) continue;
        const double correlation = Correlation(&heard[static_cast<std::size_t>(first + shift)],
                                               &cue.samples[static_cast<std::size_t>(cueFirst)], opening);
        if (correlation > bestCorrelation) bestCorrelation = correlation, best.shift = shift;
    }
    int peak = 0;
    for (long index = cueFirst; index <= cueLast; ++index)
        peak = std::max(peak, std::abs(static_cast<int>(cue.samples[static_cast<std::size_t>(index)])));
    const long available = std::min(cueLength, last + 1 - (first + best.shift));
    long length = 0;
    while (length < available) {
        const long count = std::min(window, available - length);
        const std::int16_t* own = &cue.samples[static_cast<std::size_t>(cueFirst + length)];
        int loudest = 0;
        for (long index = 0; index < count; ++index)
            loudest = std::max(loudest, std::abs(static_cast<int>(own[index])));
        // A window too quiet to compare, the cue's own fading tail, is followed as long as the sound is there.
        const bool comparable = loudest * 20 > peak && count > window / 4;
        if (comparable &&
            Correlation(&heard[static_cast<std::size_t>(first + best.shift + length)], own, count) < kWindowCorrelation)
            break;
        length += count;
    }
    best.length = length;
    return best;
}

// The sound from first to at most last measured against one cue, as far as it follows the cue.
HeardSound Measure(const Mono& recording, long first, long last, const Cue& cue, long reach, Match* match) {
    const std::vector<std::int16_t>& heard = recording.samples;
    const std::vector<std::int16_t>& own = cue.sound.samples;
    const auto [cueFirst, cueLast] = AudibleSpan(own, 0, static_cast<long>(own.size()));
    HeardSound result;
    result.at = static_cast<double>(first) / recording.rate;
    result.cue = cue.name;
    result.cueLargestJump = LargestJump(own, 0, static_cast<long>(own.size()));
    if (cueFirst < 0) return result;
    *match = MatchCue(recording, first, last, cue.sound, cueFirst, cueLast, reach);
    const long cueLength = cueLast - cueFirst + 1;
    const long start = first + match->shift;
    const long end = std::min(last + 1, start + std::max(match->length, 1L));
    result.heardShare = static_cast<double>(end - first) / static_cast<double>(cueLength);
    result.correlation = Correlation(&heard[static_cast<std::size_t>(start)], &own[static_cast<std::size_t>(cueFirst)],
                                     std::min(end - start, cueLength));
    return result;
}

// Whether some cue follows the sound from first for at least length samples.
bool CueFollows(const Mono& recording, long first, long last, const std::vector<Cue>& cues, long reach, long length) {
    if (first > last) return false;
    for (const Cue& cue : cues) {
        Match match;
        Measure(recording, first, last, cue, reach, &match);
        if (match.length >= length) return true;
    }
    return false;
}

// The sound that started at first ends at end: what it was heard as, and how it ends.
void EndSound(const Mono& recording, long first, long end, long cueLength, HeardSound* heard) {
    heard->heardShare = static_cast<double>(end - first) / static_cast<double>(cueLength);
    heard->endJump =
        LargestJump(recording.samples, end - 5, std::min(end + 4, static_cast<long>(recording.samples.size())));
}

long CueLength(const Cue& cue) {
    const auto [first, last] = AudibleSpan(cue.sound.samples, 0, static_cast<long>(cue.sound.samples.size()));
    return first < 0 ? 1 : last - first + 1;
}

}  // namespace

Mono ReadWav(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto word = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    auto dword = [&](std::size_t at) { return word(at) | word(at + 2) << 16; };
    Mono sound;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(&bytes[8], "WAVE", 4) != 0)
        return sound;
    int channels = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::size_t size = dword(at + 4), body = at + 8;
        if (body + size > bytes.size()) break;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            channels = static_cast<int>(word(body + 2));
            sound.rate = static_cast<int>(dword(body + 4));
            bits = static_cast<int>(word(body + 14));
        } else if (std::memcmp(&bytes[at], "data", 4) == 0 && bits == 16 && channels > 0) {
            for (std::size_t frame = body; frame + 2 * channels <= body + size; frame += 2 * channels) {
                int sum = 0;
                for (int channel = 0; channel < channels; ++channel)
                    sum += static_cast<std::int16_t>(word(frame + 2 * static_cast<std::size_t>(channel)));
                sound.samples.push_back(static_cast<std::int16_t>(sum / channels));
            }
        }
        at = body + size + (size & 1);
    }
    return sound;
}

Mono Resampled(const Mono& sound, int rate) {
    if (sound.rate == rate || sound.samples.empty()) return {sound.samples, rate};
    Mono result{{}, rate};
    const double step = static_cast<double>(sound.rate) / rate;
    const std::size_t count = static_cast<std::size_t>(static_cast<double>(sound.samples.size()) / step);
    for (std::size_t index = 0; index < count; ++index) {
        const double at = static_cast<double>(index) * step;
        const std::size_t left = static_cast<std::size_t>(at);
        const double right = left + 1 < sound.samples.size() ? sound.samples[left + 1] : 0.0;
        const double fraction = at - static_cast<double>(left);
        result.samples.push_back(
            static_cast<std::int16_t>(std::lround(sound.samples[left] * (1 - fraction) + right * fraction)));
    }
    return result;
}

Mono FirstChannel(const std::vector<std::int16_t>& interleaved, int channels, int rate) {
    Mono result{{}, rate};
    for (std::size_t index = 0; index + static_cast<std::size_t>(channels) <= interleaved.size();
         index += static_cast<std::size_t>(channels))
        result.samples.push_back(interleaved[index]);
    return result;
}

std::vector<HeardSound> HearSounds(const Mono& recording, const std::vector<Cue>& cues) {
    std::vector<HeardSound> found;
    const std::vector<std::int16_t>& samples = recording.samples;
    const long parting = static_cast<long>(kPartingSeconds * recording.rate);
    const long size = static_cast<long>(samples.size());
    bool soundingAtEnd = false;
    long index = 0;
    while (index < size) {
        while (index < size && !Audible(samples[static_cast<std::size_t>(index)])) ++index;
        if (index == size) break;
        const long first = index;
        long last = index, quiet = 0;
        for (; index < size && quiet < parting; ++index) {
            if (Audible(samples[static_cast<std::size_t>(index)]))
                last = index, quiet = 0;
            else
                ++quiet;
        }
        // The stretch may hold several cues, each cut by the next: heard one after another.
        const long window = static_cast<long>(kWindowSeconds * recording.rate);
        const long align = static_cast<long>(kAlignSeconds * recording.rate);
        // Where the last sound was cut by the next: its steps are measured up to where the next one starts.
        long cutFrom = -1;
        std::size_t cutSound = 0;
        for (long from = first; from <= last;) {
            // A cue that cut into another starts somewhere in the window where the other stopped following its own.
            const long reach = from == first ? align : window + align;
            HeardSound best;
            Match bestMatch;
            const Cue* bestCue = &cues.front();
            for (const Cue& cue : cues) {
                Match match;
                const HeardSound heard = Measure(recording, from, last, cue, reach, &match);
                if (match.length > bestMatch.length || bestMatch.length == 0)
                    best = heard, bestMatch = match, bestCue = &cue;
            }
            if (cutFrom >= 0) {
                // From the last window the cut sound was followed in to just past the next one's first sample: a
                // step there larger than either cue's own is the cut's.
                HeardSound& cut = found[cutSound];
                cut.endJump = LargestJump(samples, cutFrom, std::min(from + bestMatch.shift + align + 1, size));
                cut.cueLargestJump = std::max(cut.cueLargestJump, best.cueLargestJump);
                cutFrom = -1;
            }
            const long cueLength = CueLength(*bestCue);
            long next = from + bestMatch.shift + bestMatch.length;
            while (next <= last && !Audible(samples[static_cast<std::size_t>(next)])) ++next;
            // A sound that follows no cue for long is one sound of its own to the end of the stretch, unless another
            // cue takes over within a window of it: a cue cut by the next at its very start.
            if (bestMatch.length < 2 * window && !CueFollows(recording, next, last, cues, window + align, 2 * window))
                next = last + 1;
            // What little is left after a sound is its own end, not another sound.
            if (last + 1 - next < window) next = last + 1;
            if (next > last) {
                EndSound(recording, from, last + 1, cueLength, &best);
            } else if (bestMatch.length < cueLength) {
                best.cutByNext = true;
                cutFrom = std::max(from, from + bestMatch.shift + bestMatch.length - window);
                cutSound = found.size();
            } else {
                EndSound(recording, from, from + bestMatch.shift + bestMatch.length, cueLength, &best);
            }
            found.push_back(best);
            from = std::max(from + 1, next);
        }
        soundingAtEnd = size - 1 - last < parting;
    }
    // A sound already going when the recording began was heard only in part, by the recorder's fault: one that
    // starts so early and is not a cue's whole is left out.
    if (!found.empty() && found.front().at < kRecordingStartSeconds && !FaultOf(found.front()).empty())
        found.erase(found.begin());
    // So was one still going when it ended: a last sound heard up to the recording's end, true to its cue as far as
    // it went, is left out, whatever its length; a cue the program cut short is followed by silence instead.
    if (soundingAtEnd && !found.empty() && found.back().correlation >= kTrueCorrelation) found.pop_back();
    return found;
}

std::string FaultOf(const HeardSound& heard) {
    char text[200] = "";
    if (heard.cutByNext) {
        // Cut short by the next, as on Windows, but not with a click.
        if (heard.endJump > heard.cueLargestJump)
            std::snprintf(text, sizeof text,
                          "a click where the next cut in: a step of %d where the cues' largest is %d", heard.endJump,
                          heard.cueLargestJump);
        return text;
    }
    if (heard.heardShare < kWholeShare)
        std::snprintf(text, sizeof text, "cut short: %.1f %% of it heard", 100 * heard.heardShare);
    else if (heard.correlation < kTrueCorrelation)
        std::snprintf(text, sizeof text, "unlike its cue: correlation %.4f", heard.correlation);
    else if (heard.endJump > heard.cueLargestJump)
        std::snprintf(text, sizeof text, "a click at its end: a step of %d where the cue's largest is %d",
                      heard.endJump, heard.cueLargestJump);
    return text;
}
