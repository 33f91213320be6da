// A private PulseAudio server with a null sink (private_pulse.sh) for the sound tests, and a recorder of its sink.
#pragma once

#include <sys/types.h>

#include <string>

struct PrivateSoundServer {
    std::string folder;   // the server's own folder, which holds the recording too; made by Start when empty
    std::string address;  // what PULSE_SERVER must say to reach it
    pid_t server = -1;
    pid_t recorder = -1;

    // Starts the server named by GRAVOLA_PRIVATE_PULSE in the folder; after Stop, again at the same address.
    bool Start();
    // Ends the recording and the server, once the server's socket answers no more.
    void Stop();
    // Where the sink's sound goes: raw 16-bit stereo at 44,100 frames a second.
    std::string Recording() const { return folder + "/recording.raw"; }
    // Records from once the server has the recorder's stream and its sink plays at the recorder's pace, so that
    // nothing played after this goes unheard or late: a null sink just started renders its first two seconds in
    // one block, and a stream's first samples would reach it only once those are over.
    bool Record();
    void StopRecording();
    // Stops both and removes the folder.
    ~PrivateSoundServer();
};
