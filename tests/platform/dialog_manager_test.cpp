// Dialogs from the program's templates: their sizes and places as gravola.exe's under Wine; the dialog manager's keys.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "headless.h"
#include "resource.h"
#include "test_window.h"

namespace {

// The title "owner" is how the modal test and EndingOnOkProc find this window's surface, so the
// strings must stay in step. The style has a system menu and a minimise box but no maximise box,
// which the modal test checks in the surface's frame. The caller destroys the window.
HWND MakeOwner() {
    return MakeShownWindow("owner", DefWindowProcA, "owner", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 200, 450);
}

// Answering TRUE to WM_INITDIALOG leaves the first focus to the dialog manager, which the layout
// test checks. FALSE for the other messages leaves them to the default dialog handling.
INT_PTR CALLBACK AcceptingProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Gives the control's outer rectangle, borders included, because GetWindowRect measures the whole
// window. It answers in screen coordinates, so both corners are moved into the dialog's client
// area.
RECT RectInClient(HWND dialog, HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ScreenToClient(dialog, &corners[0]);
    ScreenToClient(dialog, &corners[1]);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// RECT has no comparison of its own. As text, two rectangles compare in one EXPECT_EQ, and a
// failure prints all four edges in the order left, top, right, bottom.
std::string Describe(const RECT& rect) {
    return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right) + " " +
           std::to_string(rect.bottom);
}

struct ControlPlace {
    int id;
    RECT rect;  // in the dialog's client area
};

struct DialogPlace {
    int templateId;
    const char* caption;
    // The outer size, frame and caption included. In each row of the table it is 6 wider and 25
    // taller than the client size, as 341 x 49 against 335 x 24.
    SIZE window;
    SIZE client;
    bool centred;                        // on the work area; else the client origin lies at the owner's client origin
    // Halves are rounded down: for the Name dialog (1024 - 341) / 2 = 341.5 gives 341, and (768 -
    // 49) / 2 = 359.5 gives 359.
    POINT centredAt;                     // the window's top-left when centred
    std::vector<ControlPlace> controls;  // in template order, labels (-1) included
};

// Measured once from gravola.exe's dialogs under Wine (win98, the fonts-wine faces in the prefix), on a 1024 x 768
// screen.
// clang-format off
const DialogPlace kWinePlaces[] = {
    {IDD_NAME, "Name:", {341, 49}, {335, 24}, true, {341, 359}, {{IDOK, {267, 3, 330, 23}}, {IDC_NAME_EDIT, {6, 3, 261, 21}}}},
    {IDD_HISCORES, "Hi - scores", {332, 92}, {326, 67}, false, {0, 0},
     {{IDOK, {3, 42, 324, 65}}, {IDC_HS_NAME, {3, 16, 189, 36}}, {IDC_HS_SCORE, {192, 16, 321, 36}}, {-1, {3, 0, 144, 15}},
      {-1, {192, 0, 291, 15}}}},
    {IDD_ABOUT, "About", {366, 220}, {360, 195}, false, {0, 0},
     {{IDOK, {306, 153, 360, 195}}, {-1, {3, 3, 357, 45}}, {-1, {6, 49, 90, 62}}, {IDC_ABOUT_EMAIL, {6, 63, 189, 81}},
      {-1, {6, 85, 78, 101}}, {IDC_ABOUT_WEB, {6, 98, 189, 118}}, {-1, {324, 117, 356, 149}}, {-1, {6, 120, 297, 188}}}},
};
// clang-format on

TEST(DialogLayoutTest, EachDialogAndControlHasTheSizeAndPlaceItHasUnderWine) {
    // Must come before the dialogs are made, since the centred one is placed by the work area and
    // its expected position holds for this size only.
    HeadlessSetWorkArea(1024, 768);
    HWND owner = MakeOwner();
    POINT ownerOrigin = {0, 0};
    ClientToScreen(owner, &ownerOrigin);
    for (const DialogPlace& place : kWinePlaces) {
        HWND dialog =
            CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(place.templateId), owner, AcceptingProc, 0);
        ASSERT_NE(nullptr, dialog) << place.caption;
        RECT window, client;
        GetWindowRect(dialog, &window);
        GetClientRect(dialog, &client);
        EXPECT_EQ(place.window.cx, window.right - window.left) << place.caption;
        EXPECT_EQ(place.window.cy, window.bottom - window.top) << place.caption;
        // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
        EXPECT_EQ(place.client.cx, client.right) << place.caption;
        EXPECT_EQ(place.client.cy, client.bottom) << place.caption;
        POINT origin = {0, 0};
        ClientToScreen(dialog, &origin);
        if (place.centred) {
            EXPECT_EQ(place.centredAt.x, window.left) << place.caption;
            EXPECT_EQ(place.centredAt.y, window.top) << place.caption;
        } else {
            EXPECT_EQ(ownerOrigin.x, origin.x) << place.caption;
            EXPECT_EQ(ownerOrigin.y, origin.y) << place.caption;
        }
        // Walks the children by sibling order and expects it to match the template's, so the check
        // covers the order of the controls as well as their places. Labels share the id -1 and
        // could not be told apart with GetDlgItem.
        HWND control = GetWindow(dialog, GW_CHILD);
        for (const ControlPlace& expected : place.controls) {
            ASSERT_NE(nullptr, control) << place.caption << ": fewer controls than the template";
            EXPECT_EQ(expected.id, GetDlgCtrlID(control)) << place.caption;
            EXPECT_EQ(Describe(expected.rect), Describe(RectInClient(dialog, control)))
                << place.caption << ", control " << expected.id;
            control = GetWindow(control, GW_HWNDNEXT);
        }
        EXPECT_EQ(GetDlgItem(dialog, IDOK), GetFocus()) << place.caption << ": the focus starts on the button";
        // DM_GETDEFID packs the default button's id in the low word and DC_HASDEFID in the high
        // word.
        EXPECT_EQ(MAKELONG(IDOK, DC_HASDEFID), SendMessageA(dialog, DM_GETDEFID, 0, 0)) << place.caption;
        DestroyWindow(dialog);
    }
    DestroyWindow(owner);
}

TEST(DialogLayoutTest, BorderedEditBoxesTakeTheSunkenEdgeInstead) {
    HWND owner = MakeOwner();
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_NAME), owner, AcceptingProc, 0);
    HWND edit = GetDlgItem(dialog, IDC_NAME_EDIT);
    // The WS_BORDER bit is absent here; the edge shows up in the extended style instead.
    EXPECT_EQ(0x50010000, GetWindowLongA(edit, GWL_STYLE));
    EXPECT_EQ(WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY, GetWindowLongA(edit, GWL_EXSTYLE));
    RECT client;
    GetClientRect(edit, &client);
    // The box is 255 x 18 outside (6, 3 to 261, 21 in the table). The sunken edge takes two pixels
    // on each side, leaving 251 x 14.
    EXPECT_EQ("0 0 251 14", Describe(client));
    DestroyWindow(dialog);
    DestroyWindow(owner);
}

TEST(DialogLayoutTest, AControlMadeLaterLiesOverAnEarlierOneWhereTheyOverlap) {
    HWND owner = MakeOwner();
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUT), owner, AcceptingProc, 0);
    // Pending paints are dispatched first, because the pixels read below exist only once the
    // dialog and its controls have drawn themselves.
    MSG message;
    while (PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&message);
    // The "WWW:" label reaches three rows into the web address box below it, whose sunken edge stays whole.
    HDC dc = GetDC(dialog);
    // The label covers rows 85 to 100 and the box starts at row 98, so they share rows 98 to 100.
    // Column 20 lies inside both, and the two rows read are the outer and inner lines of the box's
    // edge.
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), GetPixel(dc, 20, 98)) << "the box's top edge under the label";
    EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), GetPixel(dc, 20, 99));
    ReleaseDC(dialog, dc);
    DestroyWindow(dialog);
    DestroyWindow(owner);
}

// What the Name dialog's procedure saw of WM_COMMAND, and where the focus was after each key.
struct Command {
    WPARAM wParam;
    LPARAM lParam;
};
// Filled by RecordingNameProc, which has no other way to hand results to the test; emptied before
// each key case.
std::vector<Command> commands;

// Records clicks but never ends the dialog, so its focus and controls can still be examined after
// Enter or Escape. Returning TRUE from WM_INITDIALOG lets the focus start on the OK button.
INT_PTR CALLBACK RecordingNameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageA(dialog, IDC_NAME_EDIT, EM_SETSEL, 0, -1);
        return TRUE;
    }
    // BN_CLICKED is 0, so this also keeps the commands that come from a key and not a control,
    // such as IDCANCEL from Escape. The edit box's own notifications have a non-zero high word and
    // are left out.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) commands.push_back({wParam, lParam});
    return FALSE;
}

struct KeyCase {
    const char* what;
    bool startOnEdit;
    unsigned key;
    unsigned modifier;       // held around the key, 0 for none
    int focusAfter;          // the control with the focus afterwards
    // Enter on the edit gives IDOK although the focus stays put, because the dialog manager
    // presses the default button.
    WPARAM command;          // the WM_COMMAND the key gave, 0 for none
    bool commandFromButton;  // its lParam is the OK button, else null
};

TEST(DialogManagerTest, KeysMoveTheFocusAndPressTheButtonsAsUnderWine) {
    const KeyCase cases[] = {
        {"Tab from OK", false, VK_TAB, 0, IDC_NAME_EDIT, 0, false},
        {"Shift+Tab from the edit", true, VK_TAB, VK_SHIFT, IDOK, 0, false},
        {"Enter on OK", false, VK_RETURN, 0, IDOK, IDOK, true},
        {"Enter on the edit", true, VK_RETURN, 0, IDC_NAME_EDIT, IDOK, true},
        {"Escape", false, VK_ESCAPE, 0, IDOK, IDCANCEL, false},
        {"Alt+F4 on OK", false, VK_F4, VK_MENU, IDOK, IDCANCEL, false},
        {"Space on OK", false, VK_SPACE, 0, IDOK, IDOK, true},
        {"Down on OK", false, VK_DOWN, 0, IDC_NAME_EDIT, 0, false},
        {"Left on the edit", true, VK_LEFT, 0, IDC_NAME_EDIT, 0, false},
    };
    HWND owner = MakeOwner();
    for (const KeyCase& c : cases) {
        commands.clear();
        HWND dialog =
            CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_NAME), owner, RecordingNameProc, 0);
        // With TRUE as lParam, wParam is the handle of the control to focus. Unlike a bare
        // SetFocus, this message also keeps the default button's state right.
        if (c.startOnEdit)
            SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_NAME_EDIT)), TRUE);
        BackendEvent event = {};
        event.kind = BACKEND_KEY_DOWN;
        // The modifier goes down before the key and comes up after it, so Shift+Tab and Alt+F4 are
        // seen as held combinations. One event structure is reused for all of these steps.
        if (c.modifier) {
            event.virtualKey = c.modifier;
            HeadlessQueueEvent(event, BackendNow());
        }
        event.virtualKey = c.key;
        event.character = c.key == VK_SPACE ? ' ' : 0;
        HeadlessQueueEvent(event, BackendNow());
        event.kind = BACKEND_KEY_UP;
        HeadlessQueueEvent(event, BackendNow());
        if (c.modifier) {
            event.virtualKey = c.modifier;
            HeadlessQueueEvent(event, BackendNow());
        }
        MSG message;
        // Runs until both the backend's events and the message queue are empty. An event may yield
        // no message, in which case the loop simply looks again.
        while (HeadlessPendingEvents() > 0 || PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) continue;
            // IsDialogMessageA dispatches what it handles, so only the messages it refuses are
            // translated and dispatched here; doing both would deliver a key twice.
            if (!IsDialogMessageA(dialog, &message)) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
        }
        // If the dialog were gone, GetDlgItem and GetFocus could both give null and the focus
        // check would pass for nothing.
        ASSERT_NE(nullptr, GetDlgItem(dialog, IDOK)) << c.what << ": the OK button is gone";
        EXPECT_EQ(GetDlgItem(dialog, c.focusAfter), GetFocus()) << c.what;
        if (c.command) {
            // Stops the case before commands[0] is read from an empty vector, and also catches a
            // button pressed twice.
            ASSERT_EQ(1u, commands.size()) << c.what;
            EXPECT_EQ(c.command, commands[0].wParam) << c.what;
            EXPECT_EQ(c.commandFromButton ? reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)) : 0, commands[0].lParam)
                << c.what;
        } else {
            EXPECT_TRUE(commands.empty()) << c.what;
        }
        // Applies to Tab and Down from OK: arriving in the edit box by keyboard selects its text,
        // here nine characters. The 99s show up if EM_GETSEL fills nothing in.
        if (c.focusAfter == IDC_NAME_EDIT && !c.startOnEdit) {
            DWORD start = 99, end = 99;
            SendDlgItemMessageA(dialog, IDC_NAME_EDIT, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(0u, start) << c.what << ": the whole text is selected";
            EXPECT_EQ(9u, end) << c.what;
        }
        DestroyWindow(dialog);
    }
    DestroyWindow(owner);
}

// What the desktop is told while a modal dialog runs: seen from inside the dialog, and after it.
struct DesktopDuringDialog {
    // The defaults here and for the activations are the opposite of what the test expects, so it
    // fails if the dialog procedure never records anything.
    bool ownerEnabled = true;
    SurfaceFrame dialogFrame = {};
    int dialogActivations = 0;
};
DesktopDuringDialog duringDialog;

INT_PTR CALLBACK EndingOnOkProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        // Posted, not sent, so the command is handled by the modal loop after initialisation has
        // finished. Sent directly, it would end the dialog before it was shown.
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    if (message == WM_COMMAND && wParam == IDOK) {
        const HeadlessSurface* owner = HeadlessSurfaceTitled("owner");
        const HeadlessSurface* shown = HeadlessSurfaceTitled("Hi - scores");
        // Values are copied while the dialog is still up, since its surface is read by the test
        // only after DialogBoxParamA has returned.
        duringDialog = {owner && owner->enabled, shown ? shown->desktopFrame : SurfaceFrame{},
                        shown ? shown->activations : 0};
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    return FALSE;
}

TEST(DialogDesktopTest, AModalDialogBelongsToItsOwnerAndGivesItTheKeyboardBackWhenItEnds) {
    HWND owner = MakeOwner();
    const HeadlessSurface* ownerSurface = HeadlessSurfaceTitled("owner");
    ASSERT_NE(nullptr, ownerSurface);
    // The id, kept from before the dialog opens, is compared with the dialog's recorded owner and
    // the active surface, and later indexes HeadlessSurfaces().
    const int ownerId = ownerSurface->id;
    const SurfaceFrame ownerFrame = ownerSurface->desktopFrame;
    EXPECT_FALSE(ownerFrame.dialog);
    EXPECT_EQ(-1, ownerFrame.owner);
    EXPECT_TRUE(ownerFrame.closeBox && ownerFrame.minimizeBox && !ownerFrame.maximizeBox)
        << "a system menu with a minimise box and no maximise box";
    EXPECT_EQ(ownerId, HeadlessActiveSurface());

    // Does not return until EndingOnOkProc ends the dialog, so the checks below mix what was
    // recorded during it with the state after it.
    EXPECT_EQ(IDOK,
              DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_HISCORES), owner, EndingOnOkProc, 0));
    EXPECT_FALSE(duringDialog.ownerEnabled) << "the owner waits for its dialog";
    EXPECT_TRUE(duringDialog.dialogFrame.dialog);
    EXPECT_EQ(ownerId, duringDialog.dialogFrame.owner);
    EXPECT_FALSE(duringDialog.dialogFrame.closeBox || duringDialog.dialogFrame.minimizeBox ||
                 duringDialog.dialogFrame.maximizeBox)
        << "no system menu, so no buttons in the caption";
    EXPECT_EQ(1, duringDialog.dialogActivations) << "the dialog took the keyboard when it was shown";
    EXPECT_TRUE(HeadlessSurfaces()[static_cast<std::size_t>(ownerId)].enabled);
    EXPECT_EQ(ownerId, HeadlessActiveSurface()) << "the owner has the keyboard again";
    DestroyWindow(owner);
}

}  // namespace
