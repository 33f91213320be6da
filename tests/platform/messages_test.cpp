// The message queue on the virtual clock: the order messages come in, timers on the 9x clock, paints and frames.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "headless.h"
#include "test_window.h"

namespace {

// Drives the Windows message calls against the headless backend, where time passes only virtually,
// and checks the order, timing and content of what comes out. The fixture gives each test a shown,
// already painted window and empties the thread's queue afterwards. Tests queue backend events or
// post messages, then take them with Next or with their own Get and Peek loops. A wait moves the
// clock on to the next thing due, so a timer or an event must be pending before a test waits.
constexpr std::uint64_t kTick = 54925;  // microseconds of the 9x clock

struct Seen {
    UINT message;
    WPARAM wParam;
};
std::vector<Seen> seen;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT || message == WM_TIMER || message >= WM_USER) seen.push_back({message, wParam});
    // BeginPaint validates the window's invalid area. Without it the same WM_PAINT would be handed
    // out again and again.
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // A COLORREF is laid out as 0x00BBGGRR, so this is red. The backend's frame stores the
        // same colour as 0xFF0000.
        HBRUSH brush = CreateSolidBrush(0x0000FF);
        FillRect(dc, &paint.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = MakeShownWindow("recording", RecordingProc, "messages", WS_CAPTION | WS_SYSMENU, 100, 80);
        // Paints the new window at once, so that no first WM_PAINT is left over to upset the order
        // a test expects.
        UpdateWindow(window);
        seen.clear();
    }
    void TearDown() override {
        // The window goes before the queue is emptied: PeekMessageA does not take WM_PAINT away,
        // so a window with an invalid area would keep the loop below running for ever.
        DestroyWindow(window);
        MSG message;
        // The queue belongs to the thread, not to the window, so leftovers would otherwise reach
        // the next test.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {}
    }
    // Takes one message as the program's loop does and hands it on.
    static MSG Next() {
        MSG message = {};
        // Blocks until something is due. With neither a timer nor a queued event the backend ends
        // the whole test program here.
        GetMessageA(&message, nullptr, 0, 0);
        DispatchMessageA(&message);
        return message;
    }
    HWND window = nullptr;
};

// Lets the virtual clock run for some ticks, taking nothing but the key event that marks the end.
void LetTicksPass(std::uint64_t ticks) {
    BackendEvent key = {};
    key.kind = BACKEND_KEY_DOWN;
    key.virtualKey = 'K';
    // The key falls due that many ticks ahead, for example 2 * 54925 = 109850 microseconds from
    // now for two ticks.
    HeadlessQueueEvent(key, BackendNow() + ticks * kTick);
    MSG message;
    // The filter lets only the key through, so timers that elapse and paints that fall due during
    // the wait stay pending for the test to take.
    GetMessageA(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN);
}

TEST_F(MessagesTest, PostedComeFirstThenPaintThenTimerWhateverTheirOrderOfArrival) {
    // One millisecond counts as one whole tick, so the timer has elapsed by the time two ticks
    // have passed. Timer, paint and post are made pending in the reverse of the expected order, so
    // order of arrival alone could not pass the test.
    SetTimer(window, 3, 1, nullptr);
    LetTicksPass(2);
    InvalidateRect(window, nullptr, FALSE);
    PostMessageA(window, WM_USER + 1, 0, 0);
    const UINT expected[] = {WM_USER + 1, WM_PAINT, WM_TIMER};
    for (UINT message : expected) EXPECT_EQ(message, Next().message);
    KillTimer(window, 3);
}

TEST_F(MessagesTest, ManyElapsedPeriodsOfOneTimerGiveOneTimerMessage) {
    // 55 ms is just over one tick and so lasts two. The ten ticks that follow cover several
    // periods with nobody taking a message.
    SetTimer(window, 1, 55, nullptr);
    LetTicksPass(10);
    MSG message;
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) << "one message for all ten periods";
    KillTimer(window, 1);
}

TEST_F(MessagesTest, PeriodsAreRoundedUpToWholeTicksOfTheNinetyFiveClock) {
    struct PeriodCase {
        UINT requested;
        std::uint64_t ticks;
    };
    // One tick is 54.925 ms, so 54 fits in one and 55 needs two. Likewise nine ticks are 494.325
    // ms: 494 still fits, 495 goes on to the tenth.
    const PeriodCase cases[] = {{1, 1}, {9, 1}, {20, 1}, {54, 1}, {55, 2}, {100, 2}, {494, 9}, {495, 10}};
    for (const PeriodCase& c : cases) {
        // Using the same identifier each time replaces the timer of the case before, so one
        // KillTimer after the loop is enough.
        SetTimer(window, 2, c.requested, nullptr);
        std::vector<std::uint64_t> times;
        while (times.size() < 3) {
            if (Next().message == WM_TIMER) times.push_back(BackendNow());
        }
        // The first firing is left out of the sum, since the timer may have been set partway
        // through a tick and its first wait can be short. The second and third are a full period
        // apart.
        EXPECT_EQ(c.ticks * kTick, times[2] - times[1]) << c.requested << " ms: expected " << c.ticks << " ticks";
        EXPECT_EQ(0u, times[2] % kTick) << "timers fire on the clock's ticks";
    }
    KillTimer(window, 2);
}

TEST_F(MessagesTest, SettingATimerAgainReplacesItsPeriodAndKillingAnUnknownOneFails) {
    EXPECT_EQ(7u, SetTimer(window, 7, 1000, nullptr));
    EXPECT_EQ(7u, SetTimer(window, 7, 1, nullptr));
    const std::uint64_t start = BackendNow();
    while (Next().message != WM_TIMER) {}
    // The first period of 1000 ms would have taken 19 ticks, so a message within one tick can only
    // come from the second. It is "at most" because the start need not lie on a tick.
    EXPECT_LE(BackendNow() - start, kTick) << "the second period counts";
    EXPECT_TRUE(KillTimer(window, 7));
    EXPECT_FALSE(KillTimer(window, 7));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST_F(MessagesTest, ThreadTimersCallTheirProcedureThroughDispatch) {
    // Static, because a lambda has to be free of captures to convert to a plain timer procedure,
    // and it can still reach static locals.
    static int calls;
    static UINT_PTR calledWith;
    // Statics outlive the test, so the count is cleared in case the test is repeated in one
    // process.
    calls = 0;
    // Without a window the system picks the identifier and ignores the 0 passed in. The returned
    // value is the one to compare and to kill the timer with.
    const UINT_PTR id = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR timer, DWORD) {
        ++calls;
        calledWith = timer;
    });
    EXPECT_NE(0u, id);
    while (calls == 0) Next();
    EXPECT_EQ(id, calledWith);
    EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(MessagesTest, QuitEndsTheLoopWithItsCode) {
    PostMessageA(window, WM_USER + 2, 0, 0);
    PostQuitMessage(42);
    MSG message;
    EXPECT_TRUE(GetMessageA(&message, nullptr, 0, 0)) << "a message posted before the quit still comes";
    // GetMessageA returns zero for WM_QUIT alone, which is what ends a program's loop. The exit
    // code travels in wParam.
    EXPECT_FALSE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(42u, message.wParam);
}

TEST_F(MessagesTest, AFrameIsShownOnlyOnceItsPaintIsDone) {
    SetTimer(window, 4, 1, nullptr);
    Next();  // the wait for the timer shows the window's first frame on the way
    const HeadlessSurface* surface = HeadlessSurfaceTitled("messages");
    ASSERT_NE(nullptr, surface);
    // Copied out as a baseline, because the surface's own count moves on with each frame shown.
    const int shownBefore = surface->presentCount;
    InvalidateRect(window, nullptr, FALSE);
    // Posted messages come before paints, so taking this one leaves the paint still waiting. That
    // is the moment at which no frame may appear.
    PostMessageA(window, WM_USER + 3, 0, 0);
    EXPECT_EQ(static_cast<UINT>(WM_USER + 3), Next().message);
    EXPECT_EQ(shownBefore, HeadlessSurfaceTitled("messages")->presentCount) << "nothing shown while a paint waits";
    EXPECT_EQ(static_cast<UINT>(WM_PAINT), Next().message);
    // Painting alone shows nothing yet. The frame goes out during the next wait, here the one for
    // the timer, which is why the timer has to be running.
    Next();
    surface = HeadlessSurfaceTitled("messages");
    EXPECT_EQ(shownBefore + 1, surface->presentCount);
    EXPECT_EQ(0xFF0000u, surface->frame.back()) << "the painted red, as 0x00RRGGBB";
    KillTimer(window, 4);
}

TEST_F(MessagesTest, KeysArriveAsKeyMessagesAndTranslateIntoCharacters) {
    // Keyboard messages go to the window that has the focus.
    SetFocus(window);
    HeadlessQueueKeyPress('A', 'a', BackendNow());
    BackendEvent repeat = {};
    repeat.kind = BACKEND_KEY_DOWN;
    repeat.virtualKey = VK_DOWN;
    repeat.extended = true;
    HeadlessQueueEvent(repeat, BackendNow());
    // The second event for the same key is marked as a repeat, which must come out as bit 30, "was
    // already down", in the message.
    repeat.repeat = true;
    HeadlessQueueEvent(repeat, BackendNow());
    struct Expected {
        UINT message;
        WPARAM wParam;
        bool previousState;  // bit 30 of lParam
    };
    const Expected expected[] = {{WM_KEYDOWN, 'A', false},
                                 {WM_CHAR, 'a', false},
                                 {WM_KEYUP, 'A', true},
                                 {WM_KEYDOWN, VK_DOWN, false},
                                 {WM_KEYDOWN, VK_DOWN, true}};
    for (const Expected& e : expected) {
        MSG message;
        GetMessageA(&message, nullptr, 0, 0);
        // The WM_CHAR in the table is made here from the 'A' key-down. It has to come out ahead of
        // the key-up that is already queued.
        TranslateMessage(&message);
        EXPECT_EQ(e.message, message.message);
        EXPECT_EQ(e.wParam, message.wParam);
        EXPECT_EQ(e.previousState, (message.lParam & (1 << 30)) != 0) << "message " << message.message;
    }
    // The high bit says the key is down. No release has been queued for it so far.
    EXPECT_TRUE(GetKeyState(VK_DOWN) & 0x8000);
    // Lets the key up again, so that it is not still held when a later test starts.
    repeat.kind = BACKEND_KEY_UP;
    HeadlessQueueEvent(repeat, BackendNow());
    Next();
}

TEST_F(MessagesTest, TextTypedWithoutAKeyArrivesAsCharactersAlone) {
    SetFocus(window);
    BackendEvent typed = {};
    typed.kind = BACKEND_CHARACTER;
    for (int character : {int{'Z'}, int{'o'}, 0xEB}) {
        // Goes through unsigned char so that 0xEB stays 235. A sign-extended value would not match
        // the wParam expected below.
        typed.character = static_cast<unsigned char>(character);
        HeadlessQueueEvent(typed, BackendNow());
    }
    for (WPARAM expected : {WPARAM{'Z'}, WPARAM{'o'}, WPARAM{0xEB}}) {
        // Next does not call TranslateMessage, so these characters must come straight from the
        // backend's events.
        const MSG message = Next();
        EXPECT_EQ(static_cast<UINT>(WM_CHAR), message.message);
        EXPECT_EQ(expected, message.wParam);
        EXPECT_EQ(window, message.hwnd);
    }
}

constexpr int kQueueLimit = 10000;  // Windows' default number of messages a queue holds

TEST_F(MessagesTest, PostingFailsWithNotEnoughQuotaOnceTheQueueHoldsTenThousandMessages) {
    for (int posted = 0; posted < kQueueLimit; ++posted)
        ASSERT_TRUE(PostMessageA(window, WM_USER + 4, static_cast<WPARAM>(posted), 0)) << "message " << posted;
    // Clears the error first, so that the code read below must come from the refused post.
    SetLastError(0);
    EXPECT_FALSE(PostMessageA(window, WM_USER + 5, 0, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA), GetLastError());
    EXPECT_FALSE(PostMessageA(nullptr, WM_USER + 5, 0, 0)) << "a thread message goes in the same queue";
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(0u, message.wParam) << "the first posted comes first";
    EXPECT_TRUE(PostMessageA(window, WM_USER + 6, 0, 0)) << "a message taken makes room for one";
    int taken = 0;
    UINT last = 0;
    // The range leaves out WM_PAINT, which PeekMessageA would return without removing.
    while (PeekMessageA(&message, nullptr, WM_USER, WM_USER + 6, PM_REMOVE)) {
        ++taken;
        last = message.message;
    }
    // 10000 were posted, one was taken and one was added, so 10000 are left and the newest comes
    // last.
    EXPECT_EQ(kQueueLimit, taken);
    EXPECT_EQ(static_cast<UINT>(WM_USER + 6), last);
}

// Input the desktop hands over faster than the program reads it: a held key, the left button held on the window,
// a flood of presses of another key, the releases of what was held and a click of the close box.
TEST_F(MessagesTest, AFullQueueDropsInputButKeepsTheReleasesOfWhatIsHeldAndTheClose) {
    SetFocus(window);
    const HeadlessSurface* surface = HeadlessSurfaceTitled("messages");
    ASSERT_NE(nullptr, surface);
    BackendEvent event = {};
    event.kind = BACKEND_KEY_DOWN;
    event.virtualKey = VK_LEFT;
    event.extended = true;
    HeadlessQueueEvent(event, BackendNow());
    BackendEvent button = {};
    button.surface = surface->id;
    button.kind = BACKEND_MOUSE_DOWN;
    button.button = 1;
    // The point has to lie in the client area, since the release is expected as WM_LBUTTONUP and
    // not as a message of the window's border or caption.
    button.x = 20;
    button.y = 40;
    HeadlessQueueEvent(button, BackendNow());
    const int floodPresses = kQueueLimit;  // twice as many messages as the queue holds
    // Each press queues a key-down and a key-up, so 10000 presses offer 20000 messages.
    for (int press = 0; press < floodPresses; ++press) HeadlessQueueKeyPress('B', 'b', BackendNow());
    event.kind = BACKEND_KEY_UP;
    HeadlessQueueEvent(event, BackendNow());
    button.kind = BACKEND_MOUSE_UP;
    HeadlessQueueEvent(button, BackendNow());
    BackendEvent close = {};
    close.kind = BACKEND_CLOSE;
    close.surface = surface->id;
    HeadlessQueueEvent(close, BackendNow());

    int taken = 0;
    std::vector<UINT> lastThree;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_PAINT) {
            // Messages are not dispatched in this loop, so nobody paints. Validating by hand makes
            // the WM_PAINT go away, and it is not counted because it takes no place in the queue.
            ValidateRect(window, nullptr);
            continue;
        }
        ++taken;
        lastThree.push_back(message.message);
        // Keeps a sliding window of the newest three, so that after the loop only the tail of the
        // queue is left to compare.
        if (lastThree.size() > 3) lastThree.erase(lastThree.begin());
    }
    EXPECT_EQ(kQueueLimit + 3, taken) << "the queue filled, then only the two releases and the close came in";
    const std::vector<UINT> releasesAndClose = {WM_KEYUP, WM_LBUTTONUP, WM_SYSCOMMAND};
    EXPECT_EQ(releasesAndClose, lastThree);
    // GetKeyState follows the messages a thread has taken, so the keys are checked only after the
    // queue has been emptied.
    EXPECT_FALSE(GetKeyState(VK_LEFT) & 0x8000) << "the held key came up";
    EXPECT_FALSE(GetKeyState(VK_LBUTTON) & 0x8000) << "the held button came up";
    EXPECT_FALSE(GetKeyState('B') & 0x8000) << "a release whose press was dropped is dropped with it";
}

// A program waiting for input that no test queued would hang its test until the time limit; the headless backend
// ends it at once instead, saying why.
TEST(EndlessWaitDeathTest, AWaitWithNoTimerAndNothingQueuedEndsTheTestProgramSayingSo) {
    struct WaitCase {
        const char* what;
        void (*wait)();
    } const cases[] = {
        {"GetMessageA",
         [] {
             MSG message;
             GetMessageA(&message, nullptr, 0, 0);
         }},
        {"WaitMessage", [] { WaitMessage(); }},
    };
    // EXPECT_DEATH runs the wait in a child process, so the test program itself goes on. The
    // pattern is matched against what the child writes to standard error.
    for (const WaitCase& c : cases)
        EXPECT_DEATH(c.wait(), "^headless backend: waiting for input that no test queued\n$") << c.what;
}

TEST(PlatformIdentityTest, VersionRecordSaysWindows98OnlyForItsOwnSizes) {
    struct SizeCase {
        DWORD size;
        BOOL accepted;
    };
    // 148 bytes is the plain OSVERSIONINFOA and 156 the extended one. 147 is one byte short of the
    // smaller.
    const SizeCase cases[] = {{148, TRUE}, {156, TRUE}, {0, FALSE}, {147, FALSE}};
    for (const SizeCase& c : cases) {
        // Large enough for either record and zeroed for each case, so no field can pass on a value
        // left by the case before.
        unsigned char record[160] = {};
        auto* version = reinterpret_cast<OSVERSIONINFOA*>(record);
        version->dwOSVersionInfoSize = c.size;
        EXPECT_EQ(c.accepted, GetVersionExA(version)) << "size " << c.size;
        if (!c.accepted) {
            EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
            continue;
        }
        EXPECT_EQ(static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS), version->dwPlatformId);
        EXPECT_EQ(4u, version->dwMajorVersion);
        EXPECT_EQ(10u, version->dwMinorVersion);
        // Windows 9x keeps the build in the low word and repeats the version in the high word:
        // 0x04 and 0x0A are the 4 and 10 checked above.
        EXPECT_EQ(0x040A08AEu, version->dwBuildNumber);
        EXPECT_STREQ(" A ", version->szCSDVersion);
    }
}

}  // namespace
