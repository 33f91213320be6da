// The core's only ways out to the platform: the program defines these, tests fake them.
#pragma once

enum SoundCue { CUE_START, CUE_LOCK, CUE_ROW, CUE_GAME_OVER };

// Marks the whole game window for repainting, without erasing its background.
void RequestRepaint();
// Restarts the tick timer with a new period in milliseconds, resetting its phase.
void RestartTickTimer(int period);
// Starts a sound cue at once; it cuts off any cue still playing.
void PlayCue(SoundCue cue);
// Enables or grays the Pause menu command.
void EnablePauseCommand(bool enabled);
// Runs the modal name-entry dialog and returns when the player confirms it.
void RunNameDialog();
