// The layout probe's dialog manager keys in the Name dialog: where the focus goes and which command each sends.
#include <cstddef>
#include <cstdio>
#include <vector>

#include "layout_probe.h"
#include "probe_platform.h"
#include "resource.h"

// Plays a script of keys into the modal Name dialog, one step for each timer tick, and records
// focus, selection and default button. Each tick first reports what the previous step led to and
// then starts the next, so input has a whole interval to pass through the dialog's message loop.
// These three variables carry the position between ticks and label commands that arrive in the
// meantime. After the last report the dialog codes are read and the dialog ends.
static int keyStep = 0;
static int commandCount = 0;
// The starting name labels the report made on the first tick, before any step has run.
static const char* keyStepName = "init";

// The step number has already moved on when a step is reported: keys.00 is the untouched dialog
// and keys.01 the result of the first step.
static void ReportKeyState(HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_NAME_EDIT);
    HWND okButton = GetDlgItem(dialog, IDOK);
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    char key[96];
    std::snprintf(key, sizeof key, "keys.%02d.%s", keyStep, keyStepName);
    LRESULT defId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    // The low four bits of a button's style are its type, 1 for a default push button and 0 for a
    // plain one. The default ID is in the low word of the reply.
    Fact(key, "focus_id=%d edit_sel=%lu,%lu ok_type=%ld defid=%d foreground_is_dialog=%d commands_so_far=%d",
         ChildId(GetFocus()), AsUnsigned(start), AsUnsigned(end), AsLong(GetWindowLongA(okButton, GWL_STYLE) & 0x0F),
         LOWORD(defId), GetForegroundWindow() == dialog, commandCount);
}

// TRUE says that a window handle is passed. Unlike a bare SetFocus, this message lets the dialog
// manager move the default button's border along with the focus.
static void FocusControl(HWND dialog, int id) {
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
}

// Asks both controls which keys they want for themselves, first with no message and then with a
// key message passed by pointer, as the dialog manager does when it decides who gets a key.
static void ReportDialogCodes(HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_NAME_EDIT);
    HWND okButton = GetDlgItem(dialog, IDOK);
    Fact("keys.edit.WM_GETDLGCODE.null", "0x%04lX",
         static_cast<unsigned long>(SendMessageA(edit, WM_GETDLGCODE, 0, 0)));
    Fact("keys.button.WM_GETDLGCODE.null", "0x%04lX",
         static_cast<unsigned long>(SendMessageA(okButton, WM_GETDLGCODE, 0, 0)));
    const WORD probes[] = {VK_RETURN, VK_TAB, VK_ESCAPE, VK_UP, VK_SPACE};
    const char* probeNames[] = {"VK_RETURN", "VK_TAB", "VK_ESCAPE", "VK_UP", "VK_SPACE"};
    // The index pairs a key with its name, so both arrays and this bound must change together.
    for (int index = 0; index < 5; ++index) {
        MSG keyMessage = {};
        keyMessage.message = WM_KEYDOWN;
        keyMessage.wParam = probes[index];
        char key[96];
        std::snprintf(key, sizeof key, "keys.edit.WM_GETDLGCODE.%s", probeNames[index]);
        Fact(key, "0x%04lX",
             static_cast<unsigned long>(
                 SendMessageA(edit, WM_GETDLGCODE, probes[index], reinterpret_cast<LPARAM>(&keyMessage))));
        std::snprintf(key, sizeof key, "keys.button.WM_GETDLGCODE.%s", probeNames[index]);
        Fact(key, "0x%04lX",
             static_cast<unsigned long>(
                 SendMessageA(okButton, WM_GETDLGCODE, probes[index], reinterpret_cast<LPARAM>(&keyMessage))));
    }
}

// One step of the key script: its name, where the focus is put first (0 to leave it), and the keys.
struct KeyStep {
    const char* name;
    int focusFirst;
    std::vector<WORD> presses;  // each pressed and released in turn
    bool withShift;
    // Leaves the key held, so that the pressed state is reported before a later upOnly step
    // releases it.
    bool downOnly;
    bool upOnly;
};

// The order is part of the script: a step with focus 0 starts wherever the one before left off.
// shift_tab_from_edit, for example, counts on tab_from_ok having moved the focus.
static const std::vector<KeyStep>& KeySteps() {
    static const std::vector<KeyStep> steps = {
        {"after_SetForegroundWindow", 0, {}, false, false, false},
        {"tab_from_ok", 0, {VK_TAB}, false, false, false},
        {"shift_tab_from_edit", 0, {VK_TAB}, true, false, false},
        {"enter_on_ok", IDOK, {VK_RETURN}, false, false, false},
        {"focus_edit_by_WM_NEXTDLGCTL", IDC_NAME_EDIT, {}, false, false, false},
        {"enter_on_edit", 0, {VK_RETURN}, false, false, false},
        {"escape_on_edit", 0, {VK_ESCAPE}, false, false, false},
        {"escape_on_ok", IDOK, {VK_ESCAPE}, false, false, false},
        {"space_down_on_ok", IDOK, {VK_SPACE}, false, true, false},
        {"space_up_on_ok", 0, {VK_SPACE}, false, false, true},
        {"up_on_ok", IDOK, {VK_UP}, false, false, false},
        {"down_on_ok", IDOK, {VK_DOWN}, false, false, false},
        {"left_on_ok", IDOK, {VK_LEFT}, false, false, false},
        {"right_on_ok", IDOK, {VK_RIGHT}, false, false, false},
        {"focus_edit_then_home", IDC_NAME_EDIT, {VK_HOME}, false, false, false},
        {"up_on_edit", 0, {VK_UP}, false, false, false},
        {"down_on_edit", 0, {VK_DOWN}, false, false, false},
        {"right_on_edit", 0, {VK_RIGHT}, false, false, false},
        {"left_on_edit", 0, {VK_LEFT}, false, false, false},
        {"space_down_up_on_ok_by_keys", IDOK, {VK_SPACE}, false, false, false},
        {"tab_from_edit_by_keys", IDC_NAME_EDIT, {VK_TAB}, false, false, false},
        {"tab_from_ok_again", 0, {VK_TAB}, false, false, false},
    };
    return steps;
}

// Commands are only recorded, never acted on, so Enter and Escape can be tried repeatedly in the
// same dialog. Only the end of the script closes it.
static INT_PTR CALLBACK KeyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageA(dialog, IDC_NAME_EDIT, EM_SETSEL, 0, -1);
        SetTimer(dialog, 88, 250, nullptr);
        // TRUE leaves the initial focus to the dialog manager.
        return TRUE;
    }
    if (message == WM_COMMAND) {
        HWND from = reinterpret_cast<HWND>(lParam);
        char key[96];
        std::snprintf(key, sizeof key, "keys.command.%02d", commandCount++);
        // A command may carry no control handle; it is then printed as null and 0, without asking
        // for an ID.
        Fact(key, "during=%s wParam=0x%08lX (id=%d code=%d) lParam=%s%d", keyStepName,
             static_cast<unsigned long>(wParam), LOWORD(wParam), HIWORD(wParam),
             from == nullptr ? "null" : "hwnd-of-id-", from == nullptr ? 0 : GetDlgCtrlID(from));
        return TRUE;
    }
    if (message == WM_TIMER && wParam == 88) {
        ReportKeyState(dialog);
        const std::vector<KeyStep>& steps = KeySteps();
        // Tested after the report, so the last step's result is still recorded.
        if (static_cast<std::size_t>(keyStep) >= steps.size()) {
            KillTimer(dialog, 88);
            ReportDialogCodes(dialog);
            EndDialog(dialog, 7);
            return TRUE;
        }
        // The index is taken before it is raised, so keyStep is 1 only while the first step runs
        // and the dialog is brought to the foreground just once.
        const KeyStep& step = steps[static_cast<std::size_t>(keyStep++)];
        keyStepName = step.name;
        if (keyStep == 1) SetForegroundWindow(dialog);
        if (step.focusFirst != 0) FocusControl(dialog, step.focusFirst);
        if (step.withShift) ProbeKey(VK_SHIFT, false);
        for (WORD key : step.presses) {
            // With neither flag set, each key goes down and up before the next one starts.
            if (!step.upOnly) ProbeKey(key, false);
            if (!step.downOnly) ProbeKey(key, true);
        }
        if (step.withShift) ProbeKey(VK_SHIFT, true);
        return TRUE;
    }
    return FALSE;
}

// Blocks in DialogBoxParamA until the script ends the dialog, whose 7 becomes the reported result.
// The counters are set only by their initialisers, so the script plays in full on the first call
// only.
void MeasureKeys() {
    Fact("keys.method", "%s", "key input while the dialog is foreground; focus set up with WM_NEXTDLGCTL");
    INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_NAME), mainWindow, KeyDialogProc, 0);
    Fact("keys.DialogBoxParamA_return", "%d", static_cast<int>(result));
    PumpFor(100);
}
