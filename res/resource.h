// Numeric identifiers of the resources, shared by the resource script and the program code.
#pragma once

// Menu and icon
#define IDR_MAINMENU 1
#define IDI_APP 1

// Dialog templates
#define IDD_ABOUT 1
#define IDD_HISCORES 2
#define IDD_NAME 3

// Menu commands
#define IDM_GAME_NEW 101
#define IDM_GAME_EXIT 102
#define IDM_ABOUT 103
#define IDM_PAUSE 104
#define IDM_HISCORES 105

// Dialog controls; each dialog numbers its own
#define IDC_HS_NAME 100
#define IDC_HS_SCORE 101
#define IDC_NAME_EDIT 101
#define IDC_ABOUT_EMAIL 102
#define IDC_ABOUT_WEB 103

// The main window's one timer
#define ID_TICK_TIMER 1
