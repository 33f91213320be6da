// The message queue: posted and input messages, paints and timers in their order, keys, dispatch and start-up.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "backend.h"
#include "messages_internal.h"
#include "paint_internal.h"
#include "text_internal.h"
#include "window_internal.h"

namespace {

// [quirk timer-ticks] Window timers follow the clock of the Windows 95/98 family: 18.2 ticks a second.
constexpr std::uint64_t kTickMicroseconds = 54925;

struct Timer {
    HWND window;
    UINT_PTR id;
    TIMERPROC procedure;
    std::uint64_t periodTicks;
    std::uint64_t dueTick;
    bool ready;  // expired at least once since its last WM_TIMER: many expiries make one message
};

// [departure queue-limit] A queue holds at most this many posted messages, Windows' default limit, and PostMessageA
// fails beyond it with ERROR_NOT_ENOUGH_QUOTA; input beyond as many is dropped. Wine has no limit: the layout probe's
// 20,000 posts and 12,000 key presses all stay in its queue (a million posts and 100,000 presses did too), and an
// unbounded queue let a flood of input hold the program for minutes.
constexpr std::size_t kQueueLimit = kInputQueueLimit;

std::vector<Timer> timers;
std::deque<MSG> postedMessages;
std::deque<MSG> inputMessages;
// Keys and buttons whose last message in the input queue, or taken from it, is a press: their release is never
// dropped, so that nothing stays held for a full queue.
bool pressQueued[256];
bool quitPosted;
int quitCode;
// [quirk thread-timer-ids] Timers without a window get ids counting down from here, as Wine gives them
UINT_PTR nextThreadTimerId = 32767;
BYTE keyState[256];                 // as of the last input message taken: 0x80 down, 0x01 toggled
bool keyDownAtDesktop[256];         // as the backend reported, ahead of the queue
unsigned char typedCharacter[256];  // the character each key typed at its latest press
POINT cursorOnScreen;
DWORD messageTime;

std::uint64_t CurrentTick() { return BackendNow() / kTickMicroseconds; }

DWORD MillisecondsNow() { return static_cast<DWORD>(BackendNow() / 1000); }

std::uint64_t TicksForPeriod(UINT milliseconds) {
    const std::uint64_t ticks = (std::uint64_t{milliseconds} * 1000 + kTickMicroseconds - 1) / kTickMicroseconds;
    return ticks == 0 ? 1 : ticks;
}

void ExpireTimers() {
    const std::uint64_t now = CurrentTick();
    for (Timer& timer : timers) {
        if (now < timer.dueTick) continue;
        timer.ready = true;
        timer.dueTick += timer.periodTicks * ((now - timer.dueTick) / timer.periodTicks + 1);
    }
}

// The next tick at which a timer expires; a timer already waiting for its WM_TIMER has its next expiry ahead too.
std::uint64_t NextTimerDeadline() {
    ExpireTimers();
    std::uint64_t deadline = kBackendForever;
    for (const Timer& timer : timers) deadline = std::min(deadline, timer.dueTick * kTickMicroseconds);
    return deadline;
}

bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool ForWindow(HWND target, HWND filter) { return !filter || target == filter || IsChild(filter, target); }

// The key or button a press or release message is about, or -1 for other input.
int PressedKeyOf(UINT message, WPARAM wParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return static_cast<int>(wParam & 0xFF);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return VK_LBUTTON;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return VK_RBUTTON;
    default:
        return -1;
    }
}

bool IsRelease(UINT message) {
    return message == WM_KEYUP || message == WM_SYSKEYUP || message == WM_LBUTTONUP || message == WM_RBUTTONUP;
}

// A full queue drops input, but for the release of something whose press it holds or handed out, and the desktop's
// close button, which a player presses once and expects to work.
void QueueInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const int key = PressedKeyOf(message, wParam);
    const bool kept = inputMessages.size() < kQueueLimit || (key >= 0 && IsRelease(message) && pressQueued[key]) ||
                      (message == WM_SYSCOMMAND && wParam == SC_CLOSE);
    if (!kept) return;
    if (key >= 0) pressQueued[key] = !IsRelease(message);
    inputMessages.push_back({window, message, wParam, lParam, MillisecondsNow(), cursorOnScreen});
}

bool PostToQueue(const MSG& message) {
    if (postedMessages.size() >= kQueueLimit) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    postedMessages.push_back(message);
    return true;
}

void TakeKeyState(const MSG& message) {
    const unsigned key = static_cast<unsigned>(message.wParam) & 0xFF;
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!(keyState[key] & 0x80)) keyState[key] ^= 0x01;
        keyState[key] |= 0x80;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        keyState[key] &= static_cast<BYTE>(~0x80);
        break;
    case WM_LBUTTONDOWN:
        keyState[VK_LBUTTON] |= 0x80;
        break;
    case WM_LBUTTONUP:
        keyState[VK_LBUTTON] &= static_cast<BYTE>(~0x80);
        break;
    default:
        break;
    }
}

// Keys go to the window with the focus, or with no focus to the active window.
HWND KeyboardTarget() { return GetFocus() ? GetFocus() : GetActiveWindow(); }

void ConvertKey(const BackendEvent& event) {
    const unsigned key = event.virtualKey & 0xFF;
    const bool down = event.kind == BACKEND_KEY_DOWN;
    keyDownAtDesktop[key] = down;
    if (down) typedCharacter[key] = event.character;
    HWND target = KeyboardTarget();
    if (!target) return;
    const bool altHeld = keyDownAtDesktop[VK_MENU] || key == VK_MENU;  // Alt's own release is a system key too
    // Alt combinations and F10 are the menu's keys; with no focus every key is (Ctrl+Alt is AltGr, not a menu key).
    const bool system = (key == VK_F10 || altHeld || !GetFocus()) && !keyDownAtDesktop[VK_CONTROL];
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    DWORD lParam = 1 | ((event.scanCode & 0xFF) << 16) | (event.extended ? 1u << 24 : 0) | (altHeld ? 1u << 29 : 0);
    if (down && event.repeat) lParam |= 1u << 30;  // the key was already down: the desktop's auto-repeat
    if (!down) lParam |= (1u << 30) | (1u << 31);
    QueueInput(target, message, key, static_cast<LPARAM>(lParam));
}

void ConvertMouse(const BackendEvent& event) {
    WindowRecord* topLevel = WindowFromHandle(WindowOfSurface(event.surface));
    if (!topLevel) return;
    const POINT pixel = {event.x, event.y};
    const POINT framebufferOrigin = FramebufferOriginOnScreen(topLevel);
    cursorOnScreen = {framebufferOrigin.x + pixel.x, framebufferOrigin.y + pixel.y};
    if (event.kind == BACKEND_MOUSE_DOWN && !AcceptsInput(topLevel)) return;  // a disabled window ignores clicks
    if (event.kind == BACKEND_MOUSE_DOWN && pixel.y < topLevel->menuBarHeight && !GetCapture()) {
        if (event.button == 1)
            QueueInput(topLevel->handle, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(cursorOnScreen.x, cursorOnScreen.y));
        return;
    }
    HWND target = GetCapture() ? GetCapture() : WindowAtFramebufferPixel(topLevel, pixel);
    WindowRecord* record = WindowFromHandle(target);
    if (!record || (!GetCapture() && !AcceptsInput(record))) return;
    if (event.kind == BACKEND_MOUSE_DOWN && GetActiveWindow() != topLevel->handle) SetActiveWindow(topLevel->handle);
    POINT client = cursorOnScreen;
    ScreenToClient(target, &client);
    UINT message = WM_MOUSEMOVE;
    if (event.kind == BACKEND_MOUSE_DOWN) message = event.button == 1 ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    if (event.kind == BACKEND_MOUSE_UP) message = event.button == 1 ? WM_LBUTTONUP : WM_RBUTTONUP;
    WPARAM buttons = 0;
    if (keyDownAtDesktop[VK_SHIFT]) buttons |= MK_SHIFT;
    if (keyDownAtDesktop[VK_CONTROL]) buttons |= MK_CONTROL;
    if (message == WM_LBUTTONDOWN || ((keyState[VK_LBUTTON] & 0x80) && message != WM_LBUTTONUP)) buttons |= MK_LBUTTON;
    QueueInput(target, message, buttons, MAKELPARAM(client.x, client.y));
}

// A disabled window hands its activation to the window it is waiting for, as a modal dialog's owner does.
HWND EnabledWindowFor(HWND window) {
    if (IsWindowEnabled(window)) return window;
    for (HWND other : TopLevelWindows())
        if (GetWindow(other, GW_OWNER) == window && IsWindowVisible(other) && IsWindowEnabled(other)) return other;
    return nullptr;
}

void ConvertEvent(const BackendEvent& event) {
    switch (event.kind) {
    case BACKEND_KEY_DOWN:
    case BACKEND_KEY_UP:
        ConvertKey(event);
        break;
    case BACKEND_MOUSE_DOWN:
    case BACKEND_MOUSE_UP:
    case BACKEND_MOUSE_MOVE:
        ConvertMouse(event);
        break;
    case BACKEND_CLOSE:
        if (HWND window = WindowOfSurface(event.surface); window && IsWindowEnabled(window))
            QueueInput(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case BACKEND_FOCUS_GAINED:
        if (HWND window = EnabledWindowFor(WindowOfSurface(event.surface))) SetActiveWindow(window);
        break;
    case BACKEND_FOCUS_LOST:
        ForgetKeyState();
        break;
    case BACKEND_EXPOSED:
        if (WindowRecord* window = WindowFromHandle(WindowOfSurface(event.surface))) PresentWindow(window);
        break;
    case BACKEND_CHARACTER:
        // What an input method types reaches the focus as the character alone, with no key around it.
        if (HWND target = KeyboardTarget()) QueueInput(target, WM_CHAR, event.character, 1);
        break;
    }
}

void PumpBackend() {
    BackendEvent event;
    while (BackendPollEvent(&event)) ConvertEvent(event);
}

bool TakeFromQueue(std::deque<MSG>& queue, MSG* out, HWND window, UINT first, UINT last, bool remove) {
    for (auto message = queue.begin(); message != queue.end(); ++message) {
        if (!ForWindow(message->hwnd, window) || !InRange(message->message, first, last)) continue;
        *out = *message;
        if (remove) queue.erase(message);
        return true;
    }
    return false;
}

// One look at everything in the order the platform hands it out: posted messages, the quit
// message, input, then paints and last timers, which are made only when nothing else waits.
bool TakeMessage(MSG* out, HWND window, UINT first, UINT last, bool remove) {
    PumpBackend();
    if (TakeFromQueue(postedMessages, out, window, first, last, remove)) return true;
    if (quitPosted && InRange(WM_QUIT, first, last)) {
        *out = {nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0, MillisecondsNow(), cursorOnScreen};
        if (remove) quitPosted = false;
        return true;
    }
    if (TakeFromQueue(inputMessages, out, window, first, last, remove)) {
        if (remove) TakeKeyState(*out);
        return true;
    }
    if (InRange(WM_PAINT, first, last)) {
        for (HWND painted = WindowNeedingPaint(); painted; painted = nullptr) {
            if (!ForWindow(painted, window)) break;
            *out = {painted, WM_PAINT, 0, 0, MillisecondsNow(), cursorOnScreen};
            return true;
        }
    }
    PresentChangedWindows();
    if (InRange(WM_TIMER, first, last)) {
        ExpireTimers();
        for (Timer& timer : timers) {
            if (!timer.ready || !ForWindow(timer.window, window)) continue;
            // [departure thread-timer-lparam] lParam holds the callback's address, as documented; Wine puts a handle
            // of its own there. DispatchMessageA calls the callback either way.
            *out = {timer.window,      WM_TIMER,      timer.id, reinterpret_cast<LPARAM>(timer.procedure),
                    MillisecondsNow(), cursorOnScreen};
            if (remove) timer.ready = false;
            return true;
        }
    }
    return false;
}

void WaitForSomething() {
    BackendEvent event;
    if (BackendWaitEvent(NextTimerDeadline(), &event)) ConvertEvent(event);
}

}  // namespace

void EnsurePlatformStarted() {
    static bool started = false;
    if (started) return;
    started = true;
    if (!BackendStart() || !LoadTextFaces()) std::exit(1);
}

void KillTimersOfWindow(HWND window) {
    std::erase_if(timers, [window](const Timer& timer) { return timer.window == window; });
}

void ForgetKeyState() {
    for (int key = 0; key < 256; ++key) {
        keyState[key] &= 0x01;
        keyDownAtDesktop[key] = false;
    }
}

BOOL GetMessageA(LPMSG message, HWND window, UINT first, UINT last) {
    EnsurePlatformStarted();
    while (!TakeMessage(message, window, first, last, true)) WaitForSomething();
    messageTime = message->time;
    return message->message != WM_QUIT;
}

BOOL PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
    EnsurePlatformStarted();
    if (!TakeMessage(message, window, first, last, (remove & PM_REMOVE) != 0)) return FALSE;
    if (remove & PM_REMOVE) messageTime = message->time;
    return TRUE;
}

BOOL WaitMessage() {
    EnsurePlatformStarted();
    MSG message;
    while (!TakeMessage(&message, nullptr, 0, 0, false)) WaitForSomething();
    return TRUE;
}

BOOL TranslateMessage(const MSG* message) {
    if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN) {
        return message->message == WM_KEYUP || message->message == WM_SYSKEYUP;
    }
    const unsigned key = static_cast<unsigned>(message->wParam) & 0xFF;
    const bool control = (keyState[VK_CONTROL] & 0x80) != 0, alt = (keyState[VK_MENU] & 0x80) != 0;
    unsigned character = 0;
    if (control && !alt) {
        if (key >= 'A' && key <= 'Z') character = key - 'A' + 1;  // Ctrl+C is 3, Ctrl+V 22, Ctrl+X 24
    } else if (key == VK_BACK || key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) {
        character = key == VK_ESCAPE ? 27 : key;
    } else {
        character = typedCharacter[key];
        // The desktop types nothing while Alt is held; the menu's mnemonics still need the letter.
        if (!character && message->message == WM_SYSKEYDOWN &&
            ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')))
            character = (key >= 'A' && key <= 'Z') ? key + ('a' - 'A') : key;
    }
    if (character) {
        const UINT charMessage = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
        PostToQueue({message->hwnd, charMessage, character, message->lParam, message->time, message->pt});
    }
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* message) {
    if (message->message == WM_TIMER && message->lParam) {
        reinterpret_cast<TIMERPROC>(message->lParam)(message->hwnd, WM_TIMER, message->wParam, message->time);
        return 0;
    }
    WindowRecord* record = WindowFromHandle(message->hwnd);
    if (!record) return 0;
    return record->procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return record->procedure(window, message, wParam, lParam);
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return PostToQueue({window, message, wParam, lParam, MillisecondsNow(), cursorOnScreen});
}

void PostQuitMessage(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT period, TIMERPROC procedure) {
    EnsurePlatformStarted();
    if (window && !IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const std::uint64_t periodTicks = TicksForPeriod(period);
    for (Timer& timer : timers) {
        if (timer.window != window || timer.id != id || (!window && id == 0)) continue;
        // Setting a timer again replaces its period and starts it afresh.
        timer = {window, id, procedure, periodTicks, CurrentTick() + periodTicks, false};
        return window && id == 0 ? 1 : id;
    }
    if (!window) id = nextThreadTimerId--;
    timers.push_back({window, id, procedure, periodTicks, CurrentTick() + periodTicks, false});
    return window && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    const std::size_t removed =
        std::erase_if(timers, [window, id](const Timer& timer) { return timer.window == window && timer.id == id; });
    if (removed == 0) SetLastError(ERROR_INVALID_PARAMETER);
    return removed > 0;
}

SHORT GetKeyState(int virtualKey) {
    const BYTE state = keyState[virtualKey & 0xFF];
    return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

DWORD GetMessageTime() { return messageTime; }

DWORD GetTickCount() {
    EnsurePlatformStarted();
    return MillisecondsNow();
}
