// Cue synthesis: the recipes' text in, each cue's file name and WAV bytes out; used by mkwav and by the page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SynthesisedCue {
    std::string fileName;  // a plain name ending in .wav, with no folder
    std::vector<std::uint8_t> bytes;
};

// Every cue of the recipes, in their order; false with "line N: ..." or a cue's fault in error, cues untouched.
bool SynthesiseCues(const std::string& recipes, std::vector<SynthesisedCue>& cues, std::string& error);
