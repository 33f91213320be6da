// The dialog procedures; each ends only through its button (IDOK), so Escape leaves it open.
#include "dialog_procedures.h"

#include "highscore.h"
#include "resource.h"

// Only the button itself, or Enter through the dialog manager, sends exactly IDOK.
static bool IsOkCommand(UINT message, WPARAM wParam) { return message == WM_COMMAND && wParam == IDOK; }

static void RecordIfBest(HWND dialog, int score) {
    char name[50];
    static_assert(sizeof name <= sizeof highScore.holderName);
    GetDlgItemTextA(dialog, IDC_NAME_EDIT, name, sizeof name);
    RecordScoreIfBest(score, name);  // a failed save leaves the stored record as it was, and says nothing
}

INT_PTR CALLBACK NameDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);  // the score, kept with the dialog until OK
        SendDlgItemMessageA(dialog, IDC_NAME_EDIT, EM_SETSEL, 0, -1);
        return TRUE;  // the focus goes to the first tab stop, the OK button
    }
    if (IsOkCommand(message, wParam)) {
        RecordIfBest(dialog, static_cast<int>(GetWindowLongPtrA(dialog, GWLP_USERDATA)));
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK HiScoresDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        if (!ReadHighScoreFile()) return FALSE;  // the template's "noname" and "0" stay
        SetDlgItemTextA(dialog, IDC_HS_NAME, highScore.holderName);
        SetDlgItemInt(dialog, IDC_HS_SCORE, static_cast<UINT>(highScore.bestScore), TRUE);
        return TRUE;
    }
    if (IsOkCommand(message, wParam)) {
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (IsOkCommand(message, wParam)) {
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}
