// The browser backend's sound: the layer's PCM handed to the page's WebAudio (web_audio.js) as float samples.
#include <vector>

#include "backend.h"
#include "web_imports.h"

int BackendLoadSound(const std::int16_t* samples, std::size_t frames, int rate, int channels) {
    if ((channels != 1 && channels != 2) || rate <= 0 || frames == 0) return -1;
    std::vector<float> converted(frames * static_cast<std::size_t>(channels));
    for (std::size_t index = 0; index < converted.size(); ++index) converted[index] = samples[index] / 32768.0f;
    return gravola_web_load_sound(converted.data(), static_cast<int>(frames), rate, channels);
}

// Whether the browser lets the page sound yet is web_audio.js's to decide.
bool BackendPlayLoadedSound(int sound) { return gravola_web_play_sound(sound) != 0; }

bool BackendStopSound() {
    gravola_web_stop_sound();
    return true;
}

void BackendUnloadSound(int sound) { gravola_web_unload_sound(sound); }
