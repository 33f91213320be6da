// The ear of the sound tests: a recording is heard as its cues, and a cue cut short, changed or ending in a click
// (at its end or where the next cut in) is told apart from one heard whole.
#include "cue_recording.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// At this rate the ear's 5 ms window is 220 samples (220.5 truncated), its 20 ms parting silence
// 882 and its 2 ms alignment reach 88. The sample counts in the tests below depend on these.
constexpr int kRate = 44100;

// A small struck note that fades to nothing, as our cues do.
Mono Note(double hz, double seconds) {
    Mono note{{}, kRate};
    const int frames = static_cast<int>(seconds * kRate);
    for (int index = 0; index < frames; ++index) {
        const double time = static_cast<double>(index) / kRate;
        // The fade is linear, so a note drops below the audible level of 64 once 12000 * fade
        // does, in about its last 0.5 %: some 14 of the 2646 samples of a 0.06 s note.
        const double fade = 1.0 - static_cast<double>(index) / frames;
        // Sample 0 is always 0, as sin(0) is. The steepest step between neighbours is about 12000
        // * 2π * hz / 44100: some 750 at 440 Hz and 2250 at 1320 Hz, the limits a click has to
        // exceed.
        note.samples.push_back(static_cast<std::int16_t>(12000 * fade * std::sin(2 * 3.14159265358979 * hz * time)));
    }
    return note;
}

// The sound cut off after this many samples, its last 4 ms faded out, as the program cuts a cue for the next.
Mono CutWithRamp(Mono sound, std::size_t keep) {
    const std::size_t ramp = kRate * 4 / 1000;
    // The ramp's 176 samples come on top of keep and are the cue's own continuation, so the sound
    // must be at least keep + 176 long; resize would pad a shorter one with zeros.
    sound.samples.resize(keep + ramp);
    for (std::size_t index = 0; index < ramp; ++index) {
        std::int16_t& sample = sound.samples[keep + index];
        // The factor falls from 176/177 to 1/177, so the ramp stays in phase with the cue while it
        // fades.
        sample = static_cast<std::int16_t>(sample * static_cast<double>(ramp - index) / static_cast<double>(ramp + 1));
    }
    return sound;
}

Mono Silence(double seconds) { return {std::vector<std::int16_t>(static_cast<std::size_t>(seconds * kRate)), kRate}; }

Mono Joined(std::initializer_list<Mono> parts) {
    // The parts' own rates are not read: each must already be at kRate.
    Mono joined{{}, kRate};
    for (const Mono& part : parts)
        joined.samples.insert(joined.samples.end(), part.samples.begin(), part.samples.end());
    return joined;
}

TEST(CueRecording, TellsAWholeCueFromOneCutShortChangedOrEndingInAClick) {
    const std::vector<Cue> cues = {{"low.wav", Note(440, 0.06)}, {"high.wav", Note(1320, 0.3)}};
    Mono halfLow = cues[0].sound;
    halfLow.samples.resize(halfLow.samples.size() / 2);
    Mono quietHigh = cues[1].sound;
    // Correlation divides loudness out, but the fade sinks below the audible level sooner: at
    // 64/4000, or 1.6 % from the end, instead of 0.5 %. The heard share is then about 0.989, still
    // above kWholeShare.
    for (std::int16_t& sample : quietHigh.samples) sample = static_cast<std::int16_t>(sample / 3);
    Mono clickedLow = cues[0].sound;
    // Losing 20 of 2646 samples is under 1 %, so the share stays above 0.98 and FaultOf gets as
    // far as comparing the end step.
    clickedLow.samples.resize(clickedLow.samples.size() - 20);
    clickedLow.samples.back() = 9000;  // stopped dead on a loud sample just before its fade is over
    // 30 Hz off slips 0.15 of a cycle in each 5 ms window, so the note soon leaves the cue.
    // HearSounds still takes it as one sound to the end of its stretch, which makes it unlike
    // rather than cut short.
    Mono detuned = Note(470, 0.06);
    struct Case {
        const char* name;
        Mono heard;
        const char* cue;
        const char* faultStart;
    };
    const Case cases[] = {
        {"whole", cues[0].sound, "low.wav", ""},          {"quieter but whole", quietHigh, "high.wav", ""},
        {"cut in half", halfLow, "low.wav", "cut short"}, {"ending in a click", clickedLow, "low.wav", "a click"},
        {"another note", detuned, "low.wav", "unlike"},
    };
    for (const Case& test : cases) {
        // The silence in front keeps the sound out of the first 0.05 s, where a faulty one is
        // dropped. The silence behind is longer than 20 ms, or a true sound would count as still
        // going at the recording's end.
        const std::vector<HeardSound> heard = HearSounds(Joined({Silence(0.1), test.heard, Silence(0.1)}), cues);
        ASSERT_EQ(heard.size(), 1u) << test.name << ": expected one sound, got " << heard.size() << ", the second "
                                    << (heard.size() > 1 ? heard[1].cue + " at " + std::to_string(heard[1].at) : "");
        EXPECT_EQ(heard[0].cue, test.cue) << test.name;
        EXPECT_EQ(FaultOf(heard[0]).rfind(test.faultStart, 0), 0u)
            << test.name << ": expected a fault starting \"" << test.faultStart << "\", got \"" << FaultOf(heard[0])
            << "\" (heard " << heard[0].heardShare << ", correlation " << heard[0].correlation << ", end step "
            << heard[0].endJump << ")";
    }
}

TEST(CueRecording, HearsEachSoundInTurnACueCutByTheNextAsCutNotShortAndNotOneBeforeTheRecording) {
    const std::vector<Cue> cues = {{"low.wav", Note(440, 0.06)}, {"high.wav", Note(1320, 0.3)}};
    const Mono cutHigh = CutWithRamp(cues[1].sound, cues[1].sound.samples.size() * 2 / 5);
    // Cut halfway through one of the ear's 5 ms windows.
    const Mono cutHighMidWindow = CutWithRamp(cues[1].sound, 220 * 30 + 110);
    Mono tailOfHigh = cues[1].sound;
    tailOfHigh.samples.erase(tailOfHigh.samples.begin(), tailOfHigh.samples.begin() + 5000);  // before the recording
    // Only the two cut notes touch the note after them, so each such pair is one stretch that must
    // be split by matching. The shortest silence, 0.05 s, is well over the 20 ms that parts
    // sounds.
    const Mono recording =
        Joined({tailOfHigh, Silence(0.5), cues[1].sound, Silence(0.2), cues[0].sound, Silence(0.05), cutHigh,
                cues[0].sound, Silence(0.1), cutHighMidWindow, cues[0].sound, Silence(0.1)});
    const std::vector<HeardSound> heard = HearSounds(recording, cues);
    struct Expected {
        const char* cue;
        bool cut;
    };
    // The leading tail is missing here because it starts at once and is only partly heard. The cut
    // notes hold under half or about half their cue, yet FaultOf skips the share when cutByNext is
    // set.
    const Expected expected[] = {{"high.wav", false}, {"low.wav", false}, {"high.wav", true},
                                 {"low.wav", false},  {"high.wav", true}, {"low.wav", false}};
    ASSERT_EQ(heard.size(), std::size(expected));
    for (std::size_t index = 0; index < heard.size(); ++index) {
        EXPECT_EQ(heard[index].cue, expected[index].cue) << "sound " << index;
        EXPECT_EQ(heard[index].cutByNext, expected[index].cut) << "sound " << index;
        EXPECT_EQ(FaultOf(heard[index]), "") << "sound " << index;
    }
    // Tail and first whole note are the same cue, so only the start time shows which of them was
    // dropped.
    EXPECT_NEAR(heard[0].at, static_cast<double>(tailOfHigh.samples.size()) / kRate + 0.5, 0.01);
}

TEST(CueRecording, HearsACueCutByTheNextWithoutARampAsAClick) {
    const std::vector<Cue> cues = {{"low.wav", Note(440, 0.06)}, {"high.wav", Note(1320, 0.3)}};
    Mono cutHighDead = cues[1].sound;
    cutHighDead.samples.resize(cutHighDead.samples.size() * 2 / 5);
    // Stopped dead on its loudest sample of the window, so that the click does not hang on the cut's phase.
    std::size_t loudest = cutHighDead.samples.size() - 40;
    // One cycle at 1320 Hz is about 33 samples, so the last 40 hold a full cycle and with it a
    // peak of either sign.
    for (std::size_t index = loudest; index < cutHighDead.samples.size(); ++index)
        if (std::abs(cutHighDead.samples[index]) > std::abs(cutHighDead.samples[loudest])) loudest = index;
    // The fade is near 0.6 here, so the sound stops at about 7200 and the next note starts at 0: a
    // step far above the 2250 of the cues.
    cutHighDead.samples.resize(loudest + 1);
    struct Case {
        const char* name;
        Mono cut;
        const char* faultStart;
    };
    const Case cases[] = {
        {"stopped dead", cutHighDead, "a click where the next cut in"},
        {"faded out over 4 ms", CutWithRamp(cues[1].sound, loudest + 1), ""},
    };
    for (const Case& test : cases) {
        const std::vector<HeardSound> heard =
            HearSounds(Joined({Silence(0.1), test.cut, cues[0].sound, Silence(0.1)}), cues);
        ASSERT_EQ(heard.size(), 2u) << test.name;
        EXPECT_TRUE(heard[0].cutByNext) << test.name;
        EXPECT_EQ(FaultOf(heard[0]).rfind(test.faultStart, 0), 0u)
            << test.name << ": expected a fault starting \"" << test.faultStart << "\", got \"" << FaultOf(heard[0])
            << "\" (step " << heard[0].endJump << ", the cues' largest " << heard[0].cueLargestJump << ")";
        // The step at the join is charged to the cut sound alone; the second sound's end step is
        // taken at its own end.
        EXPECT_EQ(FaultOf(heard[1]), "") << test.name;
    }
}

TEST(CueRecording, LeavesOutACueTheRecordingsEndCutButNotOneCutShortBeforeIt) {
    const std::vector<Cue> cues = {{"low.wav", Note(440, 0.06)}, {"high.wav", Note(1320, 0.3)}};
    Mono headOfHigh = cues[1].sound;
    // A third is 4410 samples, a share of about 0.33, all true to the cue. Whether it is left out
    // therefore depends only on the silence after it.
    headOfHigh.samples.resize(headOfHigh.samples.size() / 3);
    struct Case {
        const char* name;
        Mono recording;
        std::vector<std::string> heard;  // each heard sound as its cue, then its fault
    };
    const Case cases[] = {
        {"cut by the recording's end",
         Joined({Silence(0.1), cues[0].sound, Silence(0.2), headOfHigh}),
         {"low.wav", ""}},
        {"cut short, then silence to the end",
         Joined({Silence(0.1), cues[0].sound, Silence(0.2), headOfHigh, Silence(0.1)}),
         {"low.wav", "", "high.wav", "cut short"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const HeardSound& sound : HearSounds(c.recording, cues)) {
            got.push_back(sound.cue);
            // Nine characters are just "cut short", without the percentage that follows; an empty
            // fault stays empty.
            got.push_back(FaultOf(sound).substr(0, 9));
        }
        EXPECT_EQ(got, c.heard) << c.name;
    }
}

}  // namespace
