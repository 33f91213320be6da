// The layout probe's main window: made as the shell makes it, the messages it is sent, its frame, the metrics.
#include <cstdio>
#include <string>

#include "layout_probe.h"
#include "main_window.h"
#include "resource.h"

// Makes the main window step by step and reports what Windows tells it and how it ends up placed
// and framed. Window calls send messages straight into MainProc, which passes them to LogMessage
// while logPhase is set; EndPhase then reports the gathered text as one fact. Paints take a second
// path: MainProc stores what BeginPaint returned, and the measuring code reads it after
// UpdateWindow. The order of the calls matters, because the class and menu must exist before the
// window, and the creation and showing messages can be caught only as they happen.
static const char* logPhase = nullptr;
static std::string phaseLog;
static bool firstPaintSeen = false;
// The starting -1 is neither TRUE nor FALSE, so it means no later paint has been recorded; the
// first paint reports its own facts and leaves this alone.
static BOOL lastPaintErase = -1;

// Returns null for a number not in the table, and LogMessage then writes the number itself.
static const char* MessageName(UINT message) {
    // clang-format off
    switch (message) {
    case 0x0001: return "WM_CREATE";
    case 0x0002: return "WM_DESTROY";
    case 0x0003: return "WM_MOVE";
    case 0x0005: return "WM_SIZE";
    case 0x0006: return "WM_ACTIVATE";
    case 0x0007: return "WM_SETFOCUS";
    case 0x0008: return "WM_KILLFOCUS";
    case 0x000C: return "WM_SETTEXT";
    case 0x000D: return "WM_GETTEXT";
    case 0x000E: return "WM_GETTEXTLENGTH";
    case 0x000F: return "WM_PAINT";
    case 0x0014: return "WM_ERASEBKGND";
    case 0x0018: return "WM_SHOWWINDOW";
    case 0x001C: return "WM_ACTIVATEAPP";
    case 0x0020: return "WM_SETCURSOR";
    case 0x0024: return "WM_GETMINMAXINFO";
    case 0x0046: return "WM_WINDOWPOSCHANGING";
    case 0x0047: return "WM_WINDOWPOSCHANGED";
    case 0x007F: return "WM_GETICON";
    case 0x0081: return "WM_NCCREATE";
    case 0x0083: return "WM_NCCALCSIZE";
    case 0x0084: return "WM_NCHITTEST";
    case 0x0085: return "WM_NCPAINT";
    case 0x0086: return "WM_NCACTIVATE";
    case 0x0111: return "WM_COMMAND";
    case 0x0113: return "WM_TIMER";
    case 0x0200: return "WM_MOUSEMOVE";
    case 0x0281: return "WM_IME_SETCONTEXT";
    case 0x0282: return "WM_IME_NOTIFY";
    case 0x0285: return "WM_IME_SELECT";
    case 0x030F: return "WM_QUERYNEWPALETTE";
    default: return nullptr;
    }
    // clang-format on
}

// A parameter as the log shows it: a pointer, handle or thread by its kind, anything else by its value.
static std::string ParameterText(UINT message, bool isWParam, ULONG_PTR value) {
    // For these messages lParam is an address, which can differ from run to run, so the log gets a
    // fixed word in its place.
    const bool pointerLParam = message == 0x0001 || message == 0x0081 || message == 0x0046 || message == 0x0047 ||
                               message == 0x0083 || message == 0x0024 || message == 0x000C || message == 0x000D;
    if (!isWParam && pointerLParam) return "pointer";
    if (isWParam && message == 0x0014) return "dc";
    // This test stands before the handle cases so that a missing handle stays visible: WM_SETFOCUS
    // reads "0" when no window lost the focus and "hwnd" when one did. The pointer and dc cases
    // above come first and ignore the value.
    if (value == 0) return "0";
    if (isWParam && (message == 0x0007 || message == 0x0008)) return "hwnd";
    if (!isWParam && message == 0x0006) return "hwnd";
    if (!isWParam && message == 0x001C) return "thread";
    if (!isWParam && message == 0x0285) return "layout";
    // Packed values stay packed and unpadded: a WM_SIZE for a client area 200 wide and 100 high
    // has lParam 0x006400C8 and is logged as WM_SIZE(0,0x6400C8).
    return Format("0x%lX", static_cast<unsigned long>(value));
}

static void LogMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const char* name = MessageName(message);
    std::string entry = name != nullptr ? name : Format("0x%04X", message);
    entry += "(" + ParameterText(message, true, wParam) + "," +
             ParameterText(message, false, static_cast<ULONG_PTR>(lParam)) + ")";
    phaseLog += (phaseLog.empty() ? "" : " ") + entry;
#ifdef _WIN32
    // The count runs on through all phases, so the keys main.msg.00, main.msg.01 and so on stay
    // distinct and keep the order of arrival across the whole run.
    static int logIndex = 0;
    char key[64];
    std::snprintf(key, sizeof key, "main.msg.%02d", logIndex++);
    char detail[160] = "";
    // The structures are read before MainProc hands the message to DefWindowProcA, so the detail
    // shows what the window was offered, not what default handling made of it.
    if (message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED) {
        const WINDOWPOS* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        std::snprintf(detail, sizeof detail, " pos=%d,%d size=%d,%d flags=0x%04X", position->x, position->y,
                      position->cx, position->cy, position->flags);
    } else if (message == WM_NCCALCSIZE && wParam == 0) {
        // With wParam zero, lParam points to a single RECT; otherwise it points to
        // NCCALCSIZE_PARAMS, whose first rectangle is the proposed window. The two cases must stay
        // apart.
        const RECT* rect = reinterpret_cast<const RECT*>(lParam);
        std::snprintf(detail, sizeof detail, " rect=%ld,%ld,%ld,%ld", rect->left, rect->top, rect->right, rect->bottom);
    } else if (message == WM_NCCALCSIZE) {
        const NCCALCSIZE_PARAMS* params = reinterpret_cast<const NCCALCSIZE_PARAMS*>(lParam);
        std::snprintf(detail, sizeof detail, " rect0=%ld,%ld,%ld,%ld", params->rgrc[0].left, params->rgrc[0].top,
                      params->rgrc[0].right, params->rgrc[0].bottom);
    } else if (message == WM_GETMINMAXINFO) {
        const MINMAXINFO* info = reinterpret_cast<const MINMAXINFO*>(lParam);
        std::snprintf(detail, sizeof detail, " maxsize=%ld,%ld maxpos=%ld,%ld mintrack=%ld,%ld maxtrack=%ld,%ld",
                      info->ptMaxSize.x, info->ptMaxSize.y, info->ptMaxPosition.x, info->ptMaxPosition.y,
                      info->ptMinTrackSize.x, info->ptMinTrackSize.y, info->ptMaxTrackSize.x, info->ptMaxTrackSize.y);
    }
    WineOnly(key, "%s 0x%04X %s wParam=0x%X lParam=0x%lX%s", logPhase, message, name != nullptr ? name : "?",
             static_cast<unsigned>(wParam), static_cast<unsigned long>(lParam), detail);
#endif
}

static void BeginPhase(const char* phase) {
    // Setting the pointer is what switches logging on. Only the pointer is kept, so the name must
    // outlive the phase, as the string literals passed here do. Phases cannot nest, since starting
    // one clears the text.
    logPhase = phase;
    phaseLog.clear();
}

static void EndPhase() {
    char key[64];
    // The key needs logPhase, so it is built before the pointer is cleared: "create" gives
    // main.messages.create. A phase without messages reports an empty text.
    std::snprintf(key, sizeof key, "main.messages.%s", logPhase);
    Fact(key, "%s", phaseLog.c_str());
    logPhase = nullptr;
}

// Logs what the window is told, ends the probe's waits, drives the menu cases on their timer and records paints.
static LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logging comes first so that messages answered below, such as timers and paints, are recorded
    // too.
    if (logPhase != nullptr) LogMessage(message, wParam, lParam);
    MenuMessage(message, wParam, lParam);
    // The wait gets first claim on a timer; one it does not recognise goes on to MenuTimer.
    // Neither kind reaches DefWindowProcA.
    if (message == WM_TIMER && EndsPumpWait(wParam)) return 0;
    if (message == WM_TIMER) {
        MenuTimer(wParam);
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        if (!firstPaintSeen) {
            firstPaintSeen = true;
            RECT update;
            // The update region must be read before BeginPaint, which validates it and would leave
            // nothing to measure.
            BOOL hasUpdate = GetUpdateRect(window, &update, FALSE);
            Fact("main.first_paint.get_update_rect", "%d %s", hasUpdate, RectText(update).c_str());
            BeginPaint(window, &paint);
            RectFact("main.first_paint.rcPaint", paint.rcPaint);
            Fact("main.first_paint.fErase", "%d", paint.fErase);
            EndPaint(window, &paint);
            return 0;
        }
        // BeginPaint is needed even though nothing is drawn: without it the region stays invalid
        // and WM_PAINT keeps coming. It also sends WM_ERASEBKGND when an erase is due, and fErase
        // tells whether the background still needs erasing afterwards.
        BeginPaint(window, &paint);
        lastPaintErase = paint.fErase;
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static void MetricFacts() {
    // These go out as plain facts, while the screen size and work area below depend on the desktop
    // and go through Varying.
    static const NamedIndex metrics[] = {
        {"SM_CXBORDER", SM_CXBORDER},     {"SM_CYBORDER", SM_CYBORDER}, {"SM_CXDLGFRAME", SM_CXDLGFRAME},
        {"SM_CYDLGFRAME", SM_CYDLGFRAME}, {"SM_CXFRAME", SM_CXFRAME},   {"SM_CYFRAME", SM_CYFRAME},
        {"SM_CYCAPTION", SM_CYCAPTION},   {"SM_CYMENU", SM_CYMENU},     {"SM_CXEDGE", SM_CXEDGE},
        {"SM_CYEDGE", SM_CYEDGE},         {"SM_CXICON", SM_CXICON},     {"SM_CYICON", SM_CYICON},
    };
    for (const NamedIndex& metric : metrics) {
        char key[64];
        std::snprintf(key, sizeof key, "metric.%s", metric.name);
        Fact(key, "%d", GetSystemMetrics(metric.index));
    }
    Varying("metric.SM_CXSCREEN", "the desktop's size", "%d", GetSystemMetrics(SM_CXSCREEN));
    Varying("metric.SM_CYSCREEN", "the desktop's size", "%d", GetSystemMetrics(SM_CYSCREEN));
    RECT workArea = {};
    BOOL workAreaOk = SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    Fact("spi.getworkarea.return", "%d", workAreaOk);
    Varying("spi.getworkarea", "the desktop's size", "%s", RectText(workArea).c_str());
#ifdef _WIN32
    static const NamedIndex more[] = {
        {"SM_CXSIZE", SM_CXSIZE},         {"SM_CYSIZE", SM_CYSIZE},     {"SM_CXMENUSIZE", SM_CXMENUSIZE},
        {"SM_CYMENUSIZE", SM_CYMENUSIZE}, {"SM_CXSMICON", SM_CXSMICON}, {"SM_CXMINTRACK", SM_CXMINTRACK},
        {"SM_CYMINTRACK", SM_CYMINTRACK},
    };
    for (const NamedIndex& metric : more) {
        char key[64];
        std::snprintf(key, sizeof key, "metric.%s", metric.name);
        WineOnly(key, "%d", GetSystemMetrics(metric.index));
    }
#endif
}

// The game window as the shell registers and makes it (main_window.h), so that a change there is measured here.
void MeasureMainWindow() {
    const WNDCLASSA windowClass = MainWindowClass(instance, MainProc);
    // Only success is reported, as the atom RegisterClassA returns is an arbitrary number.
    Fact("main.register_class", "%d", RegisterClassA(&windowClass) != 0);

    mainMenu = LoadMenuA(instance, MAKEINTRESOURCEA(IDR_MAINMENU));
    BeginPhase("create");
    // MainProc already runs inside this call, before mainWindow is assigned, so code reached from
    // it during creation must use the handle it is given.
    mainWindow = CreateWindowExA(0, kMainWindowClass, kMainWindowTitle, kMainWindowStyle, kMainWindowX, kMainWindowY,
                                 kMainWindowWidth, kMainWindowHeight, nullptr, mainMenu, instance, nullptr);
    EndPhase();
    // The style is read back because the system may adjust the bits asked for; the second reading,
    // after ShowWindow, shows what showing changed, such as WS_VISIBLE.
    Fact("main.style.after_create", "0x%08lX", AsUnsigned(static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_STYLE))));
    Fact("main.exstyle.after_create", "0x%08lX",
         AsUnsigned(static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_EXSTYLE))));
    BeginPhase("show");
    // The result is the earlier visibility, not success: 0 means the window was hidden before.
    BOOL wasShown = ShowWindow(mainWindow, SW_SHOWNORMAL);
    EndPhase();
    Fact("main.showwindow.return", "%d", wasShown);
    BeginPhase("update");
    // UpdateWindow sends WM_PAINT directly, without the queue, and only if something is invalid,
    // so the paint falls within this phase.
    BOOL updated = UpdateWindow(mainWindow);
    EndPhase();
    Fact("main.updatewindow.return", "%d", updated);
    Fact("main.style.after_show", "0x%08lX", AsUnsigned(static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_STYLE))));
    Fact("main.exstyle.after_show", "0x%08lX", AsUnsigned(static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_EXSTYLE))));

    // The window was made where the shell makes it, (0, 0) of a screen with no window manager to move it, so its
    // place is a fact too.
    RECT windowRect;
    GetWindowRect(mainWindow, &windowRect);
    RectFact("main.window_rect", windowRect);
    RECT clientRect;
    GetClientRect(mainWindow, &clientRect);
    RectFact("main.client_rect", clientRect);
    // The client rectangle starts at (0, 0) in its own coordinates, so its screen origin is needed
    // to compare it with the window's. For a window from (0, 0) to (206, 132) with a 200 by 88
    // client area at (3, 41), the offset is 3 41 and the right and bottom frame is 206-(3+200)=3
    // and 132-(41+88)=3.
    POINT origin = {0, 0};
    ClientToScreen(mainWindow, &origin);
    Fact("main.client_origin_screen", "%ld %ld", AsLong(origin.x), AsLong(origin.y));
    Fact("main.client_offset_in_window", "%ld %ld", AsLong(origin.x - windowRect.left),
         AsLong(origin.y - windowRect.top));
    Fact("main.frame_right_bottom", "%ld %ld", AsLong(windowRect.right - (origin.x + clientRect.right)),
         AsLong(windowRect.bottom - (origin.y + clientRect.bottom)));
    // The foreground window is system-wide, while the active and focus windows belong to the
    // calling thread, so the three can disagree.
    Fact("main.foreground_is_main", "%d", GetForegroundWindow() == mainWindow);
    Fact("main.active_is_main", "%d", GetActiveWindow() == mainWindow);
    Fact("main.focus_is_main", "%d", GetFocus() == mainWindow);
    const BOOL erases[] = {TRUE, FALSE};
    for (BOOL erase : erases) {
        InvalidateRect(mainWindow, nullptr, erase);
        // The paint finishes before this returns, so lastPaintErase belongs to this round when it
        // is reported.
        UpdateWindow(mainWindow);
        Fact(erase ? "main.paint_after_InvalidateRect_erase.fErase" : "main.paint_after_InvalidateRect_no_erase.fErase",
             "%d", lastPaintErase);
    }
#ifdef _WIN32
    MENUBARINFO barInfo = {};
    // GetMenuBarInfo fails unless the size is filled in first. Its rectangle is in screen
    // coordinates, hence the subtraction of the window's corner.
    barInfo.cbSize = sizeof barInfo;
    if (GetMenuBarInfo(mainWindow, OBJID_MENU, 0, &barInfo)) {
        WineOnly("main.menubar_rect_in_window", "%ld %ld %ld %ld", barInfo.rcBar.left - windowRect.left,
                 barInfo.rcBar.top - windowRect.top, barInfo.rcBar.right - windowRect.left,
                 barInfo.rcBar.bottom - windowRect.top);
    }
#endif
    MetricFacts();
}
