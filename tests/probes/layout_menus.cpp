// Measures window, menu, text, dialog, GDI, key and timer behaviour and prints it as key = value lines: built with
// MinGW and run under Wine it makes the facts file; built over platform/ it prints the same facts of the native layer.
//
//   layout_probe OUTPUT_FILE [HANDSHAKE_DIR [WINE_ONLY_FILE]]
//
// A fact that varies from run to run by nature is printed "key ~ value    # not compared: why". Under Wine the probe
// also measures calls the layer does not offer, into WINE_ONLY_FILE. Before each screenshot it prints
// "shot.NAME ~ left top right bottom" (screen pixels), creates HANDSHAKE_DIR/ready-NAME and waits for
// HANDSHAKE_DIR/done-NAME, which run.sh writes once it has captured the display; an empty HANDSHAKE_DIR takes none.
#include <windows.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "probe_platform.h"
#include "resource.h"

#ifdef _WIN32
#define PROBE_PRINTF(formatIndex, firstArgument)
#else
#define PROBE_PRINTF(formatIndex, firstArgument) __attribute__((format(printf, formatIndex, firstArgument)))
#endif

static FILE* output = stdout;
static FILE* wineOnlyOutput = nullptr;
static char handshakeDir[MAX_PATH] = "";
static HINSTANCE instance;
static HWND mainWindow;
static HMENU mainMenu;

static long AsLong(LONG value) { return value; }
static unsigned long AsUnsigned(DWORD value) { return value; }

static void PrintLine(FILE* file, const char* key, const char* separator, const char* why, const char* format,
                      va_list arguments) {
    if (file == nullptr) return;
    std::fprintf(file, "%s %s ", key, separator);
    std::vfprintf(file, format, arguments);
    if (why != nullptr) std::fprintf(file, "    # not compared: %s", why);
    std::fputc('\n', file);
    std::fflush(file);
}

// A fact the native layer must give as Wine does, or list as a departure.
static void Fact(const char* key, const char* format, ...) PROBE_PRINTF(2, 3);
static void Fact(const char* key, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    PrintLine(output, key, "=", nullptr, format, arguments);
    va_end(arguments);
}

// A fact that varies from run to run by nature: both sides print it, its value is not compared.
static void Varying(const char* key, const char* why, const char* format, ...) PROBE_PRINTF(3, 4);
static void Varying(const char* key, const char* why, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    PrintLine(output, key, "~", why, format, arguments);
    va_end(arguments);
}

#ifdef _WIN32
// A fact about a call the native layer does not offer: kept for reference beside the facts file.
static void WineOnly(const char* key, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    PrintLine(wineOnlyOutput, key, "=", nullptr, format, arguments);
    va_end(arguments);
}
#endif

static std::string Format(const char* format, ...) PROBE_PRINTF(1, 2);
static std::string Format(const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

static std::string RectText(const RECT& rect) {
    return Format("%ld %ld %ld %ld", AsLong(rect.left), AsLong(rect.top), AsLong(rect.right), AsLong(rect.bottom));
}

static void RectFact(const char* key, const RECT& rect) { Fact(key, "%s", RectText(rect).c_str()); }

static const char* const kDesktopPlace = "a place on the screen, which depends on the desktop's size";

// ---------------------------------------------------------------------------------------------
// Waiting, always for a timer of the main window, so that the native layer's virtual clock has a deadline to reach

static int pumpDepth = 0;
static bool pumpDone[8];
static const UINT_PTR kPumpTimer = 0x7000;

static void Pump(const bool* until) {
    while (!*until) {
        MSG message;
        if (!GetMessageA(&message, nullptr, 0, 0)) break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

static void PumpFor(DWORD milliseconds) {
    const int depth = pumpDepth++;
    pumpDone[depth] = false;
    SetTimer(mainWindow, kPumpTimer + static_cast<UINT_PTR>(depth), milliseconds, nullptr);
    Pump(&pumpDone[depth]);
    KillTimer(mainWindow, kPumpTimer + static_cast<UINT_PTR>(depth));
    --pumpDepth;
}

static bool FileExists(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (file != nullptr) std::fclose(file);
    return file != nullptr;
}

// Lets the screen settle, then asks run.sh to capture the given screen rectangle.
static void Shot(const char* name, const RECT& screenRect) {
    PumpFor(400);
    char key[80];
    std::snprintf(key, sizeof key, "shot.%s", name);
    Varying(key, "where the screenshot was taken", "%s", RectText(screenRect).c_str());
    if (handshakeDir[0] == 0) return;
    char readyPath[MAX_PATH + 80];
    char donePath[MAX_PATH + 80];
    std::snprintf(readyPath, sizeof readyPath, "%s/ready-%s", handshakeDir, name);
    std::snprintf(donePath, sizeof donePath, "%s/done-%s", handshakeDir, name);
    FILE* ready = std::fopen(readyPath, "wb");
    if (ready == nullptr) return;
    std::fprintf(ready, "%s\n", RectText(screenRect).c_str());
    std::fclose(ready);
    DWORD start = GetTickCount();
    while (!FileExists(donePath) && GetTickCount() - start < 15000) PumpFor(50);
}

// ---------------------------------------------------------------------------------------------
// Colours by the system colour they are, so that two colour schemes compare

struct NamedIndex {
    const char* name;
    int index;
};

static const NamedIndex kSystemColours[] = {
    {"COLOR_MENU", COLOR_MENU},
    {"COLOR_MENUTEXT", COLOR_MENUTEXT},
    {"COLOR_GRAYTEXT", COLOR_GRAYTEXT},
    {"COLOR_BTNFACE", COLOR_BTNFACE},
    {"COLOR_BTNSHADOW", COLOR_BTNSHADOW},
    {"COLOR_BTNHIGHLIGHT", COLOR_BTNHIGHLIGHT},
    {"COLOR_3DDKSHADOW", COLOR_3DDKSHADOW},
    {"COLOR_3DLIGHT", COLOR_3DLIGHT},
    {"COLOR_WINDOW", COLOR_WINDOW},
    {"COLOR_WINDOWTEXT", COLOR_WINDOWTEXT},
    {"COLOR_HIGHLIGHT", COLOR_HIGHLIGHT},
    {"COLOR_HIGHLIGHTTEXT", COLOR_HIGHLIGHTTEXT},
    {"COLOR_BTNTEXT", COLOR_BTNTEXT},
    {"COLOR_ACTIVECAPTION", COLOR_ACTIVECAPTION},
    {"COLOR_CAPTIONTEXT", COLOR_CAPTIONTEXT},
    {"COLOR_WINDOWFRAME", COLOR_WINDOWFRAME},
    {"COLOR_ACTIVEBORDER", COLOR_ACTIVEBORDER},
};

// The first of the candidates whose system colour this is, else the colour itself.
static std::string ColourName(COLORREF colour, const std::vector<int>& candidates) {
    for (int index : candidates) {
        if (GetSysColor(index) != colour) continue;
        for (const NamedIndex& named : kSystemColours)
            if (named.index == index) return named.name;
    }
    return Format("0x%06lX", AsUnsigned(colour));
}

// ---------------------------------------------------------------------------------------------
// Main window and the messages it is sent

static const char* logPhase = nullptr;
static std::string phaseLog;
static bool firstPaintSeen = false;
static BOOL lastPaintErase = -1;

static const char* MessageName(UINT message) {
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
}

// A parameter as the log shows it: a pointer, handle or thread by its kind, anything else by its value.
static std::string ParameterText(UINT message, bool isWParam, ULONG_PTR value) {
    const bool pointerLParam = message == 0x0001 || message == 0x0081 || message == 0x0046 || message == 0x0047 ||
                               message == 0x0083 || message == 0x0024 || message == 0x000C || message == 0x000D;
    if (!isWParam && pointerLParam) return "pointer";
    if (isWParam && message == 0x0014) return "dc";
    if (value == 0) return "0";
    if (isWParam && (message == 0x0007 || message == 0x0008)) return "hwnd";
    if (!isWParam && message == 0x0006) return "hwnd";
    if (!isWParam && message == 0x001C) return "thread";
    if (!isWParam && message == 0x0285) return "layout";
    return Format("0x%lX", static_cast<unsigned long>(value));
}

static void LogMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const char* name = MessageName(message);
    std::string entry = name != nullptr ? name : Format("0x%04X", message);
    entry += "(" + ParameterText(message, true, wParam) + "," +
             ParameterText(message, false, static_cast<ULONG_PTR>(lParam)) + ")";
    phaseLog += (phaseLog.empty() ? "" : " ") + entry;
#ifdef _WIN32
    static int logIndex = 0;
    char key[64];
    std::snprintf(key, sizeof key, "main.msg.%02d", logIndex++);
    char detail[160] = "";
    if (message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED) {
        const WINDOWPOS* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        std::snprintf(detail, sizeof detail, " pos=%d,%d size=%d,%d flags=0x%04X", position->x, position->y,
                      position->cx, position->cy, position->flags);
    } else if (message == WM_NCCALCSIZE && wParam == 0) {
        const RECT* rect = reinterpret_cast<const RECT*>(lParam);
        std::snprintf(detail, sizeof detail, " rect=%ld,%ld,%ld,%ld", rect->left, rect->top, rect->right,
                      rect->bottom);
    } else if (message == WM_NCCALCSIZE) {
        const NCCALCSIZE_PARAMS* params = reinterpret_cast<const NCCALCSIZE_PARAMS*>(lParam);
        std::snprintf(detail, sizeof detail, " rect0=%ld,%ld,%ld,%ld", params->rgrc[0].left, params->rgrc[0].top,
                      params->rgrc[0].right, params->rgrc[0].bottom);
    } else if (message == WM_GETMINMAXINFO) {
        const MINMAXINFO* info = reinterpret_cast<const MINMAXINFO*>(lParam);
        std::snprintf(detail, sizeof detail, " maxsize=%ld,%ld maxpos=%ld,%ld mintrack=%ld,%ld maxtrack=%ld,%ld",
                      info->ptMaxSize.x, info->ptMaxSize.y, info->ptMaxPosition.x, info->ptMaxPosition.y,
                      info->ptMinTrackSize.x, info->ptMinTrackSize.y, info->ptMaxTrackSize.x,
                      info->ptMaxTrackSize.y);
    }
    WineOnly(key, "%s 0x%04X %s wParam=0x%X lParam=0x%lX%s", logPhase, message, name != nullptr ? name : "?",
             static_cast<unsigned>(wParam), static_cast<unsigned long>(lParam), detail);
#endif
}

static void BeginPhase(const char* phase) {
    logPhase = phase;
    phaseLog.clear();
}

static void EndPhase() {
    char key[64];
    std::snprintf(key, sizeof key, "main.messages.%s", logPhase);
    Fact(key, "%s", phaseLog.c_str());
    logPhase = nullptr;
}

// The menu loop's messages as the window is told them, while a menu case runs.
static bool menuLogging = false;
static bool inMenuLoop = false;
static std::string menuEvents;
static void MenuTimer(UINT_PTR id);

static void MenuEvent(const std::string& event) { menuEvents += (menuEvents.empty() ? "" : ", ") + event; }

static void LogMenuMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ENTERMENULOOP:
        inMenuLoop = true;
        MenuEvent("enter");
        break;
    case WM_EXITMENULOOP:
        inMenuLoop = false;
        MenuEvent("exit");
        break;
    case WM_INITMENU:
        MenuEvent(reinterpret_cast<HMENU>(wParam) == mainMenu ? "initmenu bar" : "initmenu other");
        break;
    case WM_INITMENUPOPUP:
        MenuEvent(Format("initpopup %u%s", static_cast<unsigned>(LOWORD(lParam)), HIWORD(lParam) ? " (system menu)" : ""));
        break;
    case WM_COMMAND:
        MenuEvent(Format("command %u", static_cast<unsigned>(LOWORD(wParam))));
        break;
    default:
        break;
    }
}

static LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (logPhase != nullptr) LogMessage(message, wParam, lParam);
    if (menuLogging) LogMenuMessage(message, wParam, lParam);
    if (message == WM_TIMER && wParam >= kPumpTimer && wParam < kPumpTimer + 8) {
        pumpDone[wParam - kPumpTimer] = true;
        return 0;
    }
    if (message == WM_TIMER) {
        MenuTimer(wParam);
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        if (!firstPaintSeen) {
            firstPaintSeen = true;
            RECT update;
            BOOL hasUpdate = GetUpdateRect(window, &update, FALSE);
            Fact("main.first_paint.get_update_rect", "%d %s", hasUpdate, RectText(update).c_str());
            BeginPaint(window, &paint);
            RectFact("main.first_paint.rcPaint", paint.rcPaint);
            Fact("main.first_paint.fErase", "%d", paint.fErase);
            EndPaint(window, &paint);
            return 0;
        }
        BeginPaint(window, &paint);
        lastPaintErase = paint.fErase;
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static void MetricFacts() {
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
        {"SM_CXSIZE", SM_CXSIZE},         {"SM_CYSIZE", SM_CYSIZE},         {"SM_CXMENUSIZE", SM_CXMENUSIZE},
        {"SM_CYMENUSIZE", SM_CYMENUSIZE}, {"SM_CXSMICON", SM_CXSMICON},     {"SM_CXMINTRACK", SM_CXMINTRACK},
        {"SM_CYMINTRACK", SM_CYMINTRACK},
    };
    for (const NamedIndex& metric : more) {
        char key[64];
        std::snprintf(key, sizeof key, "metric.%s", metric.name);
        WineOnly(key, "%d", GetSystemMetrics(metric.index));
    }
#endif
}

static void MeasureMainWindow() {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = "hwnd";
    Fact("main.register_class", "%d", RegisterClassA(&windowClass) != 0);

    mainMenu = LoadMenuA(instance, MAKEINTRESOURCEA(IDR_MAINMENU));
    BeginPhase("create");
    mainWindow = CreateWindowExA(0, "hwnd", "GRAVOLA v 1.01", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                                 200, 450, nullptr, mainMenu, instance, nullptr);
    EndPhase();
    Fact("main.style.after_create", "0x%08lX", AsUnsigned(static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_STYLE))));
    Fact("main.exstyle.after_create", "0x%08lX",
         AsUnsigned(static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_EXSTYLE))));
    BeginPhase("show");
    BOOL wasShown = ShowWindow(mainWindow, SW_SHOWNORMAL);
    EndPhase();
    Fact("main.showwindow.return", "%d", wasShown);
    BeginPhase("update");
    BOOL updated = UpdateWindow(mainWindow);
    EndPhase();
    Fact("main.updatewindow.return", "%d", updated);
    Fact("main.style.after_show", "0x%08lX", AsUnsigned(static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_STYLE))));
    Fact("main.exstyle.after_show", "0x%08lX",
         AsUnsigned(static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_EXSTYLE))));

    // The window was made at (0, 0) of a screen with no window manager to move it, so its place is a fact too.
    RECT windowRect;
    GetWindowRect(mainWindow, &windowRect);
    RectFact("main.window_rect", windowRect);
    RECT clientRect;
    GetClientRect(mainWindow, &clientRect);
    RectFact("main.client_rect", clientRect);
    POINT origin = {0, 0};
    ClientToScreen(mainWindow, &origin);
    Fact("main.client_origin_screen", "%ld %ld", AsLong(origin.x), AsLong(origin.y));
    Fact("main.client_offset_in_window", "%ld %ld", AsLong(origin.x - windowRect.left),
         AsLong(origin.y - windowRect.top));
    Fact("main.frame_right_bottom", "%ld %ld", AsLong(windowRect.right - (origin.x + clientRect.right)),
         AsLong(windowRect.bottom - (origin.y + clientRect.bottom)));
    Fact("main.foreground_is_main", "%d", GetForegroundWindow() == mainWindow);
    Fact("main.active_is_main", "%d", GetActiveWindow() == mainWindow);
    Fact("main.focus_is_main", "%d", GetFocus() == mainWindow);
    const BOOL erases[] = {TRUE, FALSE};
    for (BOOL erase : erases) {
        InvalidateRect(mainWindow, nullptr, erase);
        UpdateWindow(mainWindow);
        Fact(erase ? "main.paint_after_InvalidateRect_erase.fErase" : "main.paint_after_InvalidateRect_no_erase.fErase",
             "%d", lastPaintErase);
    }
#ifdef _WIN32
    MENUBARINFO barInfo = {};
    barInfo.cbSize = sizeof barInfo;
    if (GetMenuBarInfo(mainWindow, OBJID_MENU, 0, &barInfo)) {
        WineOnly("main.menubar_rect_in_window", "%ld %ld %ld %ld", barInfo.rcBar.left - windowRect.left,
                 barInfo.rcBar.top - windowRect.top, barInfo.rcBar.right - windowRect.left,
                 barInfo.rcBar.bottom - windowRect.top);
    }
#endif
    MetricFacts();
}

// ---------------------------------------------------------------------------------------------
// Menu bar

static RECT barItems[8];

static RECT InWindow(RECT rect) {
    RECT windowRect;
    GetWindowRect(mainWindow, &windowRect);
    OffsetRect(&rect, -windowRect.left, -windowRect.top);
    return rect;
}

static int ShownTextWidth(HDC dc, const char* text) {
    char shown[64];
    std::size_t length = 0;
    for (const char* cursor = text; *cursor != 0 && length + 1 < sizeof shown; ++cursor)
        if (*cursor != '&') shown[length++] = *cursor;
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, shown, static_cast<int>(length), &extent);
    return extent.cx;
}

// The smallest box around the pixels of area that inked(x, y) holds for, counted from origin, its right and bottom
// exclusive; -1 -1 0 0 when there are none.
struct InkExtent {
    long left, top, right, bottom;
};
template <typename Inked>
static InkExtent InkBox(const RECT& area, POINT origin, Inked inked) {
    long left = -1, right = -1, top = -1, bottom = -1;
    for (LONG y = area.top; y < area.bottom; ++y) {
        for (LONG x = area.left; x < area.right; ++x) {
            if (!inked(x, y)) continue;
            if (left < 0 || x - origin.x < left) left = x - origin.x;
            if (x - origin.x > right) right = x - origin.x;
            if (top < 0) top = y - origin.y;
            bottom = y - origin.y;
        }
    }
    return {left, top, right + 1, bottom + 1};
}

static std::string InkBoxText(const InkExtent& box) {
    return Format("%ld %ld %ld %ld (exclusive)", box.left, box.top, box.right, box.bottom);
}

// Where a menu item's text lies in its rectangle on the screen: every pixel not in the menu's colour.
static std::string InkBoxInItem(const RECT& item) {
    return InkBoxText(InkBox(item, {item.left, item.top},
                             [](LONG x, LONG y) { return ProbeScreenPixel({x, y}) != GetSysColor(COLOR_MENU); }));
}

// The screen as the probe reads it lines up with the client area: a pixel set through the window's DC shows there.
static void CheckScreenPixels() {
    HDC dc = GetDC(mainWindow);
    SetPixel(dc, 5, 7, RGB(0, 0, 0));
    ReleaseDC(mainWindow, dc);
    GdiFlush();
    PumpFor(100);
    POINT origin = {0, 0};
    ClientToScreen(mainWindow, &origin);
    auto At = [origin](int x, int y) {
        return ColourName(ProbeScreenPixel({origin.x + x, origin.y + y}), {COLOR_WINDOWTEXT, COLOR_WINDOW});
    };
    Fact("probe.screen_pixels_at_client_5_7", "%s (above %s, left %s, below %s, right %s)", At(5, 7).c_str(),
         At(5, 6).c_str(), At(4, 7).c_str(), At(5, 8).c_str(), At(6, 7).c_str());
    InvalidateRect(mainWindow, nullptr, TRUE);
    UpdateWindow(mainWindow);
}

static void MeasureMenuBar() {
    CheckScreenPixels();
    HDC dc = GetDC(mainWindow);
    HFONT menuFont = ProbeMenuFont();
    HGDIOBJ previousFont = SelectObject(dc, menuFont);
    POINT clientOrigin = {0, 0};
    ClientToScreen(mainWindow, &clientOrigin);
    RECT clientRect;
    GetClientRect(mainWindow, &clientRect);
    Fact("menu.item_count", "%d", GetMenuItemCount(mainMenu));
    for (int index = 0; index < GetMenuItemCount(mainMenu) && index < 8; ++index) {
        RECT& item = barItems[index];
        BOOL ok = GetMenuItemRect(mainWindow, mainMenu, static_cast<UINT>(index), &item);
        char text[64] = "";
        GetMenuStringA(mainMenu, static_cast<UINT>(index), text, sizeof text, MF_BYPOSITION);
        char key[64];
        std::snprintf(key, sizeof key, "menu.item.%d.rect_in_window", index);
        Fact(key, "%d %s", ok, RectText(InWindow(item)).c_str());
        std::snprintf(key, sizeof key, "menu.item.%d.rows_in_window", index);
        Fact(key, "%ld %ld", AsLong(InWindow(item).top), AsLong(InWindow(item).bottom));
        std::snprintf(key, sizeof key, "menu.item.%d.width_minus_text", index);
        Fact(key, "%ld", AsLong(item.right - item.left - ShownTextWidth(dc, text)));
        const UINT state = GetMenuState(mainMenu, static_cast<UINT>(index), MF_BYPOSITION);
        if (state & MF_HELP) {
            std::snprintf(key, sizeof key, "menu.item.%d.right_minus_client_right", index);
            Fact(key, "%ld", AsLong(item.right - (clientOrigin.x + clientRect.right)));
        }
        std::snprintf(key, sizeof key, "menu.item.%d.text", index);
        Fact(key, "\"%s\"", text);
        std::snprintf(key, sizeof key, "menu.item.%d.state", index);
        Fact(key, "0x%X", state);

        // The colours of the item's text, as the system colours they are.
        std::string inks;
        std::vector<COLORREF> seen;
        for (LONG y = item.top; y < item.bottom; ++y) {
            for (LONG x = item.left; x < item.right; ++x) {
                COLORREF colour = ProbeScreenPixel({x, y});
                bool known = colour == GetSysColor(COLOR_MENU);
                for (COLORREF each : seen) known = known || each == colour;
                if (known) continue;
                seen.push_back(colour);
                inks += (inks.empty() ? "" : " ") +
                        ColourName(colour, {COLOR_MENUTEXT});
            }
        }
        std::snprintf(key, sizeof key, "menu.item.%d.ink_colours", index);
        Fact(key, "%s", inks.c_str());
        std::snprintf(key, sizeof key, "menu.item.%d.ink_box_in_item", index);
        Fact(key, "%s", InkBoxInItem(item).c_str());
    }
    SelectObject(dc, previousFont);
    DeleteObject(menuFont);
    ReleaseDC(mainWindow, dc);
    for (const NamedIndex& colour : kSystemColours) {
        char key[64];
        std::snprintf(key, sizeof key, "syscolor.%s", colour.name);
        COLORREF value = GetSysColor(colour.index);
        Fact(key, "0x%06lX rgb=%u,%u,%u", AsUnsigned(value), GetRValue(value), GetGValue(value), GetBValue(value));
    }
#ifdef _WIN32
    WineOnly("syscolor.COLOR_GRADIENTACTIVECAPTION", "0x%06lX", GetSysColor(COLOR_GRADIENTACTIVECAPTION));
#endif
    RECT windowRect;
    GetWindowRect(mainWindow, &windowRect);
    Shot("main-window", windowRect);
}

// ---------------------------------------------------------------------------------------------
// The menu loop, driven by keys and clicks one timer beat apart while it runs

enum MenuInput { PRESS, ALT_LETTER, CLICK_ITEM, CLICK_BETWEEN_ITEMS, MEASURE_POPUP };

struct MenuStep {
    MenuInput input;
    int value;  // the key, the letter or the bar item
};

struct MenuCase {
    const char* name;
    std::vector<MenuStep> steps;
};

static const UINT_PTR kMenuTimer = 0x7100;
static const MenuCase* menuCase = nullptr;
static std::size_t menuStep = 0;
static int closingBeats = 0;
static bool menuCaseDone = false;

static void Press(WORD virtualKey) {
    ProbeKey(virtualKey, false);
    ProbeKey(virtualKey, true);
}

static void Click(POINT screen) {
    ProbeMouseButton(screen, true);
    ProbeMouseButton(screen, false);
}

static POINT Centre(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// The open pop-up: its items' places and how its frame is drawn.
static void MeasurePopup() {
    HMENU popup = GetSubMenu(mainMenu, 0);
    RECT first = {0, 0, 0, 0};
    HDC dc = GetDC(mainWindow);
    HFONT menuFont = ProbeMenuFont();
    HGDIOBJ previousFont = SelectObject(dc, menuFont);
    int widestText = 0;
    for (int index = 0; index < GetMenuItemCount(popup); ++index) {
        char text[64] = "";
        GetMenuStringA(popup, static_cast<UINT>(index), text, sizeof text, MF_BYPOSITION);
        widestText = widestText > ShownTextWidth(dc, text) ? widestText : ShownTextWidth(dc, text);
    }
    for (int index = 0; index < GetMenuItemCount(popup); ++index) {
        RECT item = {0, 0, 0, 0};
        BOOL ok = GetMenuItemRect(mainWindow, popup, static_cast<UINT>(index), &item);
        if (index == 0) first = item;
        char key[64];
        std::snprintf(key, sizeof key, "menu.popup.item.%d.rect_below_bar_item", index);
        RECT relative = item;
        OffsetRect(&relative, -barItems[0].left, -barItems[0].bottom);
        Fact(key, "%d %s", ok, RectText(relative).c_str());
        std::snprintf(key, sizeof key, "menu.popup.item.%d.width_minus_widest_text", index);
        Fact(key, "%ld", AsLong(item.right - item.left - widestText));
    }
    SelectObject(dc, previousFont);
    DeleteObject(menuFont);
    ReleaseDC(mainWindow, dc);
    // Where the text of the item below the selected one lies in its rectangle.
    RECT second = {0, 0, 0, 0};
    GetMenuItemRect(mainWindow, popup, 1, &second);
    Fact("menu.popup.item.1.ink_box_in_item", "%s", InkBoxInItem(second).c_str());
    // Rings from the outside in: the frame, then what lies between it and the items.
    std::string rings;
    for (int ring = 3; ring >= 1; --ring) {
        COLORREF colour = ProbeScreenPixel({first.left - ring, first.top + 4});
        rings += (rings.empty() ? "" : " ") +
                 ColourName(colour, {COLOR_BTNSHADOW, COLOR_MENU, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_3DLIGHT,
                                     COLOR_WINDOWFRAME});
    }
    Fact("menu.popup.frame_rings_left_side", "%s", rings.c_str());
    // The frame as drawn: from its top-left corner along the margin inside it to its right and bottom lines.
    const POINT corner = {first.left - 3, first.top - 3};
    const COLORREF frameColour = ProbeScreenPixel(corner);
    LONG frameRight = first.left, frameBottom = first.top;
    while (frameRight < corner.x + 400 && ProbeScreenPixel({frameRight, first.top - 1}) != frameColour) ++frameRight;
    while (frameBottom < corner.y + 400 && ProbeScreenPixel({first.left - 1, frameBottom}) != frameColour) ++frameBottom;
    Fact("menu.popup.frame_size", "%ld %ld", AsLong(frameRight + 1 - corner.x), AsLong(frameBottom + 1 - corner.y));
    Fact("menu.popup.selected_item_colour", "%s",
         ColourName(ProbeScreenPixel({first.left + 2, first.top + 1}), {COLOR_HIGHLIGHT, COLOR_MENU}).c_str());
}

static void MenuTimer(UINT_PTR id) {
    if (id != kMenuTimer || menuCase == nullptr) return;
    if (menuStep < menuCase->steps.size()) {
        const MenuStep& step = menuCase->steps[menuStep++];
        switch (step.input) {
        case PRESS:
            Press(static_cast<WORD>(step.value));
            break;
        case ALT_LETTER:
            ProbeKey(VK_MENU, false);
            Press(static_cast<WORD>(step.value));
            ProbeKey(VK_MENU, true);
            break;
        case CLICK_ITEM:
            Click(Centre(barItems[step.value]));
            break;
        case CLICK_BETWEEN_ITEMS:
            Click({(barItems[step.value].right + barItems[step.value + 1].left) / 2, Centre(barItems[step.value]).y});
            break;
        case MEASURE_POPUP:
            MeasurePopup();
            break;
        }
        return;
    }
    if (closingBeats == 0) {
        char key[96];
        std::snprintf(key, sizeof key, "menu.loop.%s", menuCase->name);
        Fact(key, "%s%s", menuEvents.c_str(), inMenuLoop ? " (still open)" : "");
    }
    // Whatever is still open is closed, out of the record, before the next case.
    menuLogging = false;
    if (inMenuLoop && closingBeats++ < 4) {
        Press(VK_ESCAPE);
        return;
    }
    KillTimer(mainWindow, kMenuTimer);
    menuCaseDone = true;
}

static void MeasureMenuLoop() {
    const MenuCase cases[] = {
        {"alt_then_escape", {{PRESS, VK_MENU}, {PRESS, VK_ESCAPE}}},
        {"f10_down_down_enter", {{PRESS, VK_F10}, {PRESS, VK_DOWN}, {PRESS, VK_DOWN}, {PRESS, VK_RETURN}}},
        {"f10_up_opens_game_at_new", {{PRESS, VK_F10}, {PRESS, VK_UP}, {MEASURE_POPUP, 0}, {PRESS, VK_RETURN}}},
        {"alt_down_escape_back_on_bar", {{PRESS, VK_MENU}, {PRESS, VK_DOWN}, {PRESS, VK_ESCAPE}}},
        {"alt_right_right_enter", {{PRESS, VK_MENU}, {PRESS, VK_RIGHT}, {PRESS, VK_RIGHT}, {PRESS, VK_RETURN}}},
        {"alt_left_enter", {{PRESS, VK_MENU}, {PRESS, VK_LEFT}, {PRESS, VK_RETURN}}},
        {"alt_g_n", {{ALT_LETTER, 'G'}, {PRESS, 'N'}}},
        {"enter_on_grayed_pause", {{PRESS, VK_MENU}, {PRESS, VK_RIGHT}, {PRESS, VK_RETURN}}},
        {"alt_p_on_grayed_pause", {{ALT_LETTER, 'P'}}},
        {"click_on_game", {{CLICK_ITEM, 0}}},
        {"click_on_game_then_exit", {{CLICK_ITEM, 0}, {PRESS, VK_UP}, {PRESS, VK_RETURN}}},
        {"click_on_about", {{CLICK_ITEM, 3}}},
        {"click_on_grayed_pause", {{CLICK_ITEM, 1}}},
        {"click_between_hiscores_and_about", {{CLICK_BETWEEN_ITEMS, 2}}},
    };
    SetForegroundWindow(mainWindow);
    for (const MenuCase& each : cases) {
        menuCase = &each;
        menuStep = 0;
        closingBeats = 0;
        menuCaseDone = false;
        menuEvents.clear();
        inMenuLoop = false;
        menuLogging = true;
        SetTimer(mainWindow, kMenuTimer, 200, nullptr);
        Pump(&menuCaseDone);
        menuCase = nullptr;
        PumpFor(100);
    }
}

// ---------------------------------------------------------------------------------------------
// Text

static void TextFacts(const char* prefix, HDC dc, const char* const* samples, int sampleCount) {
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    char key[128];
    std::snprintf(key, sizeof key, "%s.tm", prefix);
    Fact(key,
         "tmHeight=%ld tmAscent=%ld tmDescent=%ld tmInternalLeading=%ld tmExternalLeading=%ld "
         "tmAveCharWidth=%ld tmMaxCharWidth=%ld tmWeight=%ld tmPitchAndFamily=0x%02X tmCharSet=%d",
         AsLong(metrics.tmHeight), AsLong(metrics.tmAscent), AsLong(metrics.tmDescent),
         AsLong(metrics.tmInternalLeading), AsLong(metrics.tmExternalLeading), AsLong(metrics.tmAveCharWidth),
         AsLong(metrics.tmMaxCharWidth), AsLong(metrics.tmWeight), metrics.tmPitchAndFamily, metrics.tmCharSet);
#ifdef _WIN32
    char face[64] = "";
    GetTextFaceA(dc, sizeof face, face);
    std::snprintf(key, sizeof key, "%s.face", prefix);
    WineOnly(key, "\"%s\"", face);
#endif
    for (int index = 0; index < sampleCount; ++index) {
        SIZE extent;
        GetTextExtentPoint32A(dc, samples[index], static_cast<int>(std::strlen(samples[index])), &extent);
        std::snprintf(key, sizeof key, "%s.extent.\"%s\"", prefix, samples[index]);
        Fact(key, "%ld %ld", AsLong(extent.cx), AsLong(extent.cy));
    }
    // Bytes below the first character the face has are drawn as some character of it: as which, by its width.
    const char controls[] = {'\x01', '\x09', '\x0A', '\x1F'};
    for (char control : controls) {
        SIZE extent;
        GetTextExtentPoint32A(dc, &control, 1, &extent);
        std::snprintf(key, sizeof key, "%s.extent.byte_0x%02X", prefix, static_cast<unsigned>(control));
        Fact(key, "%ld %ld", AsLong(extent.cx), AsLong(extent.cy));
    }
}

static INT_PTR CALLBACK TrivialDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

static void MeasureText() {
    HDC dc = GetDC(mainWindow);
    static const char* const gameSamples[] = {"SCORE: 0", "LEVEL: 0", "* G A M E   O V E R *", "PAUSED..."};
    TextFacts("text.window_dc", dc, gameSamples, 4);
    HGDIOBJ selectedFont = GetCurrentObject(dc, OBJ_FONT);
    Fact("text.window_dc_font_is_SYSTEM_FONT", "%d", selectedFont == GetStockObject(SYSTEM_FONT));
    Fact("text.window_dc_font_is_DEFAULT_GUI_FONT", "%d", selectedFont == GetStockObject(DEFAULT_GUI_FONT));
#ifdef _WIN32
    int logPixelsY = GetDeviceCaps(dc, LOGPIXELSY);
    WineOnly("text.LOGPIXELSY", "%d", logPixelsY);
    WineOnly("text.LOGPIXELSX", "%d", GetDeviceCaps(dc, LOGPIXELSX));
    WineOnly("text.dialog_font.height", "%d", -MulDiv(8, logPixelsY, 72));
#endif

    // "MS Sans Serif" 8 as the dialogs' templates ask for it.
    HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_NAME), mainWindow, TrivialDialogProc, 0);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    HGDIOBJ previous = SelectObject(dc, font);
    static const char* const dialogSamples[] = {"OK",   "Anonymous", "W",  "WWWWWWWWWW",
                                                "name", "score",     "Ok", "I hope, I will be there sometimes."};
    TextFacts("text.ms_sans_serif_8", dc, dialogSamples, 8);
    SelectObject(dc, previous);
    DestroyWindow(dialog);
    LONG baseUnits = GetDialogBaseUnits();
    Fact("text.GetDialogBaseUnits", "%d %d", LOWORD(baseUnits), HIWORD(baseUnits));
    ReleaseDC(mainWindow, dc);
    PumpFor(100);
}

// ---------------------------------------------------------------------------------------------
// Buttons: where the text goes and how the focus rectangle is dotted

// A row of marks per pixel row of a window's client area: '#' where the test holds, '.' elsewhere.
template <typename Test>
static void PixelRows(const char* key, HDC dc, int width, int height, Test test) {
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) row += test(GetPixel(dc, x, y)) ? '#' : '.';
        char rowKey[128];
        std::snprintf(rowKey, sizeof rowKey, "%s.row%02d", key, y);
        Fact(rowKey, "%s", row.c_str());
    }
}

static void ButtonFacts(const char* prefix, HWND button) {
    RECT client;
    GetClientRect(button, &client);
    HDC dc = GetDC(button);
    // Inside the edges only the face, the text and the focus dots are drawn, whatever the colour scheme.
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    const RECT inside = {3, 3, client.right - 3, client.bottom - 3};
    char key[160];
    std::snprintf(key, sizeof key, "%s.text_box", prefix);
    const InkExtent box = InkBox(inside, {0, 0}, [dc, text](LONG x, LONG y) { return GetPixel(dc, x, y) == text; });
    Fact(key, "%s", InkBoxText(box).c_str());
    const COLORREF dot = GetSysColor(COLOR_BTNFACE) ^ 0xFFFFFF;
    std::snprintf(key, sizeof key, "%s.focus_dots", prefix);
    PixelRows(key, dc, static_cast<int>(client.right), static_cast<int>(client.bottom),
              [dot](COLORREF pixel) { return pixel == dot; });
    ReleaseDC(button, dc);
}

// ---------------------------------------------------------------------------------------------
// Dialogs

static const char* DialogName(int id) {
    return id == IDD_NAME ? "name" : id == IDD_HISCORES ? "hiscores" : "about";
}

static int ChildId(HWND child) {
    return child == nullptr ? 0 : GetDlgCtrlID(child);
}

static std::string TabOrder(HWND dialog, BOOL previous) {
    std::string order;
    HWND start = GetNextDlgTabItem(dialog, nullptr, FALSE);
    HWND item = start;
    for (int step = 0; step < 10 && item != nullptr; ++step) {
        order += Format("%s%d", step == 0 ? "" : " ", ChildId(item));
        item = GetNextDlgTabItem(dialog, item, previous);
        if (item == start) break;
    }
    return order;
}

static void MeasureDialog(const char* prefix, HWND dialog, bool takeShot) {
    char key[160];
    RECT windowRect;
    GetWindowRect(dialog, &windowRect);
    std::snprintf(key, sizeof key, "%s.window_rect", prefix);
    Varying(key, kDesktopPlace, "%s", RectText(windowRect).c_str());
    std::snprintf(key, sizeof key, "%s.window_size", prefix);
    Fact(key, "%ld %ld", AsLong(windowRect.right - windowRect.left), AsLong(windowRect.bottom - windowRect.top));
    RECT clientRect;
    GetClientRect(dialog, &clientRect);
    std::snprintf(key, sizeof key, "%s.client_rect", prefix);
    RectFact(key, clientRect);
    POINT origin = {0, 0};
    ClientToScreen(dialog, &origin);
    POINT mainOrigin = {0, 0};
    ClientToScreen(mainWindow, &mainOrigin);
    std::snprintf(key, sizeof key, "%s.client_origin_screen", prefix);
    Varying(key, kDesktopPlace, "%ld %ld", AsLong(origin.x), AsLong(origin.y));
    // A centred dialog's place depends on the desktop, an owned one's only on its owner.
    DWORD style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
    std::snprintf(key, sizeof key, "%s.placement", prefix);
    if (style & DS_CENTER) {
        RECT workArea;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
        Fact(key, "centre minus work area centre %ld %ld",
             AsLong((windowRect.left + windowRect.right) / 2 - (workArea.left + workArea.right) / 2),
             AsLong((windowRect.top + windowRect.bottom) / 2 - (workArea.top + workArea.bottom) / 2));
    } else {
        Fact(key, "client origin minus owner client origin %ld %ld", AsLong(origin.x - mainOrigin.x),
             AsLong(origin.y - mainOrigin.y));
    }
    std::snprintf(key, sizeof key, "%s.client_offset_in_window", prefix);
    Fact(key, "%ld %ld", AsLong(origin.x - windowRect.left), AsLong(origin.y - windowRect.top));
    std::snprintf(key, sizeof key, "%s.style", prefix);
    Fact(key, "0x%08lX", AsUnsigned(style));
    std::snprintf(key, sizeof key, "%s.exstyle", prefix);
    Fact(key, "0x%08lX", AsUnsigned(static_cast<DWORD>(GetWindowLongA(dialog, GWL_EXSTYLE))));
    std::snprintf(key, sizeof key, "%s.owner_is_main", prefix);
    Fact(key, "%d", GetWindow(dialog, GW_OWNER) == mainWindow);
    RECT units = {0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    std::snprintf(key, sizeof key, "%s.MapDialogRect_0_0_4_8", prefix);
    RectFact(key, units);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
#ifdef _WIN32
    LOGFONTA logFont = {};
    GetObjectA(font, sizeof logFont, &logFont);
    std::snprintf(key, sizeof key, "%s.font.logfont", prefix);
    WineOnly(key,
             "lfHeight=%ld lfWidth=%ld lfWeight=%ld lfItalic=%d lfCharSet=%d lfQuality=%d lfPitchAndFamily=0x%02X "
             "face=\"%s\"",
             logFont.lfHeight, logFont.lfWidth, logFont.lfWeight, logFont.lfItalic, logFont.lfCharSet,
             logFont.lfQuality, logFont.lfPitchAndFamily, logFont.lfFaceName);
#endif
    {
        HDC dc = GetDC(dialog);
        HGDIOBJ previous = SelectObject(dc, font);
        TEXTMETRICA metrics;
        GetTextMetricsA(dc, &metrics);
        std::snprintf(key, sizeof key, "%s.font.realized", prefix);
        Fact(key, "tmHeight=%ld tmAveCharWidth=%ld", AsLong(metrics.tmHeight), AsLong(metrics.tmAveCharWidth));
#ifdef _WIN32
        char face[64] = "";
        GetTextFaceA(dc, sizeof face, face);
        std::snprintf(key, sizeof key, "%s.font.realized_face", prefix);
        WineOnly(key, "\"%s\"", face);
#endif
        SelectObject(dc, previous);
        ReleaseDC(dialog, dc);
    }

    int childIndex = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[64] = "";
        GetClassNameA(child, className, sizeof className);
        char text[200] = "";
        GetWindowTextA(child, text, sizeof text);
        for (char* cursor = text; *cursor != 0; ++cursor) {
            if (*cursor == '\n') *cursor = '|';
            if (*cursor == '\t') *cursor = '>';
            if (static_cast<unsigned char>(*cursor) < 0x20 || static_cast<unsigned char>(*cursor) > 0x7E) *cursor = '?';
        }
        RECT childRect;
        GetWindowRect(child, &childRect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&childRect), 2);
        RECT childClient;
        GetClientRect(child, &childClient);
        std::snprintf(key, sizeof key, "%s.child.%d", prefix, childIndex++);
        Fact(key,
             "class=%s id=%d style=0x%08lX exstyle=0x%08lX rect=%ld,%ld,%ld,%ld size=%ld,%ld client=%ld,%ld,%ld,%ld "
             "text=\"%.40s\"",
             className, GetDlgCtrlID(child), AsUnsigned(static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE))),
             AsUnsigned(static_cast<DWORD>(GetWindowLongA(child, GWL_EXSTYLE))), AsLong(childRect.left),
             AsLong(childRect.top), AsLong(childRect.right), AsLong(childRect.bottom),
             AsLong(childRect.right - childRect.left), AsLong(childRect.bottom - childRect.top),
             AsLong(childClient.left), AsLong(childClient.top), AsLong(childClient.right), AsLong(childClient.bottom),
             text);
    }
    HWND focus = GetFocus();
    std::snprintf(key, sizeof key, "%s.focus_id", prefix);
    Fact(key, "%d (focus_is_child=%d focus_is_dialog=%d)", ChildId(focus), focus != nullptr && IsChild(dialog, focus),
         focus == dialog);
    std::snprintf(key, sizeof key, "%s.active_is_dialog", prefix);
    Fact(key, "%d", GetActiveWindow() == dialog);
    std::snprintf(key, sizeof key, "%s.foreground_is_dialog", prefix);
    Fact(key, "%d", GetForegroundWindow() == dialog);
    std::snprintf(key, sizeof key, "%s.tab_order_from_null", prefix);
    Fact(key, "%s", TabOrder(dialog, FALSE).c_str());
    std::snprintf(key, sizeof key, "%s.tab_order_previous", prefix);
    Fact(key, "%s", TabOrder(dialog, TRUE).c_str());
    LRESULT defId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    std::snprintf(key, sizeof key, "%s.DM_GETDEFID", prefix);
    Fact(key, "0x%08lX (id=%d hasdefid=%d)", static_cast<unsigned long>(defId), LOWORD(defId),
         HIWORD(defId) == DC_HASDEFID);
    HWND okButton = GetDlgItem(dialog, IDOK);
    LONG okType = GetWindowLongA(okButton, GWL_STYLE) & 0x0F;
    std::snprintf(key, sizeof key, "%s.ok_button_type", prefix);
    Fact(key, "%ld (BS_DEFPUSHBUTTON=%d)", AsLong(okType), okType == BS_DEFPUSHBUTTON);
    std::snprintf(key, sizeof key, "%s.ok_button_WM_GETDLGCODE", prefix);
    Fact(key, "0x%04lX", static_cast<unsigned long>(SendMessageA(okButton, WM_GETDLGCODE, 0, 0)));
    std::snprintf(key, sizeof key, "%s.ok_button", prefix);
    ButtonFacts(key, okButton);
    if (takeShot) {
        char shotName[80];
        std::snprintf(shotName, sizeof shotName, "%s", prefix);
        for (char* cursor = shotName; *cursor != 0; ++cursor)
            if (*cursor == '.') *cursor = '-';
        Shot(shotName, windowRect);
    }
}

static const char* modalPrefix = nullptr;

static INT_PTR CALLBACK ModalMeasureProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetTimer(dialog, 77, 300, nullptr);
        return TRUE;
    }
    if (message == WM_TIMER && wParam == 77) {
        KillTimer(dialog, 77);
        MeasureDialog(modalPrefix, dialog, true);
        EndDialog(dialog, 5);
        return TRUE;
    }
    return FALSE;
}

static void MeasureDialogs() {
    const int ids[] = {IDD_NAME, IDD_HISCORES, IDD_ABOUT};
    for (int id : ids) {
        char prefix[64];
        std::snprintf(prefix, sizeof prefix, "dialog.%s.modeless", DialogName(id));
        HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(id), mainWindow, TrivialDialogProc, 0);
        char key[96];
        std::snprintf(key, sizeof key, "%s.focus_id_right_after_create", prefix);
        Fact(key, "%d", ChildId(GetFocus()));
        PumpFor(200);
        MeasureDialog(prefix, dialog, true);
        if (id == IDD_NAME) {
            // The OK button once the focus has gone to the edit box: no dots, the text where it was.
            SetFocus(GetDlgItem(dialog, IDC_NAME_EDIT));
            PumpFor(200);
            ButtonFacts("dialog.name.modeless.ok_button_unfocused", GetDlgItem(dialog, IDOK));
        }
        DestroyWindow(dialog);
        PumpFor(100);

        char modal[64];
        std::snprintf(modal, sizeof modal, "dialog.%s.modal", DialogName(id));
        modalPrefix = modal;
        INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(id), mainWindow, ModalMeasureProc, 0);
        std::snprintf(key, sizeof key, "%s.DialogBoxParamA_return", modal);
        Fact(key, "%d", static_cast<int>(result));
        PumpFor(100);
    }
}

// ---------------------------------------------------------------------------------------------
// Dialog manager keys, in the Name dialog as the game runs it

static int keyStep = 0;
static int commandCount = 0;
static const char* keyStepName = "init";

static void ReportKeyState(HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_NAME_EDIT);
    HWND okButton = GetDlgItem(dialog, IDOK);
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    char key[96];
    std::snprintf(key, sizeof key, "keys.%02d.%s", keyStep, keyStepName);
    LRESULT defId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    Fact(key, "focus_id=%d edit_sel=%lu,%lu ok_type=%ld defid=%d foreground_is_dialog=%d commands_so_far=%d",
         ChildId(GetFocus()), AsUnsigned(start), AsUnsigned(end), AsLong(GetWindowLongA(okButton, GWL_STYLE) & 0x0F),
         LOWORD(defId), GetForegroundWindow() == dialog, commandCount);
}

static void FocusControl(HWND dialog, int id) {
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
}

static void ReportDialogCodes(HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_NAME_EDIT);
    HWND okButton = GetDlgItem(dialog, IDOK);
    Fact("keys.edit.WM_GETDLGCODE.null", "0x%04lX", static_cast<unsigned long>(SendMessageA(edit, WM_GETDLGCODE, 0, 0)));
    Fact("keys.button.WM_GETDLGCODE.null", "0x%04lX",
         static_cast<unsigned long>(SendMessageA(okButton, WM_GETDLGCODE, 0, 0)));
    const WORD probes[] = {VK_RETURN, VK_TAB, VK_ESCAPE, VK_UP, VK_SPACE};
    const char* probeNames[] = {"VK_RETURN", "VK_TAB", "VK_ESCAPE", "VK_UP", "VK_SPACE"};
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
    bool downOnly;
    bool upOnly;
};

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

static INT_PTR CALLBACK KeyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageA(dialog, IDC_NAME_EDIT, EM_SETSEL, 0, -1);
        SetTimer(dialog, 88, 250, nullptr);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        HWND from = reinterpret_cast<HWND>(lParam);
        char key[96];
        std::snprintf(key, sizeof key, "keys.command.%02d", commandCount++);
        Fact(key, "during=%s wParam=0x%08lX (id=%d code=%d) lParam=%s%d", keyStepName,
             static_cast<unsigned long>(wParam), LOWORD(wParam), HIWORD(wParam),
             from == nullptr ? "null" : "hwnd-of-id-", from == nullptr ? 0 : GetDlgCtrlID(from));
        return TRUE;
    }
    if (message == WM_TIMER && wParam == 88) {
        ReportKeyState(dialog);
        const std::vector<KeyStep>& steps = KeySteps();
        if (static_cast<std::size_t>(keyStep) >= steps.size()) {
            KillTimer(dialog, 88);
            ReportDialogCodes(dialog);
            EndDialog(dialog, 7);
            return TRUE;
        }
        const KeyStep& step = steps[static_cast<std::size_t>(keyStep++)];
        keyStepName = step.name;
        if (keyStep == 1) SetForegroundWindow(dialog);
        if (step.focusFirst != 0) FocusControl(dialog, step.focusFirst);
        if (step.withShift) ProbeKey(VK_SHIFT, false);
        for (WORD key : step.presses) {
            if (!step.upOnly) ProbeKey(key, false);
            if (!step.downOnly) ProbeKey(key, true);
        }
        if (step.withShift) ProbeKey(VK_SHIFT, true);
        return TRUE;
    }
    return FALSE;
}

static void MeasureKeys() {
    Fact("keys.method", "%s", "key input while the dialog is foreground; focus set up with WM_NEXTDLGCTL");
    INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_NAME), mainWindow, KeyDialogProc, 0);
    Fact("keys.DialogBoxParamA_return", "%d", static_cast<int>(result));
    PumpFor(100);
}

// ---------------------------------------------------------------------------------------------
// The Name dialog's edit box

static void MeasureEdit() {
    HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_NAME), mainWindow, TrivialDialogProc, 0);
    PumpFor(200);
    HWND edit = GetDlgItem(dialog, IDC_NAME_EDIT);
#ifdef _WIN32
    LRESULT margins = SendMessageA(edit, EM_GETMARGINS, 0, 0);
    WineOnly("edit.EM_GETMARGINS", "left=%d right=%d", LOWORD(margins), HIWORD(margins));
#endif
    Fact("edit.style", "0x%08lX", AsUnsigned(static_cast<DWORD>(GetWindowLongA(edit, GWL_STYLE))));
    Fact("edit.exstyle", "0x%08lX", AsUnsigned(static_cast<DWORD>(GetWindowLongA(edit, GWL_EXSTYLE))));
    RECT formatRect;
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&formatRect));
    RectFact("edit.EM_GETRECT", formatRect);
    RECT clientRect;
    GetClientRect(edit, &clientRect);
    RectFact("edit.client_rect", clientRect);
    Fact("edit.EM_GETLIMITTEXT", "%ld", static_cast<long>(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0)));

    // Where the ink of the first character lies in the client area.
    const char* inkSamples[] = {"W", "Anonymous", "i"};
    for (const char* sample : inkSamples) {
        SetWindowTextA(edit, sample);
        UpdateWindow(edit);
        PumpFor(150);
        HDC dc = GetDC(edit);
        COLORREF background = GetPixel(dc, clientRect.right - 1, clientRect.bottom - 1);
        long inkLeft = -1, inkRight = -1, inkTop = -1, inkBottom = -1;
        for (long y = 0; y < clientRect.bottom; ++y) {
            for (long x = 0; x < clientRect.right; ++x) {
                if (GetPixel(dc, static_cast<int>(x), static_cast<int>(y)) != background) {
                    if (inkLeft < 0 || x < inkLeft) inkLeft = x;
                    if (x > inkRight) inkRight = x;
                    if (inkTop < 0) inkTop = y;
                    inkBottom = y;
                }
            }
        }
        ReleaseDC(edit, dc);
        char key[96];
        std::snprintf(key, sizeof key, "edit.ink.\"%s\"", sample);
        Fact(key, "left=%ld right=%ld top=%ld bottom=%ld background=%s", inkLeft, inkRight, inkTop, inkBottom,
             ColourName(background, {COLOR_WINDOW}).c_str());
    }

    const char characters[] = {'W', 'n', 'i'};
    for (char character : characters) {
        SetWindowTextA(edit, "");
        int firstRefused = -1;
        for (int count = 0; count < 400; ++count) {
            LRESULT before = SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0);
            SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(character), 1);
            LRESULT after = SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0);
            if (after == before) {
                firstRefused = count;
                break;
            }
        }
        char key[64];
        std::snprintf(key, sizeof key, "edit.typed_capacity.'%c'", character);
        Fact(key, "%ld (first refused at attempt %d)", static_cast<long>(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0)),
             firstRefused);
    }
    char longText[121];
    std::memset(longText, 'W', 120);
    longText[120] = 0;
    LRESULT setResult = SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(longText));
    Fact("edit.WM_SETTEXT_120_W", "return=%ld length_after=%d", static_cast<long>(setResult),
         GetWindowTextLengthA(edit));

    SetWindowTextA(edit, "Anonymous");
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_SETSEL, 0, -1);
    LRESULT packed = SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    Fact("edit.EM_SETSEL_0_-1.EM_GETSEL", "start=%lu end=%lu return=0x%08lX", AsUnsigned(start), AsUnsigned(end),
         static_cast<unsigned long>(packed));
    SendMessageA(edit, EM_SETSEL, 5, 2);
    packed = SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    Fact("edit.EM_SETSEL_5_2.EM_GETSEL", "start=%lu end=%lu return=0x%08lX", AsUnsigned(start), AsUnsigned(end),
         static_cast<unsigned long>(packed));
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    packed = SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    Fact("edit.EM_SETSEL_-1_0.EM_GETSEL", "start=%lu end=%lu", AsUnsigned(start), AsUnsigned(end));

    // The limit a zero asks for, and what a smaller limit keeps of a longer text.
    SendMessageA(edit, EM_LIMITTEXT, 0, 0);
    Fact("edit.EM_LIMITTEXT_0.EM_GETLIMITTEXT", "%ld", static_cast<long>(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0)));
    SendMessageA(edit, EM_LIMITTEXT, 4, 0);
    SetWindowTextA(edit, "Anonymous");
    SendMessageA(edit, WM_CHAR, 'x', 1);
    Fact("edit.EM_LIMITTEXT_4.set_then_typed", "length=%d", GetWindowTextLengthA(edit));

    SetForegroundWindow(dialog);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    RECT dialogRect;
    GetWindowRect(dialog, &dialogRect);
    Shot("edit-selected", dialogRect);
    SetFocus(GetDlgItem(dialog, IDOK));
    Shot("edit-unfocused", dialogRect);
    DestroyWindow(dialog);
    PumpFor(100);
}

// ---------------------------------------------------------------------------------------------
// Icons and cursors: what is shared, and how absent ones fail

static void MeasureIcons() {
    struct Load {
        const char* key;
        HICON (*load)();
    };
    static const Load loads[] = {
        {"icon.LoadIconA.program_icon", [] { return LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP)); }},
        {"icon.LoadIconA.program_icon_by_name_#1", [] { return LoadIconA(instance, "#1"); }},
        {"icon.LoadIconA.absent_program_icon", [] { return LoadIconA(instance, MAKEINTRESOURCEA(99)); }},
        {"icon.LoadIconA.IDI_APPLICATION", [] { return LoadIconA(nullptr, IDI_APPLICATION); }},
        {"icon.LoadIconA.unknown_system_icon", [] { return LoadIconA(nullptr, MAKEINTRESOURCEA(12345)); }},
        {"icon.LoadCursorA.IDC_ARROW", [] { return static_cast<HICON>(LoadCursorA(nullptr, IDC_ARROW)); }},
        {"icon.LoadCursorA.unknown_system_cursor",
         [] { return static_cast<HICON>(LoadCursorA(nullptr, MAKEINTRESOURCEA(12345))); }},
        {"icon.LoadCursorA.program_cursor", [] { return static_cast<HICON>(LoadCursorA(instance, MAKEINTRESOURCEA(1))); }},
    };
    for (const Load& each : loads) {
        SetLastError(0);
        HICON first = each.load();
        DWORD error = GetLastError();
        Fact(each.key, "loaded=%d same_again=%d lasterror=%lu", first != nullptr, first != nullptr && each.load() == first,
             AsUnsigned(error));
    }
    HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP));
    Fact("icon.LoadIconA.program_icon_is_not_IDI_APPLICATION", "%d", icon != LoadIconA(nullptr, IDI_APPLICATION));
    SetLastError(77);
    BOOL destroyed = DestroyIcon(icon);
    Fact("icon.DestroyIcon.shared", "return=%d lasterror=%lu same_loaded_again=%d", destroyed, AsUnsigned(GetLastError()),
         LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP)) == icon);
    SetLastError(77);
    BOOL destroyedNull = DestroyIcon(nullptr);
    Fact("icon.DestroyIcon.null", "return=%d lasterror=%lu", destroyedNull, AsUnsigned(GetLastError()));

    HDC dc = GetDC(mainWindow);
    RECT square = {0, 0, 40, 40};
    FillRect(dc, &square, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    BOOL drawn = DrawIcon(dc, 4, 4, icon);
    int changed = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) changed += GetPixel(dc, x, y) != RGB(255, 255, 255);
    Fact("icon.DrawIcon.program_icon_after_DestroyIcon", "return=%d pixels_not_white=%d", drawn, changed);
    FillRect(dc, &square, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    drawn = DrawIcon(dc, 4, 4, LoadIconA(nullptr, IDI_APPLICATION));
    changed = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) changed += GetPixel(dc, x, y) != RGB(255, 255, 255);
    Fact("icon.DrawIcon.IDI_APPLICATION", "return=%d pixels_not_white=%d", drawn, changed);
    SetLastError(77);
    BOOL noIcon = DrawIcon(dc, 0, 0, reinterpret_cast<HICON>(static_cast<ULONG_PTR>(0x12345678)));
    Fact("icon.DrawIcon.no_icon", "return=%d lasterror=%lu", noIcon, AsUnsigned(GetLastError()));
    SetLastError(77);
    BOOL noContext = DrawIcon(reinterpret_cast<HDC>(static_cast<ULONG_PTR>(0x1234)), 0, 0, icon);
    Fact("icon.DrawIcon.no_context", "return=%d lasterror=%lu", noContext, AsUnsigned(GetLastError()));
    ReleaseDC(mainWindow, dc);
    InvalidateRect(mainWindow, nullptr, TRUE);
    UpdateWindow(mainWindow);
}

// ---------------------------------------------------------------------------------------------
// GDI

// Drawing facts of one device context, width x height pixels, printed through the given sink.
using Sink = void (*)(const char* key, const char* format, ...);

static void DrawingFacts(Sink sink, const char* prefix, HDC dc, int width, int height) {
    char key[128];
    auto Key = [&key, prefix](const char* name) {
        std::snprintf(key, sizeof key, "%s.%s", prefix, name);
        return key;
    };
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    sink(Key("default.pen_type"), "%lu", AsUnsigned(GetObjectType(GetCurrentObject(dc, OBJ_PEN))));
    sink(Key("default.brush_type"), "%lu", AsUnsigned(GetObjectType(GetCurrentObject(dc, OBJ_BRUSH))));
    sink(Key("default.font_type"), "%lu", AsUnsigned(GetObjectType(GetCurrentObject(dc, OBJ_FONT))));
    sink(Key("default.pen_is_BLACK_PEN"), "%d", GetCurrentObject(dc, OBJ_PEN) == GetStockObject(BLACK_PEN));
    sink(Key("default.brush_is_WHITE_BRUSH"), "%d", GetCurrentObject(dc, OBJ_BRUSH) == GetStockObject(WHITE_BRUSH));
    sink(Key("default.font_is_SYSTEM_FONT"), "%d", GetCurrentObject(dc, OBJ_FONT) == GetStockObject(SYSTEM_FONT));
    sink(Key("default.font_is_DEFAULT_GUI_FONT"), "%d",
         GetCurrentObject(dc, OBJ_FONT) == GetStockObject(DEFAULT_GUI_FONT));
    sink(Key("GetObjectType"), "%lu", AsUnsigned(GetObjectType(dc)));

    // Deleting a brush while it is selected, then drawing with it.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ previousBrush = SelectObject(dc, red);
    SetLastError(0);
    BOOL deleted = DeleteObject(red);
    sink(Key("DeleteObject.selected_brush"), "return=%d lasterror=%lu type_after=%lu still_selected=%d", deleted,
         AsUnsigned(GetLastError()), AsUnsigned(GetObjectType(red)), GetCurrentObject(dc, OBJ_BRUSH) == red);
    HGDIOBJ previousPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 0, 0, 6, 6);
    SelectObject(dc, previousPen);
    sink(Key("DeleteObject.selected_brush.fill_pixel"), "0x%06lX", AsUnsigned(GetPixel(dc, 2, 2)));
    SelectObject(dc, previousBrush);
    sink(Key("DeleteObject.selected_brush.type_after_deselect"), "%lu", AsUnsigned(GetObjectType(red)));
    DeleteObject(red);
    SetLastError(0);
    BOOL stockDeleted = DeleteObject(GetStockObject(BLACK_BRUSH));
    sink(Key("DeleteObject.stock_brush"), "return=%d lasterror=%lu type_after=%lu", stockDeleted,
         AsUnsigned(GetLastError()), AsUnsigned(GetObjectType(GetStockObject(BLACK_BRUSH))));
    sink(Key("DeleteObject.null"), "%d", DeleteObject(nullptr));

    // Rectangle with a solid brush and the default pen.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    previousBrush = SelectObject(dc, green);
    sink(Key("Rectangle_0_0_15_15.return"), "%d", Rectangle(dc, 0, 0, 15, 15));
    SelectObject(dc, previousBrush);
    DeleteObject(green);
    for (int y = 0; y < 17; ++y) {
        std::string row;
        for (int x = 0; x < 17; ++x) row += GetPixel(dc, x, y) == RGB(0, 0, 0) ? '#' : '.';
        char rowName[64];
        std::snprintf(rowName, sizeof rowName, "Rectangle_0_0_15_15.black.row%02d", y);
        sink(Key(rowName), "%s", row.c_str());
    }
    sink(Key("Rectangle_0_0_15_15.pixel_7_7"), "0x%06lX", AsUnsigned(GetPixel(dc, 7, 7)));
    sink(Key("Rectangle_0_0_15_15.pixel_14_14"), "0x%06lX", AsUnsigned(GetPixel(dc, 14, 14)));
    sink(Key("Rectangle_0_0_15_15.pixel_15_15"), "0x%06lX", AsUnsigned(GetPixel(dc, 15, 15)));

    // FrameRect over the game-sized rectangle.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT frame = {0, 0, 150, 300};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    sink(Key("FrameRect_0_0_150_300.return"), "%d", FrameRect(dc, &frame, blue));
    DeleteObject(blue);
    auto isBlue = [dc](int x, int y) { return GetPixel(dc, x, y) == RGB(0, 0, 255) ? 1 : 0; };
    sink(Key("FrameRect_0_0_150_300.pixels"),
         "(0,0)=%d (149,0)=%d (150,0)=%d (0,299)=%d (0,300)=%d (149,299)=%d (1,1)=%d (148,298)=%d (75,0)=%d "
         "(75,299)=%d (75,1)=%d (149,150)=%d (148,150)=%d",
         isBlue(0, 0), isBlue(149, 0), isBlue(150, 0), isBlue(0, 299), isBlue(0, 300), isBlue(149, 299),
         isBlue(1, 1), isBlue(148, 298), isBlue(75, 0), isBlue(75, 299), isBlue(75, 1), isBlue(149, 150),
         isBlue(148, 150));

    // TextOutA with an opaque background: the box it fills.
    COLORREF oldBk = SetBkColor(dc, RGB(0, 0, 255));
    COLORREF oldText = SetTextColor(dc, RGB(255, 255, 0));
    sink(Key("SetBkColor.return_first"), "0x%06lX", AsUnsigned(oldBk));
    sink(Key("SetTextColor.return_first"), "0x%06lX", AsUnsigned(oldText));
    sink(Key("SetBkColor.return_second"), "0x%06lX", AsUnsigned(SetBkColor(dc, RGB(0, 0, 255))));
    const char* texts[] = {"SCORE: 0", "* G A M E   O V E R *", "PAUSED..."};
    for (const char* text : texts) {
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        TextOutA(dc, 10, 20, text, static_cast<int>(std::strlen(text)));
        SIZE extent;
        GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &extent);
        const InkExtent box = InkBox({0, 0, width, 60}, {0, 0},
                                     [dc](LONG x, LONG y) { return GetPixel(dc, x, y) != RGB(255, 255, 255); });
        char name[96];
        std::snprintf(name, sizeof name, "TextOutA_at_10_20.\"%s\"", text);
        sink(Key(name), "filled_box=%ld,%ld,%ld,%ld (exclusive) extent=%ld,%ld", box.left, box.top, box.right,
             box.bottom, AsLong(extent.cx), AsLong(extent.cy));
    }
    SetBkColor(dc, oldBk);
    SetTextColor(dc, oldText);
}

static void MeasureGdi() {
    HDC screen = GetDC(mainWindow);
    RECT clientRect;
    GetClientRect(mainWindow, &clientRect);
    DrawingFacts(Fact, "gdi.window_dc", screen, static_cast<int>(clientRect.right), static_cast<int>(clientRect.bottom));
    Fact("gdi.OBJ_constants", "pen=%d brush=%d font=%d dc=%d", OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_DC);
    Fact("gdi.GetStockObject.SYSTEM_FONT_eq_DEFAULT_GUI_FONT", "%d",
         GetStockObject(SYSTEM_FONT) == GetStockObject(DEFAULT_GUI_FONT));
    Fact("gdi.window_dc.GetPixel_outside_client",
         "(-1,-1)=0x%08lX (client_w,0)=0x%08lX (0,client_h)=0x%08lX (500,500)=0x%08lX (0,-20)=0x%08lX",
         AsUnsigned(GetPixel(screen, -1, -1)), AsUnsigned(GetPixel(screen, clientRect.right, 0)),
         AsUnsigned(GetPixel(screen, 0, clientRect.bottom)), AsUnsigned(GetPixel(screen, 500, 500)),
         AsUnsigned(GetPixel(screen, 0, -20)));
#ifdef _WIN32
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 320);
    HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
    DrawingFacts(WineOnly, "gdi.memory_dc", memory, 200, 320);
    WineOnly("gdi.memory_dc.GetBkMode.default", "%d", GetBkMode(memory));
    WineOnly("gdi.memory_dc.GetTextAlign.default", "%u", GetTextAlign(memory));
    WineOnly("gdi.OBJ_constants.memory", "memdc=%d bitmap=%d", OBJ_MEMDC, OBJ_BITMAP);
    WineOnly("gdi.memory_dc.GetPixel_outside_bitmap", "(-1,-1)=0x%08lX (200,0)=0x%08lX", GetPixel(memory, -1, -1),
             GetPixel(memory, 200, 0));
    SelectObject(memory, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
#endif
    ReleaseDC(mainWindow, screen);
    InvalidateRect(mainWindow, nullptr, TRUE);
    UpdateWindow(mainWindow);
}

// ---------------------------------------------------------------------------------------------
// Kernel and USER

static int callbackCount = 0;
static bool insideDispatch = false;
static bool callbackInsideDispatch = false;
static HWND callbackWindow = reinterpret_cast<HWND>(1);
static UINT_PTR callbackId = 0;

static void CALLBACK TimerCallback(HWND window, UINT, UINT_PTR id, DWORD) {
    ++callbackCount;
    callbackInsideDispatch = insideDispatch;
    callbackWindow = window;
    callbackId = id;
}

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
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) break;
        GetMessageA(&message, nullptr, 0, 0);
        const char* name = message.message == WM_USER + 1 ? "WM_USER+1"
                           : message.message == WM_TIMER  ? "WM_TIMER"
                           : message.message == WM_PAINT  ? "WM_PAINT"
                                                          : nullptr;
        order += (order.empty() ? "" : " ") + (name != nullptr ? std::string(name) : Format("0x%04X", message.message));
        if (message.message == WM_TIMER) KillTimer(mainWindow, timerId);
        DispatchMessageA(&message);
    }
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

static void MeasureVersion() {
    const DWORD sizes[] = {148, 0, 147, 156};
    for (DWORD size : sizes) {
        unsigned char buffer[256];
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

static void MeasureTimers() {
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
        if (message.message == WM_TIMER && message.hwnd == mainWindow && message.wParam == 35) break;
        if (message.message == WM_TIMER && message.hwnd == nullptr) {
            sawMessage = true;
            Fact("user.SetTimer_null_window_callback.message", "hwnd=null wParam=%lu lParam_is_callback=%d",
                 static_cast<unsigned long>(message.wParam),
                 message.lParam == reinterpret_cast<LPARAM>(TimerCallback));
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
    UpdateWindow(mainWindow);
    RECT update = {1, 2, 3, 4};
    BOOL hasUpdate = GetUpdateRect(mainWindow, &update, FALSE);
    Fact("user.GetUpdateRect_nothing_invalid", "return=%d rect=%ld,%ld,%ld,%ld", hasUpdate, AsLong(update.left),
         AsLong(update.top), AsLong(update.right), AsLong(update.bottom));
    SetTimer(mainWindow, 33, 1, nullptr);
    InvalidateRect(mainWindow, nullptr, FALSE);
    PostMessageA(mainWindow, WM_USER + 1, 0, 0);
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

static void MeasureQueueLimit() {
    PumpFor(100);
    const int postsTried = 20000;
    int accepted = 0;
    DWORD failure = 0;
    for (int post = 0; post < postsTried; ++post) {
        SetLastError(0);
        if (!PostMessageA(mainWindow, WM_USER + 7, static_cast<WPARAM>(post), 0)) {
            failure = GetLastError();
            break;
        }
        ++accepted;
    }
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
    while (PeekMessageA(&message, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) {
        if (message.message == WM_KEYDOWN) ++downs;
        if (message.message == WM_KEYUP) ++ups;
        lastKey = message.wParam;
    }
    Fact("queue.keys_of_12000_presses_under_shift", "downs=%d ups=%d last=0x%02lX shift_down_after=%d", downs, ups,
         static_cast<unsigned long>(lastKey), (GetKeyState(VK_SHIFT) & 0x8000) != 0);
    PumpFor(100);
}

// ---------------------------------------------------------------------------------------------
// Wine's menu face

#ifdef _WIN32
// Wine's prefix draws menus in Tahoma, Windows 98 and the layer in "MS Sans Serif" 8. Before any menu is made (Wine
// keeps the face it first made one with), the probe asks Wine for Windows 98's face, for this session only, so that
// menu geometry compares; Wine's own metrics go among the Wine-only facts.
static void UseWindows98MenuFont() {
    // Wine's metrics as its prefix has them; the size without iPaddedBorderWidth is the one a 1999 program passes.
    const UINT sizes[] = {static_cast<UINT>(offsetof(NONCLIENTMETRICSA, lfMessageFont) + sizeof(LOGFONTA)),
                          static_cast<UINT>(sizeof(NONCLIENTMETRICSA))};
    for (UINT size : sizes) {
        NONCLIENTMETRICSA metricsInfo = {};
        metricsInfo.cbSize = size;
        SetLastError(0);
        BOOL ok = SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, size, &metricsInfo, 0);
        char key[96];
        std::snprintf(key, sizeof key, "spi.getnonclientmetrics.size_%u", size);
        WineOnly(key,
                 "return=%d lasterror=%lu iBorderWidth=%d iCaptionWidth=%d iCaptionHeight=%d iMenuWidth=%d "
                 "iMenuHeight=%d menu_font=%ld/%ld/\"%s\" caption_font=%ld/%ld/\"%s\" message_font=%ld/%ld/\"%s\"",
                 ok, GetLastError(), metricsInfo.iBorderWidth, metricsInfo.iCaptionWidth,
                 metricsInfo.iCaptionHeight, metricsInfo.iMenuWidth, metricsInfo.iMenuHeight,
                 metricsInfo.lfMenuFont.lfHeight, metricsInfo.lfMenuFont.lfWeight, metricsInfo.lfMenuFont.lfFaceName,
                 metricsInfo.lfCaptionFont.lfHeight, metricsInfo.lfCaptionFont.lfWeight,
                 metricsInfo.lfCaptionFont.lfFaceName, metricsInfo.lfMessageFont.lfHeight,
                 metricsInfo.lfMessageFont.lfWeight, metricsInfo.lfMessageFont.lfFaceName);
    }
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    std::snprintf(metrics.lfMenuFont.lfFaceName, sizeof metrics.lfMenuFont.lfFaceName, "%s", "MS Sans Serif");
    metrics.lfMenuFont.lfHeight = -11;
    metrics.lfMenuFont.lfWeight = FW_NORMAL;
    SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
}
#endif

int main(int argc, char** argv) {
    instance = GetModuleHandleA(nullptr);
    if (argc > 1) {
        FILE* file = std::fopen(argv[1], "w");
        if (file != nullptr) output = file;
    }
    if (argc > 2) std::snprintf(handshakeDir, sizeof handshakeDir, "%s", argv[2]);
    if (argc > 3) wineOnlyOutput = std::fopen(argv[3], "w");
#ifdef _WIN32
    UseWindows98MenuFont();
#endif
    MeasureMainWindow();
    PumpFor(300);
    MeasureMenuBar();
    MeasureMenuLoop();
    MeasureText();
    MeasureDialogs();
    MeasureKeys();
    MeasureEdit();
    MeasureIcons();
    MeasureGdi();
    MeasureVersion();
    MeasureTimers();
    MeasureQueueLimit();
    Fact("probe.done", "%d", 1);
    DestroyWindow(mainWindow);
    if (output != stdout) std::fclose(output);
    if (wineOnlyOutput != nullptr) std::fclose(wineOnlyOutput);
    return 0;
}
