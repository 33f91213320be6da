// mkwav: synthesises the sound cues, 16-bit mono PCM WAV files, from readable note recipes.
#include <cstdio>
#include <string>
#include <vector>

#include "cue_synthesis.h"
#include "generator_io.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkwav <recipes> <output folder>\n");
        return 2;
    }
    std::string text;
    if (!ReadWholeFile(argv[1], text)) {
        std::fprintf(stderr, "mkwav: cannot read %s\n", argv[1]);
        return 1;
    }
    // Every cue is rendered before any is written, so a bad recipe leaves no file half made.
    std::vector<SynthesisedCue> cues;
    std::string error;
    if (!SynthesiseCues(text, cues, error)) {
        std::fprintf(stderr, "mkwav: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    for (const SynthesisedCue& cue : cues) {
        std::string path = std::string(argv[2]) + "/" + cue.fileName;
        if (!WriteWholeFile(path.c_str(), cue.bytes)) {
            std::fprintf(stderr, "mkwav: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
