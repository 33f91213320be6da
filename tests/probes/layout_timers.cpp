// The layout probe's timers and message queue: ids, callbacks, message order, capacity; and the kernel's version.
#include <cstdio>
#include <cstring>
#include <string>

#include "layout_probe.h"
#include "probe_platform.h"

// ---------------------------------------------------------------------------------------------
// Kernel and USER

static int callbackCount = 0;
// Raised only around DispatchMessageA in MeasureTimers; the callback copies it, which tells
// whether it ran from within the dispatch or from elsewhere.
static bool insideDispatch = false;
static bool callbackInsideDispatch = false;
// Starts as a non-null dummy, so that callback_hwnd_null=1 can come only from a callback that was
// really handed null.
static HWND callbackWindow = reinterpret_cast<HWND>(1);
static UINT_PTR callbackId = 0;

static void CALLBACK TimerCallback(HWND window, UINT, UINT_PTR id, DWORD) {
    ++callbackCount;
    callbackInsideDispatch = insideDispatch;
    callbackWindow = window;
    callbackId = id;
}

// Averages the gaps between ticks, leaving out the wait before the first: ticks at 100, 155 and
// 210 give 110 / 2 = 55. Fewer than two ticks leave no gap to measure and give -1. The ids used
// are 41, 49 and 60, clear of the 33 to 35 used elsewhere here.
static double MeanTimerInterval(UINT period) {
    UINT_PTR id = SetTimer(mainWindow, 40 + period, period, nullptr);
    int ticks = 0;
    DWORD first = 0, last = 0;
    DWORD begin = GetTickCount();
    while (GetTickCount() - begin < 2100) {
        MSG message;
        if (!GetMessageA(&message, nullptr, 0, 0)) break;
        if (message.message == WM_TIMER && message.wParam == id) {
            DWORD now = GetTickCount();
            if (ticks == 0) first = now;
            last = now;
            ++ticks;
            // Counted ticks are not dispatched, so the window procedure never sees them; other
            // messages still reach it.
            continue;
        }
        DispatchMessageA(&message);
    }
    KillTimer(mainWindow, id);
    if (ticks < 2) return -1;
    return static_cast<double>(last - first) / (ticks - 1);
}

// Takes and dispatches what the queue holds, at most eight messages, naming them in order; the timer of this id
// is killed once it has fired.
static std::string DispatchInOrder(UINT_PTR timerId) {
    std::string order;
    for (int index = 0; index < 8; ++index) {
        MSG message;
        // GetMessageA blocks on an empty queue, so this look without removal decides first whether
        // there is anything to take.
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) break;
        GetMessageA(&message, nullptr, 0, 0);
        const char* name = message.message == WM_USER + 1 ? "WM_USER+1"
                           : message.message == WM_TIMER  ? "WM_TIMER"
                           : message.message == WM_PAINT  ? "WM_PAINT"
                                                          : nullptr;
        order += (order.empty() ? "" : " ") + (name != nullptr ? std::string(name) : Format("0x%04X", message.message));
        // The callers' timers have a period of 1 ms and would soon be due again, filling the eight
        // places with repeats; killing at the first WM_TIMER keeps the order readable.
        if (message.message == WM_TIMER) KillTimer(mainWindow, timerId);
        DispatchMessageA(&message);
    }
    // Covers a timer that did not fire within the eight messages, so that it cannot leak into
    // later measurements.
    KillTimer(mainWindow, timerId);
    return order;
}

// OSVERSIONINFOEXA is OSVERSIONINFOA and these, 156 bytes in all.
struct VersionExtra {
    WORD servicePackMajor;
    WORD servicePackMinor;
    WORD suiteMask;
    BYTE productType;
    BYTE reserved;
};

void MeasureVersion() {
    // 148 is the size of OSVERSIONINFOA (five DWORDs and 128 characters) and 156 that of the
    // extended structure; 0 and 147 match neither and show how a wrong size is answered.
    const DWORD sizes[] = {148, 0, 147, 156};
    for (DWORD size : sizes) {
        unsigned char buffer[256];
        // The fill makes untouched bytes visible: byte_after reads 0xAB unless the call wrote past
        // the 156 bytes it was told of.
        std::memset(buffer, 0xAB, sizeof buffer);
        OSVERSIONINFOA* info = reinterpret_cast<OSVERSIONINFOA*>(buffer);
        info->dwOSVersionInfoSize = size;
        SetLastError(0);
        BOOL ok = GetVersionExA(info);
        DWORD error = GetLastError();
        char key[64];
        std::snprintf(key, sizeof key, "kernel.GetVersionExA.size_%lu", AsUnsigned(size));
        if (!ok) {
            Fact(key, "return=%d lasterror=%lu", ok, AsUnsigned(error));
            continue;
        }
        char csd[129];
        // Copied into a buffer one byte longer and terminated there, so printing stops even if the
        // field holds no zero.
        std::memcpy(csd, info->szCSDVersion, 128);
        csd[128] = 0;
        Fact(key,
             "return=%d lasterror=%lu platform=%lu major=%lu minor=%lu build=%lu (0x%08lX) csd=\"%s\" size_after=%lu",
             ok, AsUnsigned(error), AsUnsigned(info->dwPlatformId), AsUnsigned(info->dwMajorVersion),
             AsUnsigned(info->dwMinorVersion), AsUnsigned(info->dwBuildNumber), AsUnsigned(info->dwBuildNumber), csd,
             AsUnsigned(info->dwOSVersionInfoSize));
        if (size == 156) {
            VersionExtra extra;
            std::memcpy(&extra, buffer + sizeof(OSVERSIONINFOA), sizeof extra);
            Fact("kernel.GetVersionExA.size_156.ex_fields", "sp=%u.%u suite=0x%X product=%u byte_after=0x%02X",
                 extra.servicePackMajor, extra.servicePackMinor, extra.suiteMask, extra.productType, buffer[156]);
        }
    }
#ifdef _WIN32
    WineOnly("kernel.GetVersion", "0x%08lX", GetVersion());
#endif
}

void MeasureTimers() {
    // With a null window the system chooses the id and the 0 passed is ignored. The second timer
    // is made while this one still runs, so the two ids must differ.
    UINT_PTR timerId = SetTimer(nullptr, 0, 50, TimerCallback);
    Fact("user.SetTimer_null_window_callback.id", "%lu", static_cast<unsigned long>(timerId));
    UINT_PTR secondId = SetTimer(nullptr, 0, 50, TimerCallback);
    Fact("user.SetTimer_null_window_callback.second_id", "%lu", static_cast<unsigned long>(secondId));
    KillTimer(nullptr, secondId);
    // Waits on a timer of the window, which also ends the wait should the callback never come.
    SetTimer(mainWindow, 35, 1500, nullptr);
    bool sawMessage = false;
    while (callbackCount == 0) {
        MSG message;
        GetMessageA(&message, nullptr, 0, 0);
        // Leaves before dispatching, with callbackCount still 0, so the facts below then report a
        // callback that never came.
        if (message.message == WM_TIMER && message.hwnd == mainWindow && message.wParam == 35) break;
        if (message.message == WM_TIMER && message.hwnd == nullptr) {
            sawMessage = true;
            Fact("user.SetTimer_null_window_callback.message", "hwnd=null wParam=%lu lParam_is_callback=%d",
                 static_cast<unsigned long>(message.wParam), message.lParam == reinterpret_cast<LPARAM>(TimerCallback));
        }
        insideDispatch = true;
        DispatchMessageA(&message);
        insideDispatch = false;
    }
    KillTimer(mainWindow, 35);
    Fact("user.SetTimer_null_window_callback.dispatched",
         "seen_as_message=%d callback_count=%d callback_inside_DispatchMessage=%d callback_hwnd_null=%d "
         "callback_id=%lu",
         sawMessage, callbackCount, callbackInsideDispatch, callbackWindow == nullptr,
         static_cast<unsigned long>(callbackId));
    Fact("user.KillTimer_null_window_callback", "%d", KillTimer(nullptr, timerId));
    SetLastError(0);
    // The result is stored first because the order in which a call's arguments are evaluated is
    // not fixed; GetLastError could otherwise be read before KillTimer ran.
    BOOL killed = KillTimer(mainWindow, 12345);
    Fact("user.KillTimer_unknown_id", "return=%d lasterror=%lu", killed, AsUnsigned(GetLastError()));
    Fact("user.SetTimer_window.return_is_id", "%lu",
         static_cast<unsigned long>(SetTimer(mainWindow, 7, 1000, nullptr)));
    Fact("user.SetTimer_window_id_0.return", "%lu", static_cast<unsigned long>(SetTimer(mainWindow, 0, 1000, nullptr)));
    KillTimer(mainWindow, 7);
    KillTimer(mainWindow, 0);

    const char* const realClock = "measured on the clock: the layer keeps the 9x family's 54.925 ms ticks";
    Varying("user.timer_mean_interval_ms.9", realClock, "%.2f", MeanTimerInterval(9));
    Varying("user.timer_mean_interval_ms.20", realClock, "%.2f", MeanTimerInterval(20));
    Varying("user.timer_mean_interval_ms.1", realClock, "%.2f", MeanTimerInterval(1));

    // A posted message, a due timer and an invalid region all waiting at once.
    PumpFor(100);
    // Paints whatever is still invalid, so that the next query finds an empty update region.
    UpdateWindow(mainWindow);
    // Recognisable values, which show whether GetUpdateRect writes the rectangle when nothing is
    // invalid.
    RECT update = {1, 2, 3, 4};
    BOOL hasUpdate = GetUpdateRect(mainWindow, &update, FALSE);
    Fact("user.GetUpdateRect_nothing_invalid", "return=%d rect=%ld,%ld,%ld,%ld", hasUpdate, AsLong(update.left),
         AsLong(update.top), AsLong(update.right), AsLong(update.bottom));
    SetTimer(mainWindow, 33, 1, nullptr);
    InvalidateRect(mainWindow, nullptr, FALSE);
    PostMessageA(mainWindow, WM_USER + 1, 0, 0);
    // Sleeps without taking messages, so all three kinds wait together; 60 ms is also longer than
    // one 54.925 ms tick, so the 1 ms timer is due even when rounded up to that.
    ProbeSleep(60);
    Fact("user.GetMessage_order_posted_timer_paint", "%s", DispatchInOrder(33).c_str());

    // The same, with the posted message queued after the timer came due.
    SetTimer(mainWindow, 34, 1, nullptr);
    ProbeSleep(60);
    InvalidateRect(mainWindow, nullptr, FALSE);
    PostMessageA(mainWindow, WM_USER + 1, 0, 0);
    Fact("user.GetMessage_order_timer_due_first_then_paint_then_posted", "%s", DispatchInOrder(34).c_str());
}

// ---------------------------------------------------------------------------------------------
// How much a queue holds: posted messages and keys that nobody reads meanwhile

void MeasureQueueLimit() {
    PumpFor(100);
    const int postsTried = 20000;
    int accepted = 0;
    DWORD failure = 0;
    for (int post = 0; post < postsTried; ++post) {
        // Cleared before each post, so that the code read after a refusal belongs to that post; if
        // all 20000 are accepted, failure stays 0.
        SetLastError(0);
        if (!PostMessageA(mainWindow, WM_USER + 7, static_cast<WPARAM>(post), 0)) {
            failure = GetLastError();
            break;
        }
        ++accepted;
    }
    // Counts what can really be taken back, to set against accepted. The filter admits only this
    // message, so others stay queued.
    int taken = 0;
    MSG message;
    while (PeekMessageA(&message, mainWindow, WM_USER + 7, WM_USER + 7, PM_REMOVE)) ++taken;
    Fact("queue.posts_of_20000", "accepted=%d failure_lasterror=%lu taken=%d", accepted, AsUnsigned(failure), taken);

    // Shift held through 12,000 presses and releases of Q, 24,002 key messages in all.
    ProbeKey(VK_SHIFT, false);
    for (int press = 0; press < 12000; ++press) {
        ProbeKey('Q', false);
        ProbeKey('Q', true);
    }
    ProbeKey(VK_SHIFT, true);
    int downs = 0, ups = 0;
    WPARAM lastKey = 0;
    // Takes key messages for any window of the thread without translating or dispatching them. If
    // none is lost, downs and ups are 12001 each, Shift included, and the last key is VK_SHIFT,
    // 0x10.
    while (PeekMessageA(&message, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) {
        if (message.message == WM_KEYDOWN) ++downs;
        if (message.message == WM_KEYUP) ++ups;
        lastKey = message.wParam;
    }
    // GetKeyState follows the key messages taken from the queue, not the keyboard itself, so a
    // lost Shift release would show here as shift_down_after=1.
    Fact("queue.keys_of_12000_presses_under_shift", "downs=%d ups=%d last=0x%02lX shift_down_after=%d", downs, ups,
         static_cast<unsigned long>(lastKey), (GetKeyState(VK_SHIFT) & 0x8000) != 0);
    PumpFor(100);
}
