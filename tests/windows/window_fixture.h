// Shared set-up of the Windows tests: the real game window, a fresh game, pixels and a scratch folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell.h"

// Registers the class and creates and shows mainWindow, once per test program.
void EnsureMainWindow();
// Puts the game record and the tick gate back to their values at program start.
void ResetGame();
// The colour of a client-area pixel of mainWindow as it stands on screen.
COLORREF PixelAt(int x, int y);
// Makes a fresh, empty current directory for the high-score file.
void EnterScratchDirectory();
// The whole content of a file of the current directory; false when it is missing.
bool ReadWholeFile(const char* name, std::string* content);
void WriteWholeFile(const char* name, const std::string& content);
std::string ControlText(HWND dialog, int control);

// One step of a script run against a modal dialog while its own loop runs; it gets the dialog.
using DialogStep = std::function<void(HWND dialog)>;
// Opens a modal dialog through open(), plays the steps one per timer beat on the window whose
// caption is caption, and returns what ended the dialog. A dialog still open after the steps is
// ended and reported as kDialogLeftOpen, whatever open() returns, so a fault shows as a failed
// test rather than a hang.
constexpr INT_PTR kDialogLeftOpen = 99;
INT_PTR RunDialogScript(const char* caption, const std::function<INT_PTR()>& open,
                        const std::vector<DialogStep>& steps);
// Presses and releases a key in the dialog, as the dialog manager of its loop sees it.
void PressKey(HWND dialog, WPARAM virtualKey);
