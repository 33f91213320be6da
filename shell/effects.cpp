// The Win32 side of the effects the rules ask for: repaint, timer, sound, menu and name dialog.
#include "effects.h"

#include "shell.h"  // windows.h, which mmsystem.h builds on

#include <mmsystem.h>

#include "dialog_procedures.h"
#include "game.h"
#include "resource.h"

// Plain names, so each is looked up in the current directory; GRAVOLA_CUE_FILES of the top CMakeLists.txt
// lists the same files for the build and the install.
static const char* const kCueFiles[] = {"aha.wav", "dn.wav", "down.wav", "end.wav"};

void RequestRepaint() {
    RECT client;
    GetClientRect(mainWindow, &client);
    InvalidateRect(mainWindow, &client, FALSE);
}

void RestartTickTimer(int period) {
    KillTimer(mainWindow, ID_TICK_TIMER);
    SetTimer(mainWindow, ID_TICK_TIMER, static_cast<UINT>(period), nullptr);
}

void PlayCue(SoundCue cue) {
    // The module is ignored for a file name; the start cue passes ours all the same.
    HMODULE module = cue == CUE_START ? instance : nullptr;
    PlaySoundA(kCueFiles[cue], module, SND_ASYNC | SND_FILENAME);
}

void EnablePauseCommand(bool enabled) {
    EnableMenuItem(GetMenu(mainWindow), IDM_PAUSE, enabled ? MF_ENABLED : MF_GRAYED);
}

void RunNameDialog() { DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_NAME), mainWindow, NameDlgProc, game.score); }
