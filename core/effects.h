// The core's only ways out to the platform: the program defines these, tests fake them.
#pragma once

enum SoundCue { CUE_START, CUE_LOCK, CUE_ROW, CUE_GAME_OVER };

// Marks the whole game window for repainting, without erasing its background.
// Called after every change that shows: NewGame, each gravity step of GameTick, SpawnPiece, LockPiece,
// ClearFullRows when it removed rows, a shift or turn (even a refused one), Pause and the key that resumes.
void RequestRepaint();
// Restarts the tick timer with a new period in milliseconds, resetting its phase.
// Called by NewGame with the first piece's pace, and by LockPiece once for each of the speed rules in game.cpp
// (UpdateSpeedAndLevel) that the new score meets, so one lock may restart it several times or not at all.
// The window's first timer is the shell's own.
void RestartTickTimer(int period);
// Starts a sound cue at once; it cuts off any cue still playing.
// CUE_START comes from WinMain once the window shows; the core plays CUE_LOCK in LockPiece, CUE_ROW in
// ClearFullRows for each row it removes, and CUE_GAME_OVER in SpawnPiece when the new piece does not fit.
void PlayCue(SoundCue cue);
// Enables or grays the Pause menu command.
// Called by NewGame to enable it, and by GameTick to gray it on every tick that finds the game over.
void EnablePauseCommand(bool enabled);
// Runs the modal name-entry dialog with the game's score and returns when the player confirms it.
// Called by SpawnPiece when the new piece does not fit, which happens only inside GameTick (NewGame spawns into
// an empty well): after the state is STATE_GAME_OVER and the game-over cue plays. The dialog's own loop keeps
// dispatching the tick timer, so GameTick runs again inside the first one; that is safe because the state is
// already over, so the nested tick only grays Pause, and keys and menu commands cannot reach the disabled game
// window. When the dialog returns, the outer tick picks the next preview piece and repaints.
void RunNameDialog();
