// The push button, static and edit controls driven by messages, queued keys and clicks, and seen as pixels.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "controls_internal.h"
#include "gdi_internal.h"
#include "headless.h"
#include "resource.h"
#include "resources_internal.h"
#include "text_internal.h"
#include "window_internal.h"

namespace {

// Makes buttons, statics and edit boxes as children of one popup parent, works them, and reads the
// outcome back as WM_COMMAND notices, control state and pixels. ParentProc gathers the notices in
// commands and answers colour requests from staticBrush; both are shared by the tests, so SetUp
// resets them each time. Input takes two routes: SendMessageA acts on a control at once, while
// queued keys and mouse events do nothing until Pump dispatches them. Tests that loop over cases
// destroy each control before the next, so that focus, capture and notices start from a known
// state.
struct Command {
    WORD id;
    WORD code;
    HWND from;
};

std::vector<Command> commands;  // the WM_COMMAND notices the parent got
HBRUSH staticBrush;             // the parent's answer to WM_CTLCOLORSTATIC; null: the default one
// Used only while staticBrush is set, so SetUp has no need to reset it.
COLORREF staticTextColour;

// A WM_COMMAND from a control carries its id in the low word, the notice code in the high word and
// the control's handle in lParam. While staticBrush is null, colour requests fall through to the
// default answer.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        commands.push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        return 0;
    }
    if (message == WM_CTLCOLORSTATIC && staticBrush) {
        // The colour is set in the device context that came with the message; the returned brush
        // covers only the background.
        SetTextColor(reinterpret_cast<HDC>(wParam), staticTextColour);
        return reinterpret_cast<LRESULT>(staticBrush);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Make gives this id to each control, so where a test has several of them only the handle in a
// notice tells which one sent it.
constexpr int kId = 101;

// Where the Name dialog puts its edit box: 170 x 11 dialog units, 255 x 17 pixels with its sunken edge
// (client 251 x 13).
constexpr RECT kNameBox = {6, 3, 261, 21};
// And its OK button: 42 x 12 units, 63 x 18 pixels.
constexpr RECT kOkButton = {267, 3, 330, 23};

class ControlsTest : public ::testing::Test {
protected:
    HWND parent = nullptr;

    void SetUp() override {
        // Window classes last as long as the process, while SetUp runs for each test, so they are
        // registered the first time only.
        static bool registered = false;
        if (!registered) {
            RegisterControlClasses();
            WNDCLASSA windowClass = {};
            windowClass.lpfnWndProc = ParentProc;
            // A class background given as a system colour needs the + 1, since colour 0 would
            // otherwise look like no brush.
            windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            windowClass.lpszClassName = "controls test parent";
            registered = RegisterClassA(&windowClass) != 0;
        }
        // A popup without a border has its client area at its own top-left corner, so child
        // positions are also positions on the parent's surface.
        parent = CreateWindowExA(0, "controls test parent", "controls", WS_POPUP | WS_VISIBLE, 0, 0, 400, 120, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, parent);
        commands.clear();
        staticBrush = nullptr;
        // Keeps text copied in one test from reaching the next.
        BackendSetClipboardText("");
    }

    void TearDown() override {
        // Keys still held at the desktop would carry over into the next test.
        ReleaseKey(VK_SHIFT);
        ReleaseKey(VK_CONTROL);
        // The key releases are only queued so far; they have to be dispatched before the parent
        // goes. Destroying the parent also destroys the controls a test has left.
        Pump();
        DestroyWindow(parent);
    }

    // Turns the rectangle into the position and size that window creation wants, then sets the
    // dialog's font, since the tests work out their expected positions in that face. A failure is
    // noted with EXPECT because gtest's ASSERT cannot be used in a function that returns a value.
    HWND Make(const char* className, const char* text, DWORD style, const RECT& at, DWORD exStyle = 0) {
        HWND control =
            CreateWindowExA(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, at.left, at.top,
                            at.right - at.left, at.bottom - at.top, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kId)), GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(nullptr, control) << className;
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(StockFontOfFace(FACE_MS_SANS_SERIF)), FALSE);
        return control;
    }
    // The rectangle is 255 x 18, and the sunken edge takes two pixels on each side, which leaves a
    // client area of 251 x 14. The default text has nine characters, so 9 is the end of the text
    // in the selection tests.
    HWND MakeNameBox(DWORD style = 0, const char* text = "Anonymous") {
        return Make("Edit", text, WS_TABSTOP | ES_LEFT | style, kNameBox, WS_EX_CLIENTEDGE);
    }
    // The button comes out 63 x 20 pixels; the tests choose their inside and outside points by
    // that.
    HWND MakeOk(DWORD style = 0) {
        return Make("Button", "OK", WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | style, kOkButton);
    }

    // Hands everything queued to the windows, as a message loop does, paints included.
    static void Pump() {
        MSG message;
        // Goes on until the queue is empty, so messages posted while others are handled, such as
        // the WM_CHAR that TranslateMessage makes from a key, are dealt with in the same call.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    // Only queues the event. The character is what the key types, or 0 for a key that types
    // nothing; Pump has to follow before a control notices.
    static void QueueKey(BackendEventKind kind, unsigned key, unsigned char character = 0) {
        BackendEvent event = {};
        event.kind = kind;
        event.virtualKey = key;
        event.character = character;
        HeadlessQueueEvent(event, BackendNow());
    }
    static void HoldKey(unsigned key) { QueueKey(BACKEND_KEY_DOWN, key); }
    static void ReleaseKey(unsigned key) { QueueKey(BACKEND_KEY_UP, key); }
    // Unlike HoldKey and ReleaseKey this also pumps, so events queued earlier are handled first
    // and the control has reacted on return.
    static void PressKey(unsigned key, unsigned char character = 0) {
        HeadlessQueueKeyPress(key, character, BackendNow());
        Pump();
    }
    // A key pressed with Ctrl or Shift held.
    static void PressWith(unsigned modifier, unsigned key) {
        // All events are queued before the one Pump, so the modifier counts as held only because
        // key state follows the messages in their order, not the end of the queue.
        HoldKey(modifier);
        HeadlessQueueKeyPress(key, 0, BackendNow());
        ReleaseKey(modifier);
        Pump();
    }
    // A mouse event at a point of a control's client area.
    void Mouse(BackendEventKind kind, HWND control, int x, int y) {
        POINT at = {x, y};
        // The event carries a place on the parent's surface, so the control's point is mapped
        // first: (10, 5) in the OK button becomes (277, 8). Points beyond the control are allowed,
        // which is how a drag leaves it.
        MapWindowPoints(control, parent, &at, 1);
        BackendEvent event = {};
        event.kind = kind;
        event.surface = WindowFromHandle(parent)->surface;
        event.x = at.x;
        event.y = at.y;
        event.button = 1;
        HeadlessQueueEvent(event, BackendNow());
        Pump();
    }

    // The colour of a pixel of a control's client area once everything is painted.
    COLORREF PixelOf(HWND control, int x, int y) {
        // Paints are put off until asked for, so without this the pixel could still show the state
        // before the last message.
        UpdateWindow(parent);
        HDC dc = GetDC(control);
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(control, dc);
        return colour;
    }
    // The box around the pixels of one colour in a part of a control's client area (null: all of it); empty when
    // there are none.
    RECT BoxOf(HWND control, COLORREF colour, const RECT* within = nullptr) {
        RECT area;
        GetClientRect(control, &area);
        if (within) IntersectRect(&area, &area, within);
        // Starts inside out, so the first match sets all four sides: a single pixel at (5, 7)
        // gives 5 7 6 8. Right and bottom lie one past the last pixel, as in any RECT.
        RECT box = {area.right, area.bottom, area.left, area.top};
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (PixelOf(control, x, y) != colour) continue;
                box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                       std::max<LONG>(box.bottom, y + 1)};
            }
        }
        // With no match the box is still inside out; it is made empty so that IsRectEmpty and the
        // text 0 0 0 0 work on it.
        if (box.right <= box.left) SetRectEmpty(&box);
        return box;
    }

    // Counts whatever has gathered since commands was last cleared, from any control, so tests
    // clear it between cases.
    int CommandsWithCode(WORD code) const {
        return static_cast<int>(
            std::count_if(commands.begin(), commands.end(), [code](const Command& c) { return c.code == code; }));
    }
};

std::string TextOf(HWND control) {
    // Zeroed first, so a call that copies nothing gives an empty string. Texts beyond 511
    // characters would be cut.
    char text[512] = {};
    GetWindowTextA(control, text, sizeof text);
    return text;
}

// The comparison and the output operator let gtest compare selections and print them when they
// differ.
struct Selection {
    DWORD start, end;
    bool operator==(const Selection&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Selection& s) { return out << s.start << "," << s.end; }

Selection SelectionOf(HWND edit) {
    // Starts at a value none of the tests expects, so an edit box that leaves the pointers alone
    // shows up as 99,99 and does not pass for an empty selection.
    Selection selection = {99, 99};
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selection.start), reinterpret_cast<LPARAM>(&selection.end));
    return selection;
}

// RECT has no comparison of its own; tests compare these texts, which also makes a failure
// readable.
std::string Describe(const RECT& rect) {
    return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right) + " " +
           std::to_string(rect.bottom);
}

// Measures in the same face that Make gives the controls, so expected positions follow the font
// and need no fixed numbers.
int WidthInDialogFace(const char* text) {
    return TextWidthInFace(FACE_MS_SANS_SERIF, text, static_cast<int>(std::strlen(text)));
}

// ---- Push button ----

TEST_F(ControlsTest, ButtonClicksWhenTheMouseIsReleasedOverIt) {
    struct MouseCase {
        const char* what;
        std::vector<POINT> movesWhileHeld;
        POINT release;
        bool pushedBeforeRelease;
        int clicks;
    };
    // The button is 63 x 20, so x = 80 and x = -5 lie outside and (20, 9) inside. What counts is
    // where the mouse is at the release, not whether it ever left.
    const MouseCase cases[] = {
        {"press and release inside", {}, {10, 5}, true, 1},
        {"moved out and released outside", {{80, 5}}, {80, 5}, false, 0},
        {"moved out and back in", {{80, 5}, {20, 9}}, {20, 9}, true, 1},
        {"moved out, released outside after being back", {{20, 9}, {-5, 9}}, {-5, 9}, false, 0},
    };
    for (const MouseCase& c : cases) {
        HWND button = MakeOk();
        commands.clear();
        Mouse(BACKEND_MOUSE_DOWN, button, 10, 5);
        EXPECT_EQ(button, GetFocus()) << c.what << ": a press takes the focus";
        EXPECT_EQ(button, GetCapture()) << c.what << ": and the capture";
        // While the button has the capture it gets these moves even when they lie outside it, and
        // so can show itself raised and pushed again.
        for (POINT move : c.movesWhileHeld) Mouse(BACKEND_MOUSE_MOVE, button, move.x, move.y);
        const LRESULT state = SendMessageA(button, BM_GETSTATE, 0, 0);
        EXPECT_EQ(c.pushedBeforeRelease, (state & BST_PUSHED) != 0) << c.what;
        EXPECT_NE(0, state & BST_FOCUS) << c.what;
        EXPECT_EQ(0, CommandsWithCode(BN_CLICKED)) << c.what << ": nothing before the release";
        Mouse(BACKEND_MOUSE_UP, button, c.release.x, c.release.y);
        EXPECT_EQ(c.clicks, CommandsWithCode(BN_CLICKED)) << c.what;
        // Cases without a click leave the list empty, and back() needs at least one entry.
        if (!commands.empty()) {
            EXPECT_EQ(kId, commands.back().id) << c.what;
            EXPECT_EQ(button, commands.back().from) << c.what;
        }
        EXPECT_EQ(0, SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) << c.what << ": released";
        EXPECT_EQ(nullptr, GetCapture()) << c.what;
        DestroyWindow(button);
    }
}

TEST_F(ControlsTest, SpacePressesTheFocusedButtonAndClicksOnKeyUp) {
    HWND button = MakeOk();
    SetFocus(button);
    QueueKey(BACKEND_KEY_DOWN, VK_SPACE, ' ');
    Pump();
    EXPECT_NE(0, SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) << "held down";
    EXPECT_TRUE(commands.empty()) << "nothing on key down";
    QueueKey(BACKEND_KEY_UP, VK_SPACE);
    Pump();
    // Exactly one notice, although the button gained the focus as well: without BS_NOTIFY a button
    // does not report focus changes.
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(BN_CLICKED, commands[0].code);
    EXPECT_EQ(button, commands[0].from);
    EXPECT_EQ(0, SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
}

TEST_F(ControlsTest, BmClickClicksAnEnabledButtonOnly) {
    HWND button = MakeOk();
    SendMessageA(button, BM_CLICK, 0, 0);
    ASSERT_EQ(1u, commands.size());
    EXPECT_EQ(kId, commands[0].id);
    EXPECT_EQ(BN_CLICKED, commands[0].code);
    EXPECT_EQ(button, commands[0].from);

    commands.clear();
    EnableWindow(button, FALSE);
    SendMessageA(button, BM_CLICK, 0, 0);
    // These go straight to the button, past the input routing that passes over disabled windows,
    // so the button itself has to refuse them.
    SendMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageA(button, WM_LBUTTONUP, 0, 0);
    SendMessageA(button, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageA(button, WM_KEYUP, VK_SPACE, 0);
    EXPECT_TRUE(commands.empty()) << "a disabled button takes no input";
}

TEST_F(ControlsTest, BmSetStyleSwitchesTheDefaultFrameAndDialogCode) {
    HWND button = MakeOk();
    // WM_GETDLGCODE as Wine answers it before and after the button becomes the default one.
    EXPECT_EQ(0x2020, SendMessageA(button, WM_GETDLGCODE, 0, 0));
    SendMessageA(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    // The answer is DLGC_BUTTON, 0x2000, with 0x10 for the default button; an ordinary push button
    // has 0x20 in its place. A dialog reads these bits to find the button that Enter presses.
    EXPECT_EQ(0x2010, SendMessageA(button, WM_GETDLGCODE, 0, 0));
    // The push button types take up only the low bits of the style, so WS_TABSTOP and BS_CENTER
    // have to come through the change.
    EXPECT_EQ(static_cast<LONG>(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CENTER | BS_DEFPUSHBUTTON),
              GetWindowLongA(button, GWL_STYLE))
        << "only the type changes";
    EXPECT_EQ(GetSysColor(COLOR_WINDOWFRAME), PixelOf(button, 0, 0)) << "the default button's frame";
    // Setting the type back has to remove the black frame too, so the corner shows the raised
    // edge's white again.
    SendMessageA(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_EQ(0x2020, SendMessageA(button, WM_GETDLGCODE, 0, 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), PixelOf(button, 0, 0));
}

TEST_F(ControlsTest, ButtonIsDrawnInTheClassicLook) {
    struct Pixel {
        int x, y;
        int colourIndex;  // a system colour; -1: the face's colour inverted (a focus dot)
    };
    struct LookCase {
        const char* what;
        DWORD style;
        bool focused, pushed;
        std::vector<Pixel> pixels;
    };
    // 63 and 20; the cases count from the far edges, so w - 1 is the last column and h - 1 the
    // last row.
    const int w = kOkButton.right - kOkButton.left, h = kOkButton.bottom - kOkButton.top;
    // clang-format off
    const LookCase cases[] = {
        {"raised: white and black outside, light and grey inside", 0, false, false,
         {{0, 0, COLOR_BTNHIGHLIGHT}, {w - 2, 0, COLOR_BTNHIGHLIGHT}, {w - 1, 0, COLOR_3DDKSHADOW}, {0, h - 1, COLOR_3DDKSHADOW},
          {w - 1, h - 1, COLOR_3DDKSHADOW}, {1, 1, COLOR_3DLIGHT}, {w - 2, 1, COLOR_BTNSHADOW}, {1, h - 2, COLOR_BTNSHADOW},
          {2, 2, COLOR_BTNFACE}, {w - 3, h - 3, COLOR_BTNFACE}}},
        {"focused: dots every other pixel two pixels in", 0, true, false,
         {{2, 2, -1}, {3, 2, COLOR_BTNFACE}, {4, 2, -1}, {2, 3, COLOR_BTNFACE}, {2, 4, -1}, {w - 3, 2, -1}, {3, h - 3, -1},
          {0, 0, COLOR_BTNHIGHLIGHT}}},
        {"default: a black frame, then the raised edge", BS_DEFPUSHBUTTON, false, false,
         {{0, 0, COLOR_WINDOWFRAME}, {w - 1, h - 1, COLOR_WINDOWFRAME}, {1, 1, COLOR_BTNHIGHLIGHT}, {w - 2, h - 2, COLOR_3DDKSHADOW},
          {2, 2, COLOR_3DLIGHT}}},
        {"pushed: sunken", 0, false, true,
         {{0, 0, COLOR_BTNSHADOW}, {w - 1, h - 1, COLOR_BTNHIGHLIGHT}, {1, 1, COLOR_3DDKSHADOW}, {w - 2, h - 2, COLOR_3DLIGHT}}},
        {"pushed default: the black frame and a flat grey ring", BS_DEFPUSHBUTTON, false, true,
         {{0, 0, COLOR_WINDOWFRAME}, {1, 1, COLOR_BTNSHADOW}, {w - 2, h - 2, COLOR_BTNSHADOW}, {2, 2, COLOR_BTNFACE}}},
    };
    // clang-format on
    for (const LookCase& c : cases) {
        HWND button = MakeOk(c.style);
        if (c.focused) SetFocus(button);
        // Sets the pushed look without mouse or key, so the focus and the capture stay out of the
        // picture.
        SendMessageA(button, BM_SETSTATE, c.pushed, 0);
        for (const Pixel& pixel : c.pixels) {
            // A focus dot inverts what lies under it: a face of C0C0C0 would give 3F3F3F.
            const COLORREF expected =
                pixel.colourIndex < 0 ? (GetSysColor(COLOR_BTNFACE) ^ 0xFFFFFF) : GetSysColor(pixel.colourIndex);
            EXPECT_EQ(expected, PixelOf(button, pixel.x, pixel.y)) << c.what << " at " << pixel.x << "," << pixel.y;
        }
        DestroyWindow(button);
        // Puts the focus in a known place, so the next button does not start with focus dots its
        // case does not expect.
        SetFocus(parent);
    }
}

TEST_F(ControlsTest, ButtonTextIsCentredMovesWhenPushedAndIsEmbossedWhenDisabled) {
    HWND button = MakeOk();
    const int w = kOkButton.right - kOkButton.left, h = kOkButton.bottom - kOkButton.top;
    const RECT face = {3, 3, w - 3, h - 3};  // inside the edges, which share the text's colours
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    const RECT up = BoxOf(button, text, &face);
    ASSERT_FALSE(IsRectEmpty(&up));
    // Where the text's cell starts when centred. The ink is only required to lie inside the cell,
    // since a glyph may leave blank columns or rows at its edges.
    const int left = (w - WidthInDialogFace("OK")) / 2, top = (h - MetricsOfFace(FACE_MS_SANS_SERIF).height) / 2;
    EXPECT_GE(up.left, left) << "centred across: " << Describe(up);
    EXPECT_LE(up.right, left + WidthInDialogFace("OK")) << Describe(up);
    EXPECT_GE(up.top, top) << "centred up and down: " << Describe(up);
    EXPECT_LE(up.bottom, top + MetricsOfFace(FACE_MS_SANS_SERIF).height) << Describe(up);

    SendMessageA(button, BM_SETSTATE, TRUE, 0);
    RECT down = BoxOf(button, text, &face);
    // Moved back by one pixel each way, the pushed text must cover exactly the box it had before.
    OffsetRect(&down, -1, -1);
    EXPECT_EQ(Describe(up), Describe(down)) << "pushed, one pixel right and down";

    SendMessageA(button, BM_SETSTATE, FALSE, 0);
    EnableWindow(button, FALSE);
    EXPECT_EQ("0 0 0 0", Describe(BoxOf(button, text, &face))) << "no plain text when disabled";
    EXPECT_EQ(Describe(up), Describe(BoxOf(button, GetSysColor(COLOR_BTNSHADOW), &face))) << "grey where the text was";
    // The grey and the white copy overlap, so only the white one's right and bottom edges are
    // compared, where the grey copy does not reach.
    const RECT white = BoxOf(button, GetSysColor(COLOR_BTNHIGHLIGHT), &face);
    EXPECT_EQ(up.right + 1, white.right) << "a white copy one pixel right: " << Describe(white);
    EXPECT_EQ(up.bottom + 1, white.bottom) << "and down: " << Describe(white);
}

// Measured under Wine with "OK" in 8-point MS Sans Serif: the first row of ink for each button height. The text
// sits one row higher than a plain DT_VCENTER would put it when the height is a multiple of four.
TEST_F(ControlsTest, ButtonTextRowIsWhereWinePutsItForEachHeight) {
    struct RowCase {
        int height;
        int firstInkRow;
    };
    // 16, 20 and 24 are the multiples of four. The step from 23 to 24 shows the rule: the button
    // grows by a pixel, yet the text stays in row 7. Heights 20, 23 and 42 are those of the three
    // buttons in the next test.
    const RowCase cases[] = {{16, 3}, {17, 4}, {20, 5}, {23, 7}, {24, 7}, {42, 17}};
    for (const RowCase& c : cases) {
        HWND button = Make("Button", "OK", BS_PUSHBUTTON | BS_CENTER, {10, 10, 73, 10 + c.height});
        // Leaves out three pixels on each side, where the edges use colours the text may share;
        // the returned box still counts from the button's top.
        const RECT face = {3, 3, 60, c.height - 3};
        const RECT ink = BoxOf(button, GetSysColor(COLOR_BTNTEXT), &face);
        EXPECT_EQ(c.firstInkRow, ink.top) << "a button " << c.height << " pixels high: expected the text's first row "
                                          << c.firstInkRow << ", got " << ink.top << " (" << Describe(ink) << ")";
        DestroyWindow(button);
    }
}

// Measured under Wine on the program's three buttons: the focus rectangle's dots run from its top-right corner,
// so the top-left corner is dotted when the rectangle's width is odd, whatever the button's place.
TEST_F(ControlsTest, FocusDotsRunFromTheTopRightCorner) {
    struct DotCase {
        const char* what;
        RECT at;
        bool cornerDotted;  // the focus rectangle's top-left pixel, (2, 2) in the button
    };
    // The focus rectangle lies two pixels in, so it is four narrower than the button: 63 gives 59
    // and 321 gives 317, both odd, while 54 gives 50. Counting back from the right corner in steps
    // of two reaches column 2 only for the odd widths.
    const DotCase cases[] = {
        {"the Name dialog's OK, 63 wide", {267, 3, 267 + 63, 3 + 20}, true},
        {"the About box's Ok, 54 wide", {306, 53, 306 + 54, 53 + 42}, false},
        {"the Hi-scores button, 321 wide", {3, 42, 3 + 321, 42 + 23}, true},
    };
    const COLORREF dot = GetSysColor(COLOR_BTNFACE) ^ 0xFFFFFF, face = GetSysColor(COLOR_BTNFACE);
    for (const DotCase& c : cases) {
        HWND button = Make("Button", "OK", WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER, c.at);
        SetFocus(button);
        const int right = c.at.right - c.at.left - 3;  // the focus rectangle's last column
        EXPECT_EQ(c.cornerDotted ? dot : face, PixelOf(button, 2, 2)) << c.what << ": the top-left corner";
        // Dots alternate along both sides, so each neighbour of the corner has to be the opposite
        // of the corner itself.
        EXPECT_EQ(c.cornerDotted ? face : dot, PixelOf(button, 3, 2)) << c.what << ": right of the top-left corner";
        EXPECT_EQ(c.cornerDotted ? face : dot, PixelOf(button, 2, 3)) << c.what << ": below the top-left corner";
        EXPECT_EQ(dot, PixelOf(button, right, 2)) << c.what << ": the top-right corner";
        DestroyWindow(button);
        SetFocus(parent);
    }
}

// ---- Static ----

TEST_F(ControlsTest, StaticTextWrapsAtWordsBreaksAtLineFeedsAndUsesTheParentsColours) {
    struct TextCase {
        const char* what;
        const char* text;
        int width;
        int lines;
    };
    const TextCase cases[] = {
        {"one line when it fits", "name score", 200, 1},
        {"wrapped at blanks when it does not", "name score name score", 40, 4},
        {"a line feed starts a line", "name\nscore", 200, 2},
        {"an overlong word keeps a line of its own", "nnnnnnnnnnnnnnnnnnnn", 30, 1},
    };
    // A stock object, which needs no deleting. Yellow on black keeps the text apart from the
    // background and from the default colours.
    staticBrush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    staticTextColour = RGB(255, 255, 0);
    const int lineHeight = MetricsOfFace(FACE_MS_SANS_SERIF).height;
    for (const TextCase& c : cases) {
        // Room for six lines, two more than any case expects, so a wrong extra line is drawn and
        // counted, not clipped away.
        HWND label = Make("Static", c.text, SS_LEFT | WS_GROUP, {3, 0, 3 + c.width, 6 * lineHeight});
        EXPECT_EQ(RGB(0, 0, 0), PixelOf(label, c.width - 1, 6 * lineHeight - 1)) << c.what << ": the parent's brush";
        int lines = 0;
        // Counts the line-high strips that hold at least one pixel in the text's colour. Both
        // inner loops stop at the first such pixel, and the bool adds 0 or 1.
        for (int line = 0; line < 6; ++line) {
            bool ink = false;
            for (int y = line * lineHeight; y < (line + 1) * lineHeight && !ink; ++y)
                for (int x = 0; x < c.width && !ink; ++x) ink = PixelOf(label, x, y) == staticTextColour;
            lines += ink;
        }
        EXPECT_EQ(c.lines, lines) << c.what;
        DestroyWindow(label);
    }
}

TEST_F(ControlsTest, StaticExpandsTabsAndDrawsMnemonicsUnlessNoPrefix) {
    struct TabCase {
        const char* what;
        const char* text;
        DWORD style;
        int inkRight;  // the right edge of the ink, in pixels
    };
    // Stops lie eight average character widths apart. The first "n" ends well before that, so the
    // second one starts exactly at the stop.
    const int tabStop = 8 * MetricsOfFace(FACE_MS_SANS_SERIF).averageWidth;
    // With the mnemonic rule on, the '&' is taken out and takes up no width, so the ink is as wide
    // as "n" alone. SS_NOPREFIX draws both characters.
    const TabCase cases[] = {
        {"a tab goes to the next stop", "n\tn", 0, tabStop + WidthInDialogFace("n")},
        {"'&' marks a mnemonic", "&n", 0, WidthInDialogFace("n")},
        {"SS_NOPREFIX shows the '&'", "&n", SS_NOPREFIX, WidthInDialogFace("&n")},
    };
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    for (const TabCase& c : cases) {
        HWND label = Make("Static", c.text, SS_LEFT | c.style, {0, 0, 200, 20});
        const RECT ink = BoxOf(label, text);
        // Glyphs may leave their last column blank, never more than one.
        EXPECT_GE(ink.right, c.inkRight - 1) << c.what << ": " << Describe(ink);
        EXPECT_LE(ink.right, c.inkRight) << c.what << ": " << Describe(ink);
        DestroyWindow(label);
    }
}

TEST_F(ControlsTest, IconStaticLoadsItsIconFromTheTitleAndAnswersStmMessages) {
    HICON programIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_APP));
    ASSERT_NE(nullptr, programIcon);
    // A title of "#1" means the resource with the number 1, so both forms have to lead to the same
    // icon.
    const LPCSTR titles[] = {MAKEINTRESOURCEA(IDI_APP), "#1"};  // as a template gives it, and as a string
    for (LPCSTR title : titles) {
        HWND icon = Make("Static", title, SS_ICON, {324, 8, 356, 40});
        // LoadIconA gives a shared icon, the same handle for each load of one resource, so the
        // handles can be compared directly.
        EXPECT_EQ(reinterpret_cast<LRESULT>(programIcon), SendMessageA(icon, STM_GETICON, 0, 0));
        EXPECT_EQ(DLGC_STATIC, SendMessageA(icon, WM_GETDLGCODE, 0, 0));
        const IconImage* image = IconImageOfHandle(programIcon);
        ASSERT_NE(nullptr, image);
        int matching = 0, opaque = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const std::uint32_t pixel = image->pixels[static_cast<std::size_t>(y * 32 + x)];
                // The top byte is the alpha. Where the icon is see-through the label shows its own
                // background, so those pixels are left out of both counts.
                if ((pixel >> 24) != 0xFF) continue;
                ++opaque;
                matching += PixelOf(icon, x, y) == ColourFromPixel(pixel & 0xFFFFFF);
            }
        }
        // An image without any opaque pixel would make the next check compare 0 with 0 and pass
        // without proving anything.
        EXPECT_GT(opaque, 0);
        EXPECT_EQ(opaque, matching) << "the icon is drawn at (0, 0)";
        DestroyWindow(icon);
    }
    HWND icon = Make("Static", MAKEINTRESOURCEA(IDI_APP), SS_ICON, {324, 8, 356, 40});
    HICON plain = LoadIconA(nullptr, IDI_APPLICATION);
    // STM_SETICON answers with the icon it replaces; the new one is read back afterwards.
    EXPECT_EQ(reinterpret_cast<LRESULT>(programIcon),
              SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(plain), 0));
    EXPECT_EQ(reinterpret_cast<LRESULT>(plain), SendMessageA(icon, STM_GETICON, 0, 0));
}

// ---- Edit box ----

TEST_F(ControlsTest, EditSelectionFollowsEmSetSelAsWineAnswers) {
    struct SelCase {
        WPARAM start;
        LPARAM end;
        Selection expected;
        LRESULT answer;
    };
    // In order, each from where the one before left it; the first three as measured under Wine.
    const SelCase cases[] = {
        {0, -1, {0, 9}, 0x00090000},
        {5, 2, {2, 5}, 0x00050002},
        {static_cast<WPARAM>(-1), 0, {2, 2}, 0x00020002},  // the selection dropped, the caret kept
        {3, 100, {3, 9}, 0x00090003},                      // past the end is the end
        {20, 4, {4, 9}, 0x00090004},
        {static_cast<WPARAM>(-1), 0, {4, 4}, 0x00040004},
    };
    // One box serves all cases, so their order matters. An end of -1 means the end of the text,
    // and a reversed pair is put in order. The caret stays on the end given second, which shows
    // when a start of -1 drops the selection: after 5, 2 it leaves 2,2, and after 20, 4 it leaves
    // 4,4.
    HWND edit = MakeNameBox();
    for (const SelCase& c : cases) {
        SendMessageA(edit, EM_SETSEL, c.start, c.end);
        EXPECT_EQ(c.expected, SelectionOf(edit)) << "after EM_SETSEL " << static_cast<INT_PTR>(c.start) << "," << c.end;
        // Without pointers the answer packs the start into the low word and the end into the high
        // one: 2,5 comes back as 0x00050002.
        EXPECT_EQ(c.answer, SendMessageA(edit, EM_GETSEL, 0, 0)) << "without pointers";
    }
}

TEST_F(ControlsTest, EditTakesAnyTextBySetTextAndGivesItBackCut) {
    HWND edit = MakeNameBox();
    EXPECT_EQ("Anonymous", TextOf(edit)) << "the title is the first text";
    // Far wider than the box, which would stop typing long before; text set by the program is not
    // held to the width.
    const std::string overlong(120, 'W');
    EXPECT_EQ(TRUE, SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(overlong.c_str())));
    EXPECT_EQ(120, GetWindowTextLengthA(edit)) << "kept whole, as Wine keeps it";
    // Nothing was cleared after the box was made, so this also shows that its first text sends no
    // EN_CHANGE.
    EXPECT_EQ(1, CommandsWithCode(EN_CHANGE));
    // Filled with a visible letter so that a missing terminator would show. Four bytes hold three
    // characters and the zero, and the answer counts only the characters.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(3, SendMessageA(edit, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)));
    EXPECT_STREQ("WWW", small);
    SetWindowTextA(edit, nullptr);
    EXPECT_EQ(0, GetWindowTextLengthA(edit));
}

TEST_F(ControlsTest, NameBoxTakesTypedCharactersOnlyWhileTheyFit) {
    struct FitCase {
        unsigned char character;
        int accepted;
    };
    // Wine takes 41 'n', 124 'i' and 22 'W' (6, 2 and 11 pixels) while the text is at most 249 pixels wide.
    const FitCase cases[] = {{'n', 41}, {'i', 124}, {'W', 22}};
    // 41 'n' are 246 pixels wide and one more would be 252; 124 'i' are 248 and one more 250; 22
    // 'W' are 242 and one more 253. The limit is the width of the formatting rectangle, from 1 to
    // 250.
    for (const FitCase& c : cases) {
        HWND edit = MakeNameBox(0, "");
        // More tries than even the narrowest letter has room for, so each case reaches the
        // refusal.
        for (int typed = 0; typed < 200; ++typed) SendMessageA(edit, WM_CHAR, c.character, 0);
        EXPECT_EQ(std::string(static_cast<std::size_t>(c.accepted), static_cast<char>(c.character)), TextOf(edit))
            << c.character;
        EXPECT_EQ(c.accepted, CommandsWithCode(EN_CHANGE)) << c.character << ": one EN_CHANGE a character";
        EXPECT_EQ(200 - c.accepted, CommandsWithCode(EN_MAXTEXT)) << c.character << ": each refusal says so";
        DestroyWindow(edit);
        // The counts above cover one case only if the notices of the one before are gone.
        commands.clear();
    }
    HWND scrolling = MakeNameBox(ES_AUTOHSCROLL, "");
    for (int typed = 0; typed < 100; ++typed) SendMessageA(scrolling, WM_CHAR, 'W', 0);
    EXPECT_EQ(100, GetWindowTextLengthA(scrolling)) << "ES_AUTOHSCROLL scrolls instead";
}

TEST_F(ControlsTest, NameBoxFormatsItsLineAsWineDoes) {
    HWND edit = MakeNameBox();
    RECT client, format;
    GetClientRect(edit, &client);
    // 255 x 18 outside, less two pixels of sunken edge on each side.
    EXPECT_EQ("0 0 251 14", Describe(client));
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    // One pixel is kept free at the left and the right, and the height is that of one text line,
    // not of the client area.
    EXPECT_EQ("1 0 250 13", Describe(format));
    EXPECT_EQ(30000, SendMessageA(edit, EM_GETLIMITTEXT, 0, 0));
    // DLGC_WANTALLKEYS is not among them, so Tab and Enter stay with the dialog.
    EXPECT_EQ(0x0089, SendMessageA(edit, WM_GETDLGCODE, 0, 0)) << "DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS";
}

TEST_F(ControlsTest, TypingReplacesTheSelectionWithinTheStyleRules) {
    struct TypeCase {
        const char* what;
        DWORD style;
        WPARAM start;
        LPARAM end;
        std::string typed;
        const char* text;
        Selection selection;
        int changes;
    };
    // Replacing a selection counts as one change together with the first typed letter, so "Bo"
    // over the whole text gives two notices, not three. Refused characters give none: of "1a2-3"
    // only the three digits count.
    const TypeCase cases[] = {
        {"replaces the selection", 0, 0, -1, "Bo", "Bo", {2, 2}, 2},
        {"inserts at the caret", 0, 3, 3, "xy", "Anoxynymous", {5, 5}, 2},
        {"Backspace deletes the selection", 0, 1, 4, "\b", "Aymous", {1, 1}, 1},
        {"Backspace deletes before the caret", 0, 3, 3, "\b\b", "Anymous", {1, 1}, 2},
        {"Backspace at the start does nothing", 0, 0, 0, "\b", "Anonymous", {0, 0}, 0},
        {"control characters and DEL are dropped", 0, 9, 9, "\x01\r\x1b\x7f\t", "Anonymous", {9, 9}, 0},
        {"Windows-1252 letters are typed", 0, 9, 9, "\xe9\xfc", "Anonymous\xe9\xfc", {11, 11}, 2},
        {"ES_NUMBER takes digits only", ES_NUMBER, 9, 9, "1a2-3", "Anonymous123", {12, 12}, 3},
        {"ES_READONLY refuses edits", ES_READONLY, 0, -1, "x\b", "Anonymous", {0, 9}, 0},
    };
    for (const TypeCase& c : cases) {
        HWND edit = MakeNameBox(c.style);
        SetFocus(edit);
        SendMessageA(edit, EM_SETSEL, c.start, c.end);
        // Drops the focus notice, so only what typing causes is left to count.
        commands.clear();
        // Where char is signed, \xe9 is -23 and would reach WPARAM as a huge number; the cast
        // keeps it at 0xE9.
        for (char character : c.typed) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(character), 0);
        EXPECT_EQ(c.text, TextOf(edit)) << c.what;
        EXPECT_EQ(c.selection, SelectionOf(edit)) << c.what;
        EXPECT_EQ(c.changes, CommandsWithCode(EN_CHANGE)) << c.what;
        DestroyWindow(edit);
    }
}

TEST_F(ControlsTest, EditingKeysMoveTheCaretAndShiftSelects) {
    struct KeyCase {
        const char* what;
        DWORD style;
        WPARAM caret;
        std::vector<unsigned> keys;
        bool shift;
        const char* text;
        Selection selection;
    };
    // clang-format off
    const KeyCase cases[] = {
        // The first four as Wine moves the caret from Home.
        {"Up from the start", 0, 0, {VK_UP}, false, "Anonymous", {0, 0}},
        {"Down is Right", 0, 0, {VK_DOWN}, false, "Anonymous", {1, 1}},
        {"Right", 0, 1, {VK_RIGHT}, false, "Anonymous", {2, 2}},
        {"Left", 0, 2, {VK_LEFT}, false, "Anonymous", {1, 1}},
        {"End, then Right stays at the end", 0, 2, {VK_END, VK_RIGHT}, false, "Anonymous", {9, 9}},
        {"Home", 0, 5, {VK_HOME}, false, "Anonymous", {0, 0}},
        {"Shift+End selects to the end", 0, 2, {VK_END}, true, "Anonymous", {2, 9}},
        {"Shift+Left twice selects back", 0, 4, {VK_LEFT, VK_LEFT}, true, "Anonymous", {2, 4}},
        {"Shift+Home then Shift+Right", 0, 4, {VK_HOME, VK_RIGHT}, true, "Anonymous", {1, 4}},
        {"Delete removes the character after the caret", 0, 0, {VK_DELETE, VK_DELETE}, false, "onymous", {0, 0}},
        {"Delete at the end does nothing", 0, 9, {VK_DELETE}, false, "Anonymous", {9, 9}},
        {"Backspace through the key", 0, 9, {VK_BACK}, false, "Anonymou", {8, 8}},
        {"read-only: the caret moves, Delete does nothing", ES_READONLY, 4, {VK_DELETE, VK_LEFT}, false, "Anonymous", {3, 3}},
        {"read-only: Shift still selects", ES_READONLY, 4, {VK_END}, true, "Anonymous", {4, 9}},
    };
    // clang-format on
    for (const KeyCase& c : cases) {
        HWND edit = MakeNameBox(c.style);
        SetFocus(edit);
        // An equal start and end places the caret without selecting anything.
        SendMessageA(edit, EM_SETSEL, c.caret, static_cast<LPARAM>(c.caret));
        // Only queued here; the first PressKey dispatches it ahead of its own key, so Shift is
        // already down when that key is handled.
        if (c.shift) HoldKey(VK_SHIFT);
        // Backspace edits through the character it types, so it needs one; the other keys act on
        // the key press alone.
        for (unsigned key : c.keys) PressKey(key, key == VK_BACK ? '\b' : 0);
        if (c.shift) ReleaseKey(VK_SHIFT);
        Pump();
        EXPECT_EQ(c.text, TextOf(edit)) << c.what;
        // Shift keeps the end where selecting began: from 4, Home gives 0,4, and Right then moves
        // only the caret end, giving 1,4.
        EXPECT_EQ(c.selection, SelectionOf(edit)) << c.what;
        DestroyWindow(edit);
    }
}

TEST_F(ControlsTest, TypedKeysReachTheFocusedBoxThroughTheQueue) {
    HWND edit = MakeNameBox();
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    // A letter's virtual key is its capital, so the key is upper-cased and the typed character is
    // passed beside it. Uncapped, 'e' (0x65) would be the 5 on the number pad.
    for (char character : std::string("Zed Two"))
        PressKey(static_cast<unsigned char>(std::toupper(character)), static_cast<unsigned char>(character));
    EXPECT_EQ("Zed Two", TextOf(edit));
}

TEST_F(ControlsTest, ClipboardCopiesCutsAndPastesThroughTheDesktop) {
    HWND edit = MakeNameBox();
    SetFocus(edit);
    // Characters 1 to 4 of "Anonymous", since the end is one past the last: "nony".
    SendMessageA(edit, EM_SETSEL, 1, 5);
    PressWith(VK_CONTROL, 'C');
    EXPECT_EQ("nony", BackendClipboardText()) << "Ctrl+C";
    EXPECT_EQ("Anonymous", TextOf(edit));

    SendMessageA(edit, EM_SETSEL, 0, 4);
    PressWith(VK_CONTROL, 'X');
    EXPECT_EQ("Anon", BackendClipboardText()) << "Ctrl+X";
    EXPECT_EQ("ymous", TextOf(edit));

    // A single-line box has no place for a line break, so the paste ends before the carriage
    // return.
    BackendSetClipboardText("Bob\r\nsecond line");
    SendMessageA(edit, EM_SETSEL, 0, 0);
    PressWith(VK_CONTROL, 'V');
    EXPECT_EQ("Bobymous", TextOf(edit)) << "Ctrl+V takes the first line";
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((Selection{3, 3}), SelectionOf(edit));

    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, WM_COPY, 0, 0);
    EXPECT_EQ("Bobymous", BackendClipboardText()) << "WM_COPY";
    SendMessageA(edit, WM_CUT, 0, 0);
    EXPECT_EQ("", TextOf(edit)) << "WM_CUT";
    // 60 'n' at 6 pixels would need 360. The box is empty after the cut, so the paste is cut to
    // the same 41 that typing allows.
    BackendSetClipboardText(std::string(60, 'n'));
    SendMessageA(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(std::string(41, 'n'), TextOf(edit)) << "a paste keeps what fits the box";
}

TEST_F(ControlsTest, ReadOnlyBoxCopiesButRefusesCutPasteAndTyping) {
    HWND edit = MakeNameBox(ES_READONLY);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, 4);
    SendMessageA(edit, WM_CUT, 0, 0);
    // The shortcut is tried as well as the message, since the read-only rule has to hold on both
    // ways in.
    PressWith(VK_CONTROL, 'X');
    EXPECT_EQ("Anonymous", TextOf(edit));
    EXPECT_EQ("", BackendClipboardText()) << "nothing cut, so nothing copied either";
    PressWith(VK_CONTROL, 'C');
    EXPECT_EQ("Anon", BackendClipboardText()) << "copying is reading";
    BackendSetClipboardText("x");
    PressWith(VK_CONTROL, 'V');
    SendMessageA(edit, WM_PASTE, 0, 0);
    EXPECT_EQ("Anonymous", TextOf(edit));

    // The first four characters are still selected, as none of the refused edits changed the
    // selection. The caret ends up after "Bob", and that is where the 'x' typed below goes in.
    SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("Bob"));
    EXPECT_EQ("Bobymous", TextOf(edit)) << "the program may still replace text";
    EXPECT_EQ(TRUE, SendMessageA(edit, EM_SETREADONLY, FALSE, 0));
    EXPECT_EQ(0, GetWindowLongA(edit, GWL_STYLE) & ES_READONLY);
    SendMessageA(edit, WM_CHAR, 'x', 0);
    EXPECT_EQ("Bobxymous", TextOf(edit)) << "editable again";
}

TEST_F(ControlsTest, EmLimitTextStopsTypingAndPasting) {
    // Two characters of four are taken, so "c" and "d" still go in, and "e" and "f" each bring an
    // EN_MAXTEXT.
    HWND edit = MakeNameBox(0, "ab");
    SendMessageA(edit, EM_LIMITTEXT, 4, 0);
    EXPECT_EQ(4, SendMessageA(edit, EM_GETLIMITTEXT, 0, 0));
    SendMessageA(edit, EM_SETSEL, 2, 2);
    for (char character : std::string("cdef")) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(character), 0);
    EXPECT_EQ("abcd", TextOf(edit));
    EXPECT_EQ(2, CommandsWithCode(EN_MAXTEXT));
    // The selected character is about to be replaced and does not count against the limit: 4 less
    // the 3 that stay leaves room for only the "X".
    SendMessageA(edit, EM_SETSEL, 0, 1);
    BackendSetClipboardText("XYZ");
    SendMessageA(edit, WM_PASTE, 0, 0);
    EXPECT_EQ("Xbcd", TextOf(edit)) << "the paste is cut at the limit";
    // A limit of 0 asks for the largest one, which is read back as 32766.
    SendMessageA(edit, EM_LIMITTEXT, 0, 0);
    EXPECT_EQ(0x7FFE, SendMessageA(edit, EM_GETLIMITTEXT, 0, 0)) << "no limit, as the 9x family says it";
}

TEST_F(ControlsTest, MouseClickPlacesTheCaretAtTheNearestBoundaryAndADragSelects) {
    HWND edit = MakeNameBox();
    const int left = 1;  // the formatting rectangle's left side
    // Taken from the font, so the click points stay one pixel from a character boundary whatever
    // the glyph widths are.
    const int ano = WidthInDialogFace("Ano"), n = WidthInDialogFace("n");
    struct ClickCase {
        const char* what;
        int x;
        DWORD caret;
    };
    const ClickCase cases[] = {
        {"just past a boundary", left + ano + 1, 3},
        {"just before the next", left + ano + n - 1, 4},
        {"left of the text", 0, 0},
        {"right of the text", 200, 9},
    };
    for (const ClickCase& c : cases) {
        Mouse(BACKEND_MOUSE_DOWN, edit, c.x, 6);
        Mouse(BACKEND_MOUSE_UP, edit, c.x, 6);
        EXPECT_EQ(edit, GetFocus()) << c.what;
        EXPECT_EQ((Selection{c.caret, c.caret}), SelectionOf(edit)) << c.what;
    }
    // The count covers all four clicks, so the later ones must not report a focus the box already
    // has.
    EXPECT_EQ(1, CommandsWithCode(EN_SETFOCUS)) << "the first click gave it the focus";

    // The drag starts after the "A", at 1, and that end stays fixed: moving right gives 1,5, and
    // moving out at the left turns the selection over to 0,1.
    Mouse(BACKEND_MOUSE_DOWN, edit, left + WidthInDialogFace("A"), 6);
    Mouse(BACKEND_MOUSE_MOVE, edit, left + WidthInDialogFace("Anony"), 6);
    EXPECT_EQ((Selection{1, 5}), SelectionOf(edit)) << "dragged right";
    // x = -20 lies outside both the box and the parent, so the move can reach the box only through
    // the capture.
    Mouse(BACKEND_MOUSE_MOVE, edit, -20, 6);
    Mouse(BACKEND_MOUSE_UP, edit, -20, 6);
    EXPECT_EQ((Selection{0, 1}), SelectionOf(edit)) << "dragged out at the left, the capture keeps following";
    EXPECT_EQ(nullptr, GetCapture());
}

TEST_F(ControlsTest, EditTellsItsParentWhenItGainsAndLosesTheFocus) {
    HWND edit = MakeNameBox();
    HWND button = MakeOk();
    SetFocus(edit);
    SetFocus(button);
    // The button gained the focus between the two notices but reported nothing itself, so both
    // come from the edit box.
    ASSERT_EQ(2u, commands.size());
    EXPECT_EQ(EN_SETFOCUS, commands[0].code);
    EXPECT_EQ(EN_KILLFOCUS, commands[1].code);
    for (const Command& command : commands) {
        EXPECT_EQ(kId, command.id);
        EXPECT_EQ(edit, command.from);
    }
}

std::string Describe(const HeadlessTextInput& place) {
    // A negative surface stands for no place to type in; the other fields are then left out of the
    // text.
    if (place.surface < 0) return "none";
    return "surface " + std::to_string(place.surface) + " at " + std::to_string(place.x) + "," +
           std::to_string(place.y) + " size " + std::to_string(place.width) + "x" + std::to_string(place.height);
}

// An input method or a phone's keyboard serves the box that has the keyboard, and only one that takes typing.
TEST_F(ControlsTest, EditTellsTheDesktopWhereTypingGoesWhileItHasTheKeyboard) {
    HWND edit = MakeNameBox();
    HWND button = MakeOk();
    HWND readOnly = Make("Edit", "fixed", WS_TABSTOP | ES_READONLY, {6, 40, 261, 58}, WS_EX_CLIENTEDGE);
    // The place is given on the parent's surface. The box at (6, 3) has its client area two pixels
    // further in, at (8, 5), and after the move to (16, 3) at (18, 5) with 100 - 4 = 96 pixels of
    // width.
    const std::string surface = "surface " + std::to_string(WindowFromHandle(parent)->surface);
    const std::string inNameBox = surface + " at 8,5 size 251x14";  // the client area, inside the sunken edge
    struct Step {
        const char* what;
        // A plain function pointer: the lambdas capture nothing and get the three controls as
        // arguments.
        void (*act)(HWND edit, HWND button, HWND readOnly);
        std::string expected;
    };
    const Step steps[] = {
        {"the box takes the focus", [](HWND e, HWND, HWND) { SetFocus(e); }, inNameBox},
        {"the button takes it", [](HWND, HWND b, HWND) { SetFocus(b); }, "none"},
        {"the box takes it back", [](HWND e, HWND, HWND) { SetFocus(e); }, inNameBox},
        {"the box turns read-only", [](HWND e, HWND, HWND) { SendMessageA(e, EM_SETREADONLY, TRUE, 0); }, "none"},
        {"and back", [](HWND e, HWND, HWND) { SendMessageA(e, EM_SETREADONLY, FALSE, 0); }, inNameBox},
        {"the box moves", [](HWND e, HWND, HWND) { MoveWindow(e, 16, 3, 100, 18, TRUE); },
         surface + " at 18,5 size 96x14"},
        {"a read-only box takes the focus", [](HWND, HWND, HWND r) { SetFocus(r); }, "none"},
        {"the box takes it and goes",
         [](HWND e, HWND, HWND) {
             SetFocus(e);
             DestroyWindow(e);
         },
         "none"},
    };
    // Each step goes on from the state the one before left, so their order matters. The step that
    // destroys the box has to stay last, as its handle is of no use afterwards.
    for (const Step& step : steps) {
        step.act(edit, button, readOnly);
        EXPECT_EQ(step.expected, Describe(HeadlessTextInputPlace())) << step.what;
    }
}

TEST_F(ControlsTest, EditShowsItsSelectionAndCaretOnlyWhileFocused) {
    HWND edit = MakeNameBox();
    HWND button = MakeOk();
    // Selected before the box has the focus, so the highlight has to appear through the focus
    // change alone.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    const int textRight = 1 + WidthInDialogFace("Anonymous");
    const int lineHeight = MetricsOfFace(FACE_MS_SANS_SERIF).height;

    SetFocus(edit);
    const RECT highlight = BoxOf(edit, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ("1 0 " + std::to_string(textRight) + " " + std::to_string(lineHeight), Describe(highlight))
        << "the highlight lies exactly over the text, one line high";
    const RECT selectedText = BoxOf(edit, GetSysColor(COLOR_HIGHLIGHTTEXT), &highlight);
    EXPECT_FALSE(IsRectEmpty(&selectedText)) << "the selected text is drawn in the highlight's text colour";
    // With all the text selected the caret stands at its end, one column past the highlight. It
    // inverts the window colour there and is a single pixel wide, so the next column is plain
    // again.
    for (int y = 0; y < lineHeight; ++y)
        EXPECT_EQ(GetSysColor(COLOR_WINDOW) ^ 0xFFFFFF, PixelOf(edit, textRight, y)) << "the caret column at row " << y;
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), PixelOf(edit, textRight + 1, 5));

    SetFocus(button);
    const RECT hidden = BoxOf(edit, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_TRUE(IsRectEmpty(&hidden)) << "no highlight without the focus: " << Describe(hidden);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), PixelOf(edit, textRight, 5)) << "no caret";
    // With the highlight gone the same letters are drawn in the ordinary text colour. One blank
    // column is allowed for the first glyph.
    const RECT text = BoxOf(edit, GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_GE(text.left, 1) << "the text starts at the formatting rectangle";
    EXPECT_LE(text.left, 2) << Describe(text);
}

TEST_F(ControlsTest, ReadOnlyAndDisabledBoxesTakeTheStaticColours) {
    struct ColourCase {
        const char* what;
        DWORD style;
        bool enabled;
        COLORREF background;
    };
    const ColourCase cases[] = {
        {"editable: the window colour", 0, true, GetSysColor(COLOR_WINDOW)},
        {"read-only: the parent's static colour", ES_READONLY, true, RGB(0, 0, 128)},
        {"disabled: likewise", 0, false, RGB(0, 0, 128)},
    };
    // Set before the boxes are made, so their first paint already asks the parent and gets this
    // brush.
    staticBrush = CreateSolidBrush(RGB(0, 0, 128));
    staticTextColour = RGB(255, 255, 255);
    for (const ColourCase& c : cases) {
        HWND edit = MakeNameBox(c.style);
        EnableWindow(edit, c.enabled);
        // The last column of the client area and the row above its last, well clear of the text,
        // so only the background shows there.
        EXPECT_EQ(c.background, PixelOf(edit, 250, 12)) << c.what;
        DestroyWindow(edit);
    }
    DeleteObject(staticBrush);
    // ParentProc would otherwise go on handing out the deleted brush while the parent is still
    // open.
    staticBrush = nullptr;
}

TEST_F(ControlsTest, ControlsKeepTheirFontAndLeakNoDrawingObjects) {
    HWND edit = MakeNameBox();
    HWND button = MakeOk();
    HWND label = Make("Static", "name", SS_LEFT, {3, 30, 100, 44});
    HFONT font = StockFontOfFace(FACE_MS_SANS_SERIF);
    for (HWND control : {edit, button, label})
        EXPECT_EQ(reinterpret_cast<LRESULT>(font), SendMessageA(control, WM_GETFONT, 0, 0));
    // Made directly, because Make would give it a font straight away.
    HWND unset = CreateWindowExA(0, "Static", "x", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
    EXPECT_EQ(0, SendMessageA(unset, WM_GETFONT, 0, 0)) << "the system font until one is given";

    // The focus and a full selection bring the highlight and the caret into each paint, so their
    // drawing objects are covered too.
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    UpdateWindow(parent);
    // Counted after a first complete paint, so objects made once and then kept are already in the
    // number.
    const int live = LiveGdiObjectCount();
    // Even one object lost in each round would raise the count by 100.
    for (int paint = 0; paint < 100; ++paint) {
        InvalidateRect(parent, nullptr, TRUE);
        UpdateWindow(parent);
    }
    EXPECT_EQ(live, LiveGdiObjectCount());
}

}  // namespace
