// Hears a recording of a sound device's output as a player would: each sound in it, which cue it is, and
// whether it was heard whole, true to its file and without a click at its end, or where the next cut in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One channel of 16-bit samples at a rate.
struct Mono {
    std::vector<std::int16_t> samples;
    int rate = 0;
};

struct Cue {
    std::string name;
    Mono sound;  // at the recording's rate
};

// A sound found in the recording, beside the cue it is most like.
struct HeardSound {
    double at = 0;           // seconds into the recording where it starts
    std::string cue;         // the cue it is most like
    double heardShare = 0;   // its length over the cue's, each from its first to its last audible sample
    double correlation = 0;  // with the cue, over the part heard
    int endJump = 0;         // the largest step between neighbouring samples where it ends, or where the next cut in
    int cueLargestJump = 0;  // the largest step anywhere in the cue, or in either cue where the next cut in
    bool cutByNext = false;  // another sound took over before it ended
};

// What counts as whole and true: at least this share heard, and at least this correlation.
constexpr double kWholeShare = 0.98;
constexpr double kTrueCorrelation = 0.99;

// The 16-bit PCM of a WAV file, its channels mixed down; empty samples when it is not one.
Mono ReadWav(const std::string& path);
// The sound at another rate, by linear interpolation.
Mono Resampled(const Mono& sound, int rate);
// The first channel of interleaved 16-bit samples.
Mono FirstChannel(const std::vector<std::int16_t>& interleaved, int channels, int rate);
// Every sound of the recording: stretches parted by at least 20 ms below the audible level, each heard as the
// cues it follows one after another, a cue that another cuts into ending there. A sound already going when the
// recording began, or still going when it ended, is left out.
std::vector<HeardSound> HearSounds(const Mono& recording, const std::vector<Cue>& cues);
// "" when the sound was heard whole (or up to where the next cut in), true and without a click at its end or at
// the cut; otherwise what was wrong with it.
std::string FaultOf(const HeardSound& heard);
