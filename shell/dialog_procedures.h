// The three modal dialogs: name entry at game over, the best score, and About.
#pragma once

#include <windows.h>

// Asks for the player's name and records the score given as the dialog's parameter (lParam of
// DialogBoxParamA) when it is at least the best.
INT_PTR CALLBACK NameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Shows the best score and its holder from the high-score file.
INT_PTR CALLBACK HiScoresDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Shows who made the program.
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
