// The game window as created, its menu, the Win32 effects and MainWndProc's routing to the rules.
#include <gtest/gtest.h>

#include <string>

#include "effects.h"
#include "game.h"
#include "gravola_version.h"
#include "main_window.h"
#include "resource.h"
#include "tick_gate.h"
#include "window_fixture.h"

namespace {

// Checks the real game window from outside: its looks and menu, then how messages sent to it
// change the global game record, the tick gate and the Pause item. The tests share one window,
// while SetUp gives each a fresh game and gate and removes leftover quit messages. Send calls the
// window procedure directly and does not pump the queue, so timer messages from the real tick
// timer do not disturb the counts. A test that moves the window or creates a second one must put
// the shared state back before it ends.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureMainWindow();
        ResetGame();
        DropQueuedQuit();
    }
    void TearDown() override { DropQueuedQuit(); }
    // Exit and close post a quit message; the test program's own run must not see it.
    static bool DropQueuedQuit(WPARAM* exitCode = nullptr) {
        MSG message;
        bool found = false;
        // The filter takes nothing but WM_QUIT, so other queued messages stay where they are. The
        // loop goes on until none is left, and exitCode keeps the value of the last one found.
        while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
            found = true;
            if (exitCode) *exitCode = message.wParam;
        }
        return found;
    }
    static LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam = 0) {
        return SendMessageA(mainWindow, message, wParam, lParam);
    }
    static bool PauseEnabled() {
        // GetMenuState returns all bits set for an item that does not exist, so a missing Pause
        // item counts as not enabled.
        return (GetMenuState(GetMenu(mainWindow), IDM_PAUSE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
    }
};

std::string MenuText(HMENU menu, UINT position) {
    char text[64] = {};
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

TEST_F(WindowTest, WindowHasItsClassTitleFixedFrameAndSize) {
    char text[64] = {};
    GetClassNameA(mainWindow, text, sizeof text);
    EXPECT_STREQ("hwnd", text);
    GetWindowTextA(mainWindow, text, sizeof text);
    EXPECT_STREQ(GRAVOLA_WINDOW_TITLE, text);

    RECT outer, client;
    GetWindowRect(mainWindow, &outer);
    EXPECT_EQ(200, outer.right - outer.left);
    EXPECT_EQ(450, outer.bottom - outer.top);
    GetClientRect(mainWindow, &client);
    // The outer width of 200 less 194 leaves 3 pixels of frame on each side. In height, 450 less
    // 406 leaves 44 for the frame, the caption and the menu row, so a menu bar wrapped onto two
    // rows would fail here.
    EXPECT_EQ(194, client.right) << "client width with the classic metrics";
    EXPECT_EQ(406, client.bottom) << "client height below the one-row menu bar";

    LONG style = GetWindowLongA(mainWindow, GWL_STYLE);
    EXPECT_EQ(static_cast<LONG>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              style & static_cast<LONG>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
    EXPECT_EQ(0, style & (WS_MAXIMIZEBOX | WS_THICKFRAME)) << "style " << std::hex << style;
    // Windows adds WS_EX_WINDOWEDGE by itself to a window with a caption, so that bit is masked
    // out and no other extended style may be set.
    EXPECT_EQ(0, GetWindowLongA(mainWindow, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE);
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetStockObject(WHITE_BRUSH)),
              GetClassLongPtrA(mainWindow, GCLP_HBRBACKGROUND));
    EXPECT_EQ(static_cast<LONG_PTR>(CS_HREDRAW | CS_VREDRAW), GetClassLongPtrA(mainWindow, GCL_STYLE));
    EXPECT_NE(0, GetClassLongPtrA(mainWindow, GCLP_HICON)) << "the program icon";
}

TEST_F(WindowTest, MenuBarHoldsGamePauseHiScoresAndAboutAtTheRight) {
    HMENU bar = GetMenu(mainWindow);
    ASSERT_NE(nullptr, bar);
    struct Item {
        UINT position;
        const char* text;
        UINT id;  // 0 for the pop-up
    };
    const Item items[] = {
        {0, "&Game", 0}, {1, "&Pause", IDM_PAUSE}, {2, "Hi-scores", IDM_HISCORES}, {3, "About", IDM_ABOUT}};
    ASSERT_EQ(4, GetMenuItemCount(bar));
    for (const Item& item : items) {
        EXPECT_EQ(item.text, MenuText(bar, item.position)) << "position " << item.position;
        // GetMenuItemID gives no command identifier for an item that opens a pop-up, so Game is
        // checked through GetSubMenu below.
        if (item.id) {
            EXPECT_EQ(item.id, GetMenuItemID(bar, static_cast<int>(item.position))) << item.text;
        }
    }
    HMENU game = GetSubMenu(bar, 0);
    ASSERT_NE(nullptr, game);
    ASSERT_EQ(2, GetMenuItemCount(game));
    EXPECT_EQ("&New", MenuText(game, 0));
    EXPECT_EQ(static_cast<UINT>(IDM_GAME_NEW), GetMenuItemID(game, 0));
    EXPECT_EQ("E&xit", MenuText(game, 1));
    EXPECT_EQ(static_cast<UINT>(IDM_GAME_EXIT), GetMenuItemID(game, 1));

    MENUITEMINFOA about = {};
    about.cbSize = sizeof about;
    about.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoA(bar, 3, TRUE, &about));
    EXPECT_NE(0u, about.fType & MFT_RIGHTJUSTIFY) << "About sits at the right end of the bar";
}

TEST_F(WindowTest, PauseCommandFollowsTheGame) {
    // A copy loaded from the resource shows the initial state; the window's own menu may already
    // have been changed by earlier tests. It belongs to no window, so it must be destroyed here.
    HMENU freshMenu = LoadMenuA(instance, MAKEINTRESOURCEA(IDR_MAINMENU));
    EXPECT_NE(0u, GetMenuState(freshMenu, IDM_PAUSE, MF_BYCOMMAND) & MF_GRAYED) << "grayed in the resource";
    DestroyMenu(freshMenu);

    Send(WM_COMMAND, IDM_GAME_NEW);
    EXPECT_TRUE(PauseEnabled()) << "after New";
    // The state is set by hand, so Pause is still enabled when the timer message arrives, and it
    // is the tick that grays it.
    game.state = STATE_GAME_OVER;
    Send(WM_TIMER, ID_TICK_TIMER);
    EXPECT_FALSE(PauseEnabled()) << "after a tick of a finished game";
    EnablePauseCommand(true);
    EXPECT_TRUE(PauseEnabled());
    EnablePauseCommand(false);
    EXPECT_FALSE(PauseEnabled());
}

TEST_F(WindowTest, TimerMessagesOfAnyIdentifierAreTicks) {
    ResetBoard();
    game.piece.shape = kPieceTemplates[6];
    game.piece.x = kSpawnX;
    game.state = STATE_RUNNING;
    game.speed = 10;
    const WPARAM identifiers[] = {ID_TICK_TIMER, 2, 77};
    int expectedCount = 0;
    for (WPARAM identifier : identifiers) {
        // The messages are sent back to back, and the gate refuses one that comes too soon after a
        // tick. Clearing it makes each message its first, which passes, so the count goes 1, 2, 3.
        tickGate = {};  // each message a tick of the 9x clock after the last
        EXPECT_EQ(0, Send(WM_TIMER, identifier));
        EXPECT_EQ(++expectedCount, game.tickCount) << "after a timer message with identifier " << identifier;
    }
}

TEST_F(WindowTest, ATimerMessageBeforeTheNextTickOfTheNinexClockIsNoTick) {
    ResetBoard();
    game.state = STATE_RUNNING;
    game.speed = 10;
    Send(WM_TIMER, ID_TICK_TIMER);
    ASSERT_EQ(1, game.tickCount) << "the first timer message is a tick";
    // The gate counts in microseconds, so 10,000,000 puts the next tick ten seconds past the last
    // reading, far beyond the time the test needs to send its second message.
    tickGate.nextTickDue = tickGate.elapsed + 10'000'000;  // ten seconds on
    Send(WM_TIMER, ID_TICK_TIMER);
    EXPECT_EQ(1, game.tickCount) << "a message before the gate's next tick";
}

TEST_F(WindowTest, ASettingChangeFitsTheClientAreaAgainInPlace) {
    RECT before;
    GetWindowRect(mainWindow, &before);
    // Both the place and the size are made wrong on purpose: the message must bring the size back
    // and leave the shift of 10 and 20 pixels alone.
    MoveWindow(mainWindow, before.left + 10, before.top + 20, 300, 250, TRUE);
    Send(WM_SETTINGCHANGE, 0);
    RECT outer, client;
    GetWindowRect(mainWindow, &outer);
    GetClientRect(mainWindow, &client);
    EXPECT_EQ(kMainClientWidth, client.right);
    EXPECT_EQ(kMainClientHeight, client.bottom);
    EXPECT_EQ(before.right - before.left, outer.right - outer.left) << "the metrics did not change";
    EXPECT_EQ(before.bottom - before.top, outer.bottom - outer.top) << "the metrics did not change";
    EXPECT_EQ(before.left + 10, outer.left) << "the window keeps its place";
    EXPECT_EQ(before.top + 20, outer.top) << "the window keeps its place";
    // Later tests use the same window, so it goes back to where it was.
    MoveWindow(mainWindow, before.left, before.top, before.right - before.left, before.bottom - before.top, TRUE);
}

TEST_F(WindowTest, CommandsAndKeysReachTheRules) {
    // A score other than zero, so that the zero below proves that New cleared it.
    game.score = 55;
    Send(WM_COMMAND, IDM_GAME_NEW);
    EXPECT_EQ(STATE_RUNNING, game.state);
    EXPECT_EQ(0, game.score);
    EXPECT_EQ(9, game.speed);

    Send(WM_COMMAND, IDM_PAUSE);
    EXPECT_EQ(STATE_PAUSED, game.state);
    Send(WM_COMMAND, IDM_PAUSE);
    EXPECT_EQ(STATE_RUNNING, game.state);

    Send(WM_COMMAND, IDM_PAUSE);
    Send(WM_KEYDOWN, 'Q');
    EXPECT_EQ(STATE_RUNNING, game.state) << "any key resumes a paused game";

    Send(WM_KEYDOWN, VK_DOWN);
    EXPECT_TRUE(game.fastDrop);
    Send(WM_KEYUP, VK_DOWN);
    EXPECT_FALSE(game.fastDrop);

    // The place is read just before the key, so the check holds wherever the piece is, provided
    // the cells to its left are free.
    int x = game.piece.x;
    Send(WM_KEYDOWN, VK_LEFT);
    EXPECT_EQ(x - 1, game.piece.x) << "left arrow shifts the piece";
}

TEST_F(WindowTest, ExitEndsTheLoopWithoutDestroyingTheWindow) {
    game.state = STATE_RUNNING;
    EXPECT_EQ(0, Send(WM_COMMAND, IDM_GAME_EXIT));
    // Starts at 1, so the 0 expected below can only come from the quit message itself.
    WPARAM exitCode = 1;
    EXPECT_TRUE(DropQueuedQuit(&exitCode)) << "a quit message is posted";
    EXPECT_EQ(0u, exitCode);
    EXPECT_TRUE(IsWindow(mainWindow));
}

TEST_F(WindowTest, EffectsTimerAndRepaintAddressTheGameWindow) {
    RestartTickTimer(7);
    // KillTimer succeeds only when the window has a timer with this identifier, so it proves that
    // the timer exists and stops it in the same call.
    EXPECT_TRUE(KillTimer(mainWindow, ID_TICK_TIMER)) << "the tick timer runs after a restart";

    // Clears any update region left from before, so what GetUpdateRect finds comes from
    // RequestRepaint.
    ValidateRect(mainWindow, nullptr);
    RequestRepaint();
    RECT update, client;
    ASSERT_TRUE(GetUpdateRect(mainWindow, &update, FALSE));
    GetClientRect(mainWindow, &client);
    EXPECT_TRUE(EqualRect(&update, &client)) << "the whole client area is invalid";
    ValidateRect(mainWindow, nullptr);
}

// Uses a window of its own: closing destroys it.
TEST_F(WindowTest, CreationStartsTheTimerAndClosingDestroysAndQuits) {
    // CreateMainWindow replaces the global mainWindow, so the shared handle is kept here to be put
    // back at the end.
    HWND gameWindow = mainWindow;
    HWND second = CreateMainWindow();
    ASSERT_NE(nullptr, second);
    EXPECT_TRUE(KillTimer(second, ID_TICK_TIMER)) << "WM_CREATE started the tick timer";
    // The check above removed the timer; starting one again lets the close meet a window whose
    // tick timer is running.
    SetTimer(second, ID_TICK_TIMER, 20, nullptr);

    EXPECT_EQ(0, SendMessageA(second, WM_CLOSE, 0, 0));
    EXPECT_FALSE(IsWindow(second));
    EXPECT_TRUE(DropQueuedQuit()) << "destroying the window posts the quit message";
    // EnsureMainWindow only tests for a null handle, so a handle to the destroyed window left here
    // would be used by the tests that follow.
    mainWindow = gameWindow;
}

}  // namespace
