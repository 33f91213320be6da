// Menus: the loaded menu and its queries, the drawn bar and pop-up, and the menu loop driven by keys and clicks.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "headless.h"
#include "resource.h"
#include "window_internal.h"

namespace {

// Colours and places as the layer draws them; the rules behind them were measured under Wine (win98):
// bar items are their text plus 6 pixels each side, one row of bar above the 18-row items, text on
// baseline row 14, the mnemonic's underline on row 16, grayed text in 128 grey over a white copy, the help item at
// the right end; the pop-up lies below its item with a 1-pixel frame in the shadow colour.
constexpr std::uint32_t kGrayedText = 0x808080;
// Also serves as the exclusive bottom of the letter rows, so a scan that stops here leaves the
// underline out.
constexpr int kUnderlineRow = 16;
// Width of the whole shown frame, which PixelAt uses as the length of a row.
constexpr int kBarWidth = 194;
// The bar's items in this layer's "MS Sans Serif" face; Wine's substitute face is wider, so its items
// are at 0, 42, 85 and 154 (Game, Pause, Hi-scores, About) with the same padding. About ends at the right.
constexpr RECT kGameItem = {0, 1, 40, 19};
constexpr RECT kPauseItem = {40, 1, 82, 19};
constexpr RECT kHiScoresItem = {82, 1, 138, 19};
// Columns 138 to 153, between Hi-scores and this item, belong to no item; a click there opens
// nothing.
constexpr RECT kAboutItem = {154, 1, 194, 19};
// The Game pop-up: at (0, 19) below its item, 60 x 40 with 17-row items, as under Wine.
constexpr RECT kGamePopup = {0, 19, 60, 59};
// The pop-up's top at 19, 3 rows of frame and margin, then 8 rows into the 17-row item: row 30.
constexpr POINT kNewItemCentre = {30, 19 + 3 + 8};
// One 17-row item further down than New: row 47.
constexpr POINT kExitItemCentre = {30, 19 + 3 + 17 + 8};

// The timer ids have to differ, because the window procedure tells the timers apart by wParam
// alone.
constexpr UINT_PTR kStopTimer = 90;
constexpr UINT_PTR kCountTimer = 91;
constexpr UINT_PTR kSnapshotTimer = 92;
constexpr UINT_PTR kOtherWindowTimer = 93;
// The backend's clock counts microseconds, so times for queued input are scaled by this, while
// SetTimer takes plain milliseconds.
constexpr std::uint64_t kMillisecond = 1000;

// Swaps the red and blue bytes, since a COLORREF keeps red lowest and a frame pixel keeps it
// highest: 0x112233 becomes 0x332211. Needed before comparing a system colour with a frame pixel.
std::uint32_t Colour(int index) {
    const COLORREF colour = GetSysColor(index);
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// What the test window saw.
struct Record {
    std::vector<std::string> events;  // menu loop messages and commands, in order, until the stop timer
    // Set by the stop timer; from then on Note drops events.
    bool stopped = false;
    // True between the enter and exit messages, and the condition for counting timers and paints.
    bool inLoop = false;
    // inLoop as it stood when the stop timer fired, taken before the quit message can end the loop
    // and clear it.
    bool openAtStop = false;
    int timersInLoop = 0;
    int paintsInLoop = 0;
    std::vector<std::uint32_t> snapshot;  // the surface's frame when the snapshot timer fired
    // What the headless backend reported about the loop at the moment of the snapshot.
    bool backendHeardLoopAtSnapshot = false;
    // Null unless the other-window timer fired; TearDown destroys it.
    HWND otherWindow = nullptr;
};
// Global because the window procedure has no access to the fixture; SetUp replaces it with an
// empty record for each test.
Record record;
HWND testWindow;

// Gives a reference to the live frame of the test window's surface, so a caller that wants to keep
// a moment has to copy it, as the snapshot timer does.
const std::vector<std::uint32_t>& ShownFrame() {
    return HeadlessSurfaces()[static_cast<std::size_t>(WindowFromHandle(testWindow)->surface)].frame;
}

// A menu still open at the stop is closed by the quit that follows. Dropping events after the stop
// keeps that exit out of the list, so a waiting menu reads "enter, initmenu bar" with nothing
// after it.
void Note(const std::string& event) {
    if (!record.stopped) record.events.push_back(event);
}

// Writes menu messages into the record and acts on the test timers. Messages not handled here have
// to reach DefWindowProcA, because it is the default handling of system keys and of clicks on the
// bar that starts the menu loop.
LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ENTERMENULOOP:
        record.inLoop = true;
        Note("enter");
        return 0;
    case WM_EXITMENULOOP:
        record.inLoop = false;
        Note("exit");
        return 0;
    case WM_INITMENU:
        // wParam carries the menu being opened; it should be the window's bar, and any other
        // handle is noted under a different name so that the comparison fails.
        Note(reinterpret_cast<HMENU>(wParam) == GetMenu(window) ? "initmenu bar" : "initmenu other");
        return 0;
    case WM_INITMENUPOPUP:
        // The low word of lParam is the position of the item that owns the pop-up, 0 for Game.
        Note("initpopup " + std::to_string(LOWORD(lParam)));
        return 0;
    case WM_COMMAND:
        Note("command " + std::to_string(LOWORD(wParam)));
        return 0;
    case WM_TIMER:
        if (wParam == kStopTimer) {
            // The order matters: recording stops and the loop state is saved before the quit is
            // posted, so that the closing of the menu changes neither.
            record.stopped = true;
            record.openAtStop = record.inLoop;
            KillTimer(window, kStopTimer);
            // Ends the message loop in Run, including when the menu is still waiting for input.
            PostQuitMessage(0);
        } else if (wParam == kCountTimer && record.inLoop) {
            ++record.timersInLoop;
            // Asks for one paint per counted tick, which lets the test compare timersInLoop with
            // paintsInLoop.
            InvalidateRect(window, nullptr, FALSE);
        } else if (wParam == kOtherWindowTimer) {
            // As a dialog opened by a timer tick would: another window shown and made active.
            KillTimer(window, kOtherWindowTimer);
            // The new window is of the same class, so its messages arrive in this procedure too
            // and share the one record. It has no menu and no owner.
            record.otherWindow = CreateWindowExA(0, "MenuTestWindow", "other", WS_CAPTION, 0, 0, 100, 100, nullptr,
                                                 nullptr, nullptr, nullptr);
            ShowWindow(record.otherWindow, SW_SHOWNORMAL);
        } else if (wParam == kSnapshotTimer) {
            KillTimer(window, kSnapshotTimer);
            // A copy, since the surface goes on being redrawn after this moment.
            record.snapshot = ShownFrame();
            record.backendHeardLoopAtSnapshot = HeadlessMenuLoopRuns();
        }
        return 0;
    case WM_PAINT: {
        if (record.inLoop) ++record.paintsInLoop;
        PAINTSTRUCT paint;
        // BeginPaint marks the window as painted; without it WM_PAINT would keep coming back.
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// One step of input, in milliseconds after the test starts.
struct Input {
    // KEY_PRESS uses key and character, KEY_DOWN and KEY_UP only key, and CLICK only pixel; the
    // other members stay zero.
    enum Kind { KEY_PRESS, KEY_DOWN, KEY_UP, CLICK } kind;
    unsigned key;
    unsigned char character;
    // In pixels of the shown frame, with the bar's 19 rows counted in, so the item rectangles
    // above can be used directly.
    POINT pixel;
};
// The character is what the key types; 0 is for keys that type nothing, such as the arrows, and
// for letters pressed under Alt.
Input Press(unsigned key, unsigned char character = 0) { return {Input::KEY_PRESS, key, character, {}}; }
Input Down(unsigned key) { return {Input::KEY_DOWN, key, 0, {}}; }
Input Up(unsigned key) { return {Input::KEY_UP, key, 0, {}}; }
Input Click(POINT pixel) { return {Input::CLICK, 0, 0, pixel}; }
// The letter is pressed between Alt going down and coming up, so it arrives as a system key.
// Pressing Alt and then the letter is a different path, with its own test case.
std::vector<Input> AltLetter(unsigned key) { return {Down(VK_MENU), Press(key), Up(VK_MENU)}; }

// Runs the real message loop against the headless backend: a test optionally asks for a snapshot,
// calls Run with its input, and then inspects the record and the shown frame. Run returns only
// after the stop timer, so anything meant to happen during the input has to be set up before it.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A class name can be registered only once per process, while SetUp runs for every test.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA windowClass = {};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = TestWindowProc;
            // Erasing with white gives the client area a known colour, which the pixel checks use
            // to tell the window from the menu.
            windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            windowClass.lpszClassName = "MenuTestWindow";
            ASSERT_NE(0, RegisterClassA(&windowClass));
            registered = true;
        }
        // Emptied before the window is created, because creating and showing it already sends
        // messages to the procedure that writes here.
        record = Record{};
        HMENU menu = LoadMenuA(nullptr, MAKEINTRESOURCEA(IDR_MAINMENU));
        ASSERT_NE(nullptr, menu);
        // The window takes over the menu and destroys it along with itself, so the fixture has no
        // DestroyMenu.
        testWindow = CreateWindowExA(0, "MenuTestWindow", "menu test", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                                     200, 450, nullptr, menu, nullptr, nullptr);
        ASSERT_NE(nullptr, testWindow);
        ShowWindow(testWindow, SW_SHOWNORMAL);
        UpdateWindow(testWindow);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);  // shows the first frame
        // Read after the first messages are handled, so the input times count from a window that
        // is already drawn.
        start = BackendNow();
    }
    void TearDown() override {
        if (record.otherWindow) DestroyWindow(record.otherWindow);
        DestroyWindow(testWindow);
        MSG message;
        // Discards what is left without dispatching it, so that no message of this test reaches
        // the next one.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {}
    }

    // Queues the input 100 ms apart from 100 ms on, then runs the program's message loop until the stop timer,
    // two seconds after the last step, ends it.
    void Run(const std::vector<Input>& inputs) {
        // Holds the time of the latest step: three inputs fall at 100, 200 and 300 ms after start.
        std::uint64_t at = start;
        for (const Input& input : inputs) {
            at += 100 * kMillisecond;
            BackendEvent event = {};
            // Events name the backend surface and not the window handle.
            event.surface = WindowFromHandle(testWindow)->surface;
            switch (input.kind) {
            case Input::KEY_PRESS:
                HeadlessQueueKeyPress(input.key, input.character, at);
                break;
            case Input::KEY_DOWN:
            case Input::KEY_UP:
                event.kind = input.kind == Input::KEY_DOWN ? BACKEND_KEY_DOWN : BACKEND_KEY_UP;
                event.virtualKey = input.key;
                HeadlessQueueEvent(event, at);
                break;
            case Input::CLICK:
                event.x = input.pixel.x;
                event.y = input.pixel.y;
                event.button = 1;
                event.kind = BACKEND_MOUSE_DOWN;
                HeadlessQueueEvent(event, at);
                event.kind = BACKEND_MOUSE_UP;
                // The release follows 10 ms after the press, well before the next step at 100 ms.
                HeadlessQueueEvent(event, at + 10 * kMillisecond);
                break;
            }
        }
        // The delay counts from now and not from start: with two inputs and no time passed it is
        // 200 + 2000 = 2200 ms. The subtraction is unsigned, so the last step has to lie ahead of
        // the present time.
        SetTimer(testWindow, kStopTimer, static_cast<UINT>((at - BackendNow()) / kMillisecond + 2000), nullptr);
        MSG message;
        // GetMessageA returns 0 for the quit message. The menu loop runs nested inside
        // DispatchMessageA, so this loop stands still while a menu is open.
        while (GetMessageA(&message, nullptr, 0, 0)) {
            // Turns key messages into character messages; Alt with a letter reaches the menu by
            // way of one.
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    // The frame shown at a time after the start, while the input runs.
    void SnapshotAt(std::uint64_t milliseconds) {
        // Time already spent since start is taken off, so the argument means the same moment as
        // the input times. It has to be called before Run and for a moment still to come: 250
        // falls between the second step at 200 and the third at 300.
        const std::uint64_t elapsed = (BackendNow() - start) / kMillisecond;
        SetTimer(testWindow, kSnapshotTimer, static_cast<UINT>(milliseconds - elapsed), nullptr);
    }

    // Backend time in microseconds, the zero point for both input and snapshots.
    std::uint64_t start = 0;
};

// Makes one comparable string, so that a mismatch shows the whole sequence; no events give an
// empty string.
std::string Joined(const std::vector<std::string>& events) {
    std::string joined;
    for (const std::string& event : events) joined += (joined.empty() ? "" : ", ") + event;
    return joined;
}

// Rows are stored one after another from the top, so (10, 19) is element 19 * 194 + 10 = 3696.
// Nothing checks the range; x and y have to lie inside the frame.
std::uint32_t PixelAt(const std::vector<std::uint32_t>& frame, int x, int y) {
    return frame[static_cast<std::size_t>(y * kBarWidth + x)];
}

// The columns in a rectangle of the frame that hold a pixel of the colour.
std::vector<int> ColumnsOfColour(const std::vector<std::uint32_t>& frame, const RECT& area, std::uint32_t colour) {
    std::vector<int> columns;
    for (int x = area.left; x < area.right; ++x) {
        for (int y = area.top; y < area.bottom; ++y) {
            if (PixelAt(frame, x, y) == colour) {
                columns.push_back(x);
                // One match is enough for a column, so each appears once and in rising order:
                // front() is the leftmost column and back() the rightmost.
                break;
            }
        }
    }
    return columns;
}

// ---------------------------------------------------------------------------------------------------------
// The menu objects.

std::string ItemText(HMENU menu, UINT item, UINT flags) {
    // Zero-filled, so an item that is not found gives an empty string; longer texts are cut at 63
    // characters.
    char text[64] = {};
    GetMenuStringA(menu, item, text, sizeof text, flags);
    return text;
}

TEST(MenuObjects, LoadedMenuHoldsTheResourceTree) {
    HMENU bar = LoadMenuA(nullptr, MAKEINTRESOURCEA(IDR_MAINMENU));
    ASSERT_NE(nullptr, bar);
    struct Expected {
        UINT position;
        const char* text;
        UINT id;     // GetMenuItemID: -1 for the pop-up
        UINT state;  // GetMenuState by position, as Wine gives it
    };
    // For a pop-up, GetMenuState puts the number of its items in the high byte of the low word:
    // Game with New and Exit gives 0x10 | 0x200 = 0x210.
    const Expected items[] = {{0, "&Game", static_cast<UINT>(-1), MF_POPUP | (2 << 8)},
                              {1, "&Pause", IDM_PAUSE, MF_GRAYED},
                              {2, "Hi-scores", IDM_HISCORES, 0},
                              {3, "About", IDM_ABOUT, MF_HELP}};
    ASSERT_EQ(4, GetMenuItemCount(bar));
    for (const Expected& item : items) {
        EXPECT_EQ(item.text, ItemText(bar, item.position, MF_BYPOSITION)) << "position " << item.position;
        EXPECT_EQ(item.id, GetMenuItemID(bar, static_cast<int>(item.position))) << item.text;
        EXPECT_EQ(item.state, GetMenuState(bar, item.position, MF_BYPOSITION)) << item.text;
    }
    HMENU game = GetSubMenu(bar, 0);
    ASSERT_NE(nullptr, game);
    EXPECT_EQ(nullptr, GetSubMenu(bar, 1)) << "a command has no sub-menu";
    ASSERT_EQ(2, GetMenuItemCount(game));
    EXPECT_EQ("&New", ItemText(game, 0, MF_BYPOSITION));
    EXPECT_EQ("E&xit", ItemText(game, 1, MF_BYPOSITION));
    EXPECT_EQ(static_cast<UINT>(IDM_GAME_NEW), GetMenuItemID(game, 0));
    EXPECT_EQ(static_cast<UINT>(IDM_GAME_EXIT), GetMenuItemID(game, 1));
    DestroyMenu(bar);
}

TEST(MenuObjects, ByCommandSearchesSubMenusAndMissingItemsAnswerNothing) {
    HMENU bar = LoadMenuA(nullptr, MAKEINTRESOURCEA(IDR_MAINMENU));
    EXPECT_EQ("E&xit", ItemText(bar, IDM_GAME_EXIT, MF_BYCOMMAND)) << "found in the Game pop-up";
    // Zero means a plain enabled item, so it has to be kept apart from the all-ones value for an
    // item that does not exist.
    EXPECT_EQ(0u, GetMenuState(bar, IDM_GAME_NEW, MF_BYCOMMAND));
    EXPECT_EQ(static_cast<UINT>(MF_GRAYED), GetMenuState(bar, IDM_PAUSE, MF_BYCOMMAND));
    EXPECT_EQ(0xFFFFFFFFu, GetMenuState(bar, 999, MF_BYCOMMAND));
    // The bar has positions 0 to 3, so 4 is the first one missing.
    EXPECT_EQ(0xFFFFFFFFu, GetMenuState(bar, 4, MF_BYPOSITION));
    EXPECT_EQ(static_cast<UINT>(-1), GetMenuItemID(bar, 7));
    EXPECT_EQ(nullptr, GetSubMenu(bar, -1));
    char text[8] = "unset";
    EXPECT_EQ(0, GetMenuStringA(bar, 999, text, sizeof text, MF_BYCOMMAND));
    DestroyMenu(bar);
}

TEST(MenuObjects, MenuStringIsCutToTheBufferAndMeasuredWithoutOne) {
    HMENU bar = LoadMenuA(nullptr, MAKEINTRESOURCEA(IDR_MAINMENU));
    char text[4] = {};
    // Four bytes hold three characters and the terminator, and the result counts the characters
    // without the terminator.
    EXPECT_EQ(3, GetMenuStringA(bar, 2, text, sizeof text, MF_BYPOSITION));
    EXPECT_STREQ("Hi-", text);
    // With no buffer the result is the full length of "Hi-scores", 9.
    EXPECT_EQ(9, GetMenuStringA(bar, 2, nullptr, 0, MF_BYPOSITION));
    DestroyMenu(bar);
}

TEST(MenuObjects, ItemInfoGivesTypeStateIdSubMenuAndText) {
    HMENU bar = LoadMenuA(nullptr, MAKEINTRESOURCEA(IDR_MAINMENU));
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID;
    // TRUE makes the second argument a position; with FALSE, as for Pause below, it is a command
    // id.
    ASSERT_TRUE(GetMenuItemInfoA(bar, 3, TRUE, &info));
    EXPECT_EQ(static_cast<UINT>(MFT_RIGHTJUSTIFY), info.fType) << "About sits at the right end";
    EXPECT_EQ(0u, info.fState);
    EXPECT_EQ(static_cast<UINT>(IDM_ABOUT), info.wID);

    // The structure is both input and output, so it is cleared and its size set again before each
    // new kind of query.
    info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    ASSERT_TRUE(GetMenuItemInfoA(bar, IDM_PAUSE, FALSE, &info));
    EXPECT_NE(0u, info.fState & MFS_GRAYED);

    info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_SUBMENU | MIIM_STRING;
    // dwTypeData is null here, so only the length of "&Game" comes back in cch.
    ASSERT_TRUE(GetMenuItemInfoA(bar, 0, TRUE, &info));
    EXPECT_EQ(GetSubMenu(bar, 0), info.hSubMenu);
    EXPECT_EQ(5u, info.cch) << "no buffer: the text's length";
    char text[4];
    info.dwTypeData = text;
    // On input cch is the buffer size, on output the number of characters copied: 4 goes in and 3
    // comes out, for "&Ga" and its terminator.
    info.cch = sizeof text;
    ASSERT_TRUE(GetMenuItemInfoA(bar, 0, TRUE, &info));
    EXPECT_STREQ("&Ga", text);
    EXPECT_EQ(3u, info.cch);

    info = {};
    info.cbSize = sizeof info;
    // MIIM_TYPE asks for type and text together, where the newer masks above ask for them
    // separately.
    info.fMask = MIIM_TYPE;
    char typeText[16];
    info.dwTypeData = typeText;
    info.cch = sizeof typeText;
    // Exit is inside the Game pop-up, so the search by id has to go down from the bar.
    ASSERT_TRUE(GetMenuItemInfoA(bar, IDM_GAME_EXIT, FALSE, &info));
    EXPECT_EQ(static_cast<UINT>(MFT_STRING), info.fType);
    EXPECT_STREQ("E&xit", typeText);

    // Cleared first, so the code read afterwards can come only from the failing call.
    SetLastError(0);
    EXPECT_FALSE(GetMenuItemInfoA(bar, 9, TRUE, &info));
    EXPECT_EQ(static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND), GetLastError());
    DestroyMenu(bar);
}

TEST(MenuObjects, EnableMenuItemReturnsThePreviousStateOrMinusOne) {
    HMENU bar = LoadMenuA(nullptr, MAKEINTRESOURCEA(IDR_MAINMENU));
    // Each call returns the state from before it, so the checks form a chain and their order
    // matters: grayed here, enabled in the next call, which in turn leaves the item disabled.
    EXPECT_EQ(MF_GRAYED, EnableMenuItem(bar, IDM_PAUSE, MF_BYCOMMAND | MF_ENABLED));
    EXPECT_EQ(0u, GetMenuState(bar, IDM_PAUSE, MF_BYCOMMAND));
    EXPECT_EQ(MF_ENABLED, EnableMenuItem(bar, 1, MF_BYPOSITION | MF_DISABLED));
    EXPECT_EQ(static_cast<UINT>(MF_DISABLED), GetMenuState(bar, IDM_PAUSE, MF_BYCOMMAND));
    // MF_BYCOMMAND is zero, so leaving it out still means a search by command id.
    EXPECT_EQ(MF_ENABLED, EnableMenuItem(bar, IDM_GAME_NEW, MF_GRAYED)) << "a command of the sub-menu";
    EXPECT_EQ(MF_GRAYED, EnableMenuItem(bar, IDM_GAME_NEW, MF_GRAYED));
    EXPECT_EQ(-1, EnableMenuItem(bar, 999, MF_GRAYED));
    DestroyMenu(bar);
}

TEST(MenuObjects, DestroyedMenuAndItsSubMenusAnswerNothing) {
    HMENU bar = LoadMenuA(nullptr, MAKEINTRESOURCEA(IDR_MAINMENU));
    // Fetched while the bar is alive, to show later that the handle of the sub-menu died with its
    // parent.
    HMENU game = GetSubMenu(bar, 0);
    ASSERT_TRUE(DestroyMenu(bar));
    EXPECT_EQ(-1, GetMenuItemCount(bar));
    EXPECT_EQ(-1, GetMenuItemCount(game)) << "the sub-menu goes with it";
    EXPECT_EQ(0xFFFFFFFFu, GetMenuState(bar, 0, MF_BYPOSITION));
    EXPECT_EQ(-1, EnableMenuItem(bar, IDM_PAUSE, MF_ENABLED));
    SetLastError(0);
    // A second destroy of the same handle has to fail cleanly and name the handle as the cause.
    EXPECT_FALSE(DestroyMenu(bar));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE), GetLastError());
}

TEST(MenuObjects, MissingMenuResourceLoadsNothing) {
    SetLastError(0);
    EXPECT_EQ(nullptr, LoadMenuA(nullptr, MAKEINTRESOURCEA(77)));
    EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
}

// ---------------------------------------------------------------------------------------------------------
// The drawn bar.

TEST_F(MenuTest, BarShowsItemsWithMnemonicsUnderlinedAndGrayedPauseInGreyOverAWhiteCopy) {
    const std::vector<std::uint32_t>& frame = ShownFrame();
    // 19 rows of bar and 406 of client area, each 194 pixels wide: 82450 pixels.
    ASSERT_EQ(static_cast<std::size_t>(kBarWidth * 19 + kBarWidth * 406), frame.size());
    const std::uint32_t text = Colour(COLOR_MENUTEXT);
    EXPECT_EQ(Colour(COLOR_MENU), PixelAt(frame, 0, 0));
    EXPECT_EQ(Colour(COLOR_MENU), PixelAt(frame, 150, 10)) << "between Hi-scores and About";
    EXPECT_EQ(0xFFFFFFu, PixelAt(frame, 10, 19)) << "the client area starts below the 19 rows of bar";

    struct Item {
        const char* name;
        RECT cell;
        std::uint32_t ink;
        int firstInk;        // each text starts 6 pixels into its item; G, P and H have a column of bearing
        int underlineLeft;   // -1: no mnemonic
        int underlineRight;  // exclusive: one pixel short of the mnemonic character's advance
    };
    // Worked for Pause: the cell starts at 40, its text at 46, its first ink at 47 after one
    // column of bearing, and the underline fills columns 46 to 51. About starts with ink in column
    // 160, as its A has no bearing.
    const Item items[] = {{"Game", kGameItem, text, 7, 6, 13},
                          {"Pause", kPauseItem, kGrayedText, 47, 46, 52},
                          {"Hi-scores", kHiScoresItem, text, 89, -1, -1},
                          {"About", kAboutItem, text, 160, -1, -1}};
    for (const Item& item : items) {
        // Stops above the underline row; otherwise the underline's first column, 6 for Game, would
        // be taken for the first ink.
        const RECT textRows = {item.cell.left, item.cell.top, item.cell.right, kUnderlineRow};
        const std::vector<int> inked = ColumnsOfColour(frame, textRows, item.ink);
        ASSERT_FALSE(inked.empty()) << item.name;
        EXPECT_EQ(item.firstInk, inked.front()) << item.name;
        const RECT underline = {item.cell.left, kUnderlineRow, item.cell.right, kUnderlineRow + 1};
        const std::vector<int> underlined = ColumnsOfColour(frame, underline, item.ink);
        if (item.underlineLeft < 0) {
            EXPECT_TRUE(underlined.empty()) << item.name << " has no mnemonic";
        } else {
            ASSERT_FALSE(underlined.empty()) << item.name;
            EXPECT_EQ(item.underlineLeft, underlined.front()) << item.name;
            // underlineRight is exclusive, while back() is the last column that has ink.
            EXPECT_EQ(item.underlineRight - 1, underlined.back()) << item.name;
        }
        // An item is drawn in its ink on the menu colour; a grayed one over a copy in white one pixel right and
        // down, showing wherever the grey is not: no other pixel is white.
        const bool grayed = item.ink == kGrayedText;
        for (int y = item.cell.top; y < item.cell.bottom; ++y)
            for (int x = item.cell.left; x < item.cell.right; ++x) {
                const std::uint32_t pixel = PixelAt(frame, x, y);
                // The white copy shows only where the pixel up and to the left is grey and this
                // one is not. Testing grayed first also keeps Game, whose cell starts at column 0,
                // from reading column -1.
                const bool copyHere = grayed && PixelAt(frame, x - 1, y - 1) == item.ink && pixel != item.ink;
                // A pixel in the item's ink is accepted anywhere; the others must be white exactly
                // where the copy shows, and the menu colour elsewhere.
                const std::uint32_t expected = pixel == item.ink ? item.ink : copyHere ? 0xFFFFFFu : Colour(COLOR_MENU);
                ASSERT_EQ(expected, pixel) << item.name << " at " << x << "," << y << std::hex << ": expected "
                                           << expected << ", got " << pixel;
            }
    }
    // Letters end on row 14, Wine's baseline; Game has no descender, so row 15 is empty above the underline, and
    // no ink is above row 6, where its capitals start.
    const RECT belowBaseline = {kGameItem.left, 15, kGameItem.right, 16};
    EXPECT_TRUE(ColumnsOfColour(frame, belowBaseline, text).empty()) << "Game has no descender";
    const RECT baseline = {kGameItem.left, 14, kGameItem.right, 15};
    EXPECT_FALSE(ColumnsOfColour(frame, baseline, text).empty());
    const RECT aboveCapitals = {kGameItem.left, kGameItem.top, kGameItem.right, 6};
    EXPECT_TRUE(ColumnsOfColour(frame, aboveCapitals, text).empty()) << "Game starts on row 6";
    const RECT capitals = {kGameItem.left, 6, kGameItem.right, 7};
    EXPECT_FALSE(ColumnsOfColour(frame, capitals, text).empty());
}

TEST_F(MenuTest, EnabledPauseIsChosenAtOnceButLooksGrayedUntilTheBarIsDrawnAgain) {
    HMENU bar = GetMenu(testWindow);
    const RECT pauseText = {kPauseItem.left, kPauseItem.top, kPauseItem.right, kUnderlineRow + 1};
    // Changes the menu's data but does not redraw the bar, which is the difference this test is
    // about.
    EXPECT_EQ(MF_GRAYED, EnableMenuItem(bar, IDM_PAUSE, MF_BYCOMMAND | MF_ENABLED));
    InvalidateRect(testWindow, nullptr, TRUE);
    // The first input comes at 100 ms, so at 50 no menu loop has run that could have redrawn the
    // bar.
    SnapshotAt(50);  // a paint of the client area shows a new frame, its bar as it was
    Run(AltLetter('P'));
    ASSERT_FALSE(record.snapshot.empty());
    EXPECT_FALSE(ColumnsOfColour(record.snapshot, pauseText, kGrayedText).empty()) << "still drawn grayed";
    EXPECT_TRUE(ColumnsOfColour(record.snapshot, pauseText, Colour(COLOR_MENUTEXT)).empty());
    EXPECT_EQ("enter, initmenu bar, exit, command 104", Joined(record.events)) << "Alt+P chose the enabled Pause";
    // Read from the live frame after Run, whereas the checks above use the copy from before the
    // loop.
    EXPECT_FALSE(ColumnsOfColour(ShownFrame(), pauseText, Colour(COLOR_MENUTEXT)).empty())
        << "after the menu loop the bar is drawn as it now stands";
    EXPECT_TRUE(ColumnsOfColour(ShownFrame(), pauseText, kGrayedText).empty());
}

TEST_F(MenuTest, SelectedGrayedPauseIsPlainGreyOnTheHighlightWithoutACopy) {
    SnapshotAt(250);  // after Alt and Right: the grayed Pause selected on the bar
    Run({Press(VK_MENU), Press(VK_RIGHT), Press(VK_ESCAPE)});
    ASSERT_FALSE(record.snapshot.empty());
    // Two colours are allowed in the whole cell, so a single white pixel of a copy would fail.
    for (int y = kPauseItem.top; y < kPauseItem.bottom; ++y)
        for (int x = kPauseItem.left; x < kPauseItem.right; ++x) {
            const std::uint32_t pixel = PixelAt(record.snapshot, x, y);
            ASSERT_TRUE(pixel == kGrayedText || pixel == Colour(COLOR_HIGHLIGHT))
                << "Pause at " << x << "," << y << ": " << std::hex << pixel;
        }
    const RECT pauseText = {kPauseItem.left, kPauseItem.top, kPauseItem.right, kUnderlineRow + 1};
    EXPECT_FALSE(ColumnsOfColour(record.snapshot, pauseText, kGrayedText).empty());
}

TEST_F(MenuTest, LoopShowsTheSelectionAndThePopupOverTheWindowWithoutTouchingIt) {
    SnapshotAt(250);  // after Alt and Down: Game selected, its pop-up open at New
    // The first Escape closes the pop-up and goes back to the bar, the second leaves the loop, so
    // the frame after Run shows no menu.
    Run({Press(VK_MENU), Press(VK_DOWN), Press(VK_ESCAPE), Press(VK_ESCAPE)});
    const std::vector<std::uint32_t>& shown = record.snapshot;
    ASSERT_FALSE(shown.empty());
    const std::uint32_t highlight = Colour(COLOR_HIGHLIGHT);
    EXPECT_EQ(highlight, PixelAt(shown, kGameItem.left, kGameItem.top)) << "the selected item is filled";
    EXPECT_EQ(highlight, PixelAt(shown, kGameItem.right - 1, kGameItem.bottom - 1));
    EXPECT_EQ(Colour(COLOR_MENU), PixelAt(shown, kGameItem.left, 0)) << "above the item rows";
    EXPECT_EQ(Colour(COLOR_MENU), PixelAt(shown, kGameItem.right, 5));
    // Includes the underline row, since text and underline share the highlighted text colour.
    const RECT gameText = {kGameItem.left, kGameItem.top, kGameItem.right, kUnderlineRow + 1};
    EXPECT_FALSE(ColumnsOfColour(shown, gameText, Colour(COLOR_HIGHLIGHTTEXT)).empty());

    // The pop-up's frame, its menu-coloured margin and the highlighted first item.
    const std::uint32_t frame = Colour(COLOR_BTNSHADOW);
    const RECT& popup = kGamePopup;
    EXPECT_EQ(frame, PixelAt(shown, popup.left, popup.top));
    EXPECT_EQ(frame, PixelAt(shown, popup.right - 1, popup.top));
    EXPECT_EQ(frame, PixelAt(shown, popup.left, popup.bottom - 1));
    EXPECT_EQ(frame, PixelAt(shown, popup.right - 1, popup.bottom - 1));
    EXPECT_EQ(0xFFFFFFu, PixelAt(shown, popup.right, popup.top + 5)) << "the window's own pixels right of it";
    EXPECT_EQ(0xFFFFFFu, PixelAt(shown, popup.left + 5, popup.bottom)) << "and below it";
    EXPECT_EQ(Colour(COLOR_MENU), PixelAt(shown, popup.left + 1, popup.top + 1))
        << "Wine's frame is flat under the win98 version: no white ring inside it";
    EXPECT_EQ(Colour(COLOR_MENU), PixelAt(shown, popup.right - 2, popup.bottom - 2)) << "nor a grey one";
    EXPECT_EQ(Colour(COLOR_MENU), PixelAt(shown, popup.left + 2, popup.top + 2));
    EXPECT_EQ(highlight, PixelAt(shown, popup.left + 3, popup.top + 3)) << "New is highlighted";
    // New fills rows 3 to 19 of the pop-up and ends 3 columns before its right edge, so this is
    // its last row and column; Exit starts on row 20.
    EXPECT_EQ(highlight, PixelAt(shown, popup.right - 4, popup.top + 19));
    EXPECT_EQ(Colour(COLOR_MENU), PixelAt(shown, popup.left + 3, popup.top + 20)) << "Exit is not";
    const RECT exitText = {popup.left + 3, popup.top + 20, popup.right - 3, popup.top + 37};
    EXPECT_FALSE(ColumnsOfColour(shown, exitText, Colour(COLOR_MENUTEXT)).empty());
    // New's text starts 2 rows into its item: its underline is the item's row 14, the row above it empty.
    const RECT newUnderline = {popup.left + 3, popup.top + 3 + 14, popup.right - 3, popup.top + 3 + 15};
    // Row 13 of the item, directly above the underline on its row 14.
    const RECT belowNew = {popup.left + 3, popup.top + 3 + 13, popup.right - 3, popup.top + 3 + 14};
    EXPECT_TRUE(ColumnsOfColour(shown, belowNew, Colour(COLOR_HIGHLIGHTTEXT)).empty()) << "New has no descender";
    const std::vector<int> underlined = ColumnsOfColour(shown, newUnderline, Colour(COLOR_HIGHLIGHTTEXT));
    ASSERT_FALSE(underlined.empty()) << "the N of New is underlined";
    // The item starts 3 pixels into the pop-up and its text 17 further, so the underline begins at
    // column 20.
    EXPECT_EQ(popup.left + 3 + 17, underlined.front()) << "pop-up text starts 17 pixels into its item";

    // The window's framebuffer under the pop-up stays as the window drew it; after the loop no pop-up is shown.
    const Framebuffer& own = WindowFromHandle(testWindow)->pixels;
    // Indexed with the framebuffer's own width: this is the window's private drawing, not the
    // composed frame that PixelAt reads.
    EXPECT_EQ(0xFFFFFFu, own.pixels[static_cast<std::size_t>((popup.top + 3) * own.width + popup.left + 3)]);
    EXPECT_EQ(0xFFFFFFu, PixelAt(ShownFrame(), popup.left + 3, popup.top + 3));
    EXPECT_EQ(Colour(COLOR_MENU), PixelAt(ShownFrame(), kGameItem.left, kGameItem.top)) << "no selection left";
}

// ---------------------------------------------------------------------------------------------------------
// The loop, from the keyboard and the mouse.

struct LoopCase {
    // Becomes part of the test's name, so it has to be unique in its table and made of letters and
    // digits.
    const char* name;
    std::vector<Input> inputs;
    std::string events;  // what the window was sent and posted
    bool openAtStop;     // the menu still open two seconds after the last input
};

// Lets the test library print a case by its name instead of dumping its bytes.
void PrintTo(const LoopCase& loopCase, std::ostream* out) { *out << loopCase.name; }

std::string CaseName(const ::testing::TestParamInfo<LoopCase>& test) { return test.param.name; }

// Adds a table row as parameter to the MenuTest fixture, so each case gets a new window and an
// empty record.
class MenuLoopTest : public MenuTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(MenuLoopTest, InputEndsInTheExpectedCommand) {
    const LoopCase& loopCase = GetParam();
    Run(loopCase.inputs);
    // Compares the whole sequence, so an extra, missing or misplaced message fails as surely as a
    // wrong command.
    EXPECT_EQ(loopCase.events, Joined(record.events));
    EXPECT_EQ(loopCase.openAtStop, record.openAtStop);
}

// Takes the first list by value and appends to that copy, which lets the tables join AltLetter
// with further steps.
std::vector<Input> Then(std::vector<Input> first, const std::vector<Input>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// For About this gives column (154 + 194) / 2 = 174 and row (1 + 19) / 2 = 10.
POINT Centre(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// What the window is told: the loop entered, the pop-up opened, the loop left, a command chosen.
const std::string kOnBar = "enter, initmenu bar";
// These strings build on one another, and the case tables on them, so they have to stay in this
// order: globals in one file are initialised from top to bottom.
const std::string kInGame = kOnBar + ", initpopup 0";
const std::string kLeftBar = kOnBar + ", exit";
const std::string kLeftGame = kInGame + ", exit";
// The command comes after the exit: the window hears of the choice only once the loop has been
// left.
std::string ChosenOnBar(int id) { return kLeftBar + ", command " + std::to_string(id); }
// Also used for Hi-scores clicked while the Game pop-up is open: the name tells where the loop had
// been, not where the command sits.
std::string ChosenInGame(int id) { return kLeftGame + ", command " + std::to_string(id); }

// Sequences observed with gravola's menu under Wine (win98), except where the system menu comes in:
// Wine's bar passes through the window's system menu at either end; this layer has none and wraps.
// clang-format off
const LoopCase kKeyboardCases[] = {
    {"AltGThenNChoosesNew", Then(AltLetter('G'), {Press('N', 'n')}), ChosenInGame(IDM_GAME_NEW), false},
    {"AltThenGThenNChoosesNew", {Press(VK_MENU), Press('G', 'g'), Press('N', 'n')}, ChosenInGame(IDM_GAME_NEW), false},
    {"AltRightRightEnterChoosesHiScores", {Press(VK_MENU), Press(VK_RIGHT), Press(VK_RIGHT), Press(VK_RETURN)},
     ChosenOnBar(IDM_HISCORES), false},
    {"F10DownDownEnterChoosesExit", {Press(VK_F10), Press(VK_DOWN), Press(VK_DOWN), Press(VK_RETURN)},
     ChosenInGame(IDM_GAME_EXIT), false},
    {"UpInThePopupWrapsToExit", {Press(VK_MENU), Press(VK_DOWN), Press(VK_UP), Press(VK_RETURN)},
     ChosenInGame(IDM_GAME_EXIT), false},
    {"EnterOnGameOpensItAtNew", {Press(VK_MENU), Press(VK_RETURN), Press(VK_RETURN)}, ChosenInGame(IDM_GAME_NEW),
     false},
    {"LetterInThePopupChoosesItsItem", {Press(VK_MENU), Press(VK_DOWN), Press('X', 'x')}, ChosenInGame(IDM_GAME_EXIT),
     false},
    {"LeftFromGameWrapsToAbout", {Press(VK_MENU), Press(VK_LEFT), Press(VK_RETURN)}, ChosenOnBar(IDM_ABOUT), false},
    {"RightFromAboutWrapsToGame", {Press(VK_MENU), Press(VK_LEFT), Press(VK_RIGHT), Press(VK_DOWN), Press(VK_RETURN)},
     ChosenInGame(IDM_GAME_NEW), false},
    {"EscapeOnTheBarLeaves", {Press(VK_MENU), Press(VK_ESCAPE)}, kLeftBar, false},
    {"EscapeInThePopupGoesBackToTheBar", {Press(VK_MENU), Press(VK_DOWN), Press(VK_ESCAPE)}, kInGame, true},
    {"SecondEscapeLeaves", {Press(VK_MENU), Press(VK_DOWN), Press(VK_ESCAPE), Press(VK_ESCAPE)}, kLeftGame, false},
    {"AltAgainLeaves", {Press(VK_MENU), Press(VK_MENU)}, kLeftBar, false},
    {"F10AgainLeavesFromThePopup", {Press(VK_F10), Press(VK_DOWN), Press(VK_F10)}, kLeftGame, false},
    {"AltAloneWaitsOnTheBar", {Press(VK_MENU)}, kOnBar, true},
    {"LetterOfNoItemOnTheBarChangesNothing", {Press(VK_MENU), Press('Q', 'q')}, kOnBar, true},
    {"AltWithALetterOfNoItemLeavesAtOnce", AltLetter('H'), kLeftBar, false},
    {"RightFromThePopupSelectsPauseAndClosesIt", {Press(VK_MENU), Press(VK_DOWN), Press(VK_RIGHT)}, kInGame, true},
    {"DownOnACommandOfTheBarDoesNothing", {Press(VK_MENU), Press(VK_LEFT), Press(VK_DOWN)}, kOnBar, true},
    {"AltPOnGrayedPauseLeavesWithoutCommand", AltLetter('P'), kLeftBar, false},
    {"EnterOnGrayedPauseLeavesWithoutCommand", {Press(VK_MENU), Press(VK_RIGHT), Press(VK_RETURN)}, kLeftBar, false},
    {"LetterOfGrayedPauseLeavesWithoutCommand", {Press(VK_MENU), Press('P', 'p')}, kLeftBar, false},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Keyboard, MenuLoopTest, ::testing::ValuesIn(kKeyboardCases), CaseName);

// In the client area, below the bar and to the right of the open pop-up, which ends at column 60
// and row 59.
const POINT kOutside = {100, 300};
// Pixel (1, 20) belongs to the pop-up but to no item, as the items start 3 pixels in from its
// corner.
const POINT kPopupFrame = {kGamePopup.left + 1, kGamePopup.top + 1};
// clang-format off
const LoopCase kMouseCases[] = {
    {"ClickOnAboutChoosesIt", {Click(Centre(kAboutItem))}, ChosenOnBar(IDM_ABOUT), false},
    {"ClickOnHiScoresChoosesIt", {Click(Centre(kHiScoresItem))}, ChosenOnBar(IDM_HISCORES), false},
    {"ClickOnGameOpensItsPopup", {Click(Centre(kGameItem))}, kInGame, true},
    {"ClickInThePopupChoosesTheItem", {Click(Centre(kGameItem)), Click(kExitItemCentre)}, ChosenInGame(IDM_GAME_EXIT),
     false},
    {"DownAfterAClickSelectsNew", {Click(Centre(kGameItem)), Press(VK_DOWN), Press(VK_RETURN)},
     ChosenInGame(IDM_GAME_NEW), false},
    {"ClickOnTheOpenItemAgainCloses", {Click(Centre(kGameItem)), Click(Centre(kGameItem))}, kLeftGame, false},
    {"ClickElsewhereCloses", {Click(Centre(kGameItem)), Click(kOutside)}, kLeftGame, false},
    {"ClickOnThePopupFrameDoesNothing", {Click(Centre(kGameItem)), Click(kPopupFrame)}, kInGame, true},
    {"ClickOnGrayedPauseChoosesNothingAndStays", {Click(Centre(kPauseItem))}, kOnBar, true},
    {"ClickElsewhereAfterGrayedPauseCloses", {Click(Centre(kPauseItem)), Click(kOutside)}, kLeftBar, false},
    {"ClickOnHiScoresFromAnOpenPopupChoosesIt", {Click(Centre(kGameItem)), Click(Centre(kHiScoresItem))},
     ChosenInGame(IDM_HISCORES), false},
    {"ClickBetweenItemsOpensNothing", {Click({146, 9})}, kLeftBar, false},
    {"ClickAfterAltElsewhereCloses", {Press(VK_MENU), Click(kOutside)}, kLeftBar, false},
    {"ClickOnNewAfterAltGChoosesIt", Then(AltLetter('G'), {Click(kNewItemCentre)}), ChosenInGame(IDM_GAME_NEW), false},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Mouse, MenuLoopTest, ::testing::ValuesIn(kMouseCases), CaseName);

TEST_F(MenuTest, TimersAndPaintsGoOnWhileTheMenuWaitsForKeys) {
    SetTimer(testWindow, kCountTimer, 100, nullptr);  // two 55 ms ticks: a WM_TIMER every 110 ms
    std::vector<Input> inputs = {Press(VK_MENU), Press(VK_DOWN)};
    // resize fills the 20 new places with copies of the Shift press, and at 100 ms each they keep
    // the menu waiting for two seconds.
    inputs.resize(inputs.size() + 20, Press(VK_SHIFT));  // two more seconds of keys the menu ignores
    inputs.push_back(Press(VK_ESCAPE));
    inputs.push_back(Press(VK_ESCAPE));
    Run(inputs);
    KillTimer(testWindow, kCountTimer);
    EXPECT_EQ("enter, initmenu bar, initpopup 0, exit", Joined(record.events));
    // The loop ran from 100 ms to 2400 ms: about 21 timer periods, each invalidating the window.
    EXPECT_GE(record.timersInLoop, 19);
    // 2300 ms divided by 110 is just under 21, and the bounds leave room for a tick more or less
    // at either end of the loop.
    EXPECT_LE(record.timersInLoop, 22);
    // One paint may be missing, because the last tick can invalidate the window just before the
    // loop ends.
    EXPECT_GE(record.paintsInLoop, record.timersInLoop - 1) << "every invalidation was painted";
}

// A pad's face buttons are Enter and Escape inside a menu: the backend hears when the loop runs.
TEST_F(MenuTest, TheBackendHearsWhileTheMenuLoopRunsAndWhenItEnds) {
    // F10 at 100 ms and Down at 200 have opened the pop-up by then; the first Escape comes at 300.
    SnapshotAt(250);
    Run({Press(VK_F10), Press(VK_DOWN), Press(VK_ESCAPE), Press(VK_ESCAPE)});
    EXPECT_TRUE(record.backendHeardLoopAtSnapshot) << "expected the backend told of the loop while the pop-up is open";
    EXPECT_FALSE(HeadlessMenuLoopRuns()) << "expected the backend told the loop has ended";
}

TEST_F(MenuTest, AnotherWindowMadeActiveClosesTheMenu) {
    // Fires after Down at 200 ms has opened the pop-up, and well before the stop timer.
    SetTimer(testWindow, kOtherWindowTimer, 300, nullptr);
    // No Escape is queued, so the exit in the expected events has to come from the other window
    // becoming active.
    Run({Press(VK_MENU), Press(VK_DOWN)});
    EXPECT_EQ("enter, initmenu bar, initpopup 0, exit", Joined(record.events));
    EXPECT_FALSE(record.openAtStop);
    EXPECT_EQ(Colour(COLOR_MENU), PixelAt(ShownFrame(), kGameItem.left, kGameItem.top)) << "no selection left";
}

}  // namespace
