// Measures window, menu, text, dialog, GDI and timer behaviour under Wine and prints it as key = value lines.
//
//   layout_probe.exe OUTPUT_FILE HANDSHAKE_DIR
//
// Before each screenshot it prints "shot.NAME = left top right bottom" (screen pixels), creates
// HANDSHAKE_DIR/ready-NAME and waits for HANDSHAKE_DIR/done-NAME, which run.sh writes once it has
// captured the display.
#include <windows.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "resource.h"

static FILE* output = stdout;
static char handshakeDir[MAX_PATH] = "";
static HINSTANCE instance;
static HWND mainWindow;
static HMENU mainMenu;

static void Fact(const char* key, const char* format, ...) {
    std::fprintf(output, "%s = ", key);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(output, format, arguments);
    va_end(arguments);
    std::fputc('\n', output);
    std::fflush(output);
}

static void RectFact(const char* key, const RECT& rect) {
    Fact(key, "%ld %ld %ld %ld", rect.left, rect.top, rect.right, rect.bottom);
}

static void PumpFor(DWORD milliseconds) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(10);
    }
}

static bool FileExists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// Lets the screen settle, then asks run.sh to capture the given screen rectangle.
static void Shot(const char* name, const RECT& screenRect) {
    PumpFor(400);
    char key[80];
    std::snprintf(key, sizeof key, "shot.%s", name);
    RectFact(key, screenRect);
    if (handshakeDir[0] == 0) return;
    char readyPath[MAX_PATH + 80];
    char donePath[MAX_PATH + 80];
    std::snprintf(readyPath, sizeof readyPath, "%s/ready-%s", handshakeDir, name);
    std::snprintf(donePath, sizeof donePath, "%s/done-%s", handshakeDir, name);
    FILE* ready = std::fopen(readyPath, "wb");
    if (ready == nullptr) return;
    std::fprintf(ready, "%ld %ld %ld %ld\n", screenRect.left, screenRect.top, screenRect.right, screenRect.bottom);
    std::fclose(ready);
    DWORD start = GetTickCount();
    while (!FileExists(donePath) && GetTickCount() - start < 15000) PumpFor(50);
}

// ---------------------------------------------------------------------------------------------
// Main window and its message log

static const char* logPhase = nullptr;
static int logIndex = 0;
static bool firstPaintSeen = false;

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
    default: return "?";
    }
}

static void LogMessage(UINT message, WPARAM wParam, LPARAM lParam) {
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
    bool pointerParam = message == WM_CREATE || message == WM_NCCREATE || message == WM_WINDOWPOSCHANGING ||
                        message == WM_WINDOWPOSCHANGED || message == WM_NCCALCSIZE || message == WM_GETMINMAXINFO ||
                        message == WM_SETTEXT || message == WM_GETTEXT;
    if (pointerParam) {
        Fact(key, "%s 0x%04X %s wParam=0x%X lParam=pointer%s", logPhase, message, MessageName(message),
             static_cast<unsigned>(wParam), detail);
    } else {
        Fact(key, "%s 0x%04X %s wParam=0x%X lParam=0x%lX%s", logPhase, message, MessageName(message),
             static_cast<unsigned>(wParam), static_cast<unsigned long>(lParam), detail);
    }
}

static LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (logPhase != nullptr) LogMessage(message, wParam, lParam);
    if (message == WM_PAINT) {
        if (!firstPaintSeen) {
            firstPaintSeen = true;
            RECT update;
            BOOL hasUpdate = GetUpdateRect(window, &update, FALSE);
            Fact("main.first_paint.get_update_rect", "%d %ld %ld %ld %ld", hasUpdate, update.left, update.top,
                 update.right, update.bottom);
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            RectFact("main.first_paint.rcPaint", paint.rcPaint);
            Fact("main.first_paint.fErase", "%d", paint.fErase);
            EndPaint(window, &paint);
            return 0;
        }
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static void MeasureMainWindow() {
    logPhase = "register";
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
    logPhase = "create";
    mainWindow = CreateWindowExA(0, "hwnd", "GRAVOLA v 1.01", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0,
                                 200, 450, nullptr, mainMenu, instance, nullptr);
    logPhase = nullptr;
    Fact("main.style.after_create", "0x%08lX", static_cast<unsigned long>(GetWindowLongA(mainWindow, GWL_STYLE)));
    Fact("main.exstyle.after_create", "0x%08lX",
         static_cast<unsigned long>(GetWindowLongA(mainWindow, GWL_EXSTYLE)));
    logPhase = "show";
    Fact("main.showwindow.return", "%d", ShowWindow(mainWindow, SW_SHOWNORMAL));
    logPhase = "update";
    Fact("main.updatewindow.return", "%d", UpdateWindow(mainWindow));
    logPhase = nullptr;
    Fact("main.style.after_show", "0x%08lX", static_cast<unsigned long>(GetWindowLongA(mainWindow, GWL_STYLE)));
    Fact("main.exstyle.after_show", "0x%08lX", static_cast<unsigned long>(GetWindowLongA(mainWindow, GWL_EXSTYLE)));

    RECT windowRect;
    GetWindowRect(mainWindow, &windowRect);
    RectFact("main.window_rect", windowRect);
    RECT clientRect;
    GetClientRect(mainWindow, &clientRect);
    RectFact("main.client_rect", clientRect);
    POINT origin = {0, 0};
    ClientToScreen(mainWindow, &origin);
    Fact("main.client_origin_screen", "%ld %ld", origin.x, origin.y);
    Fact("main.client_offset_in_window", "%ld %ld", origin.x - windowRect.left, origin.y - windowRect.top);
    Fact("main.frame_right_bottom", "%ld %ld", windowRect.right - (origin.x + clientRect.right),
         windowRect.bottom - (origin.y + clientRect.bottom));
    Fact("main.foreground_is_main", "%d", GetForegroundWindow() == mainWindow);
    Fact("main.active_is_main", "%d", GetActiveWindow() == mainWindow);
    Fact("main.focus_is_main", "%d", GetFocus() == mainWindow);
    MENUBARINFO barInfo = {};
    barInfo.cbSize = sizeof barInfo;
    if (GetMenuBarInfo(mainWindow, OBJID_MENU, 0, &barInfo)) {
        Fact("main.menubar_rect_in_window", "%ld %ld %ld %ld", barInfo.rcBar.left - windowRect.left,
             barInfo.rcBar.top - windowRect.top, barInfo.rcBar.right - windowRect.left,
             barInfo.rcBar.bottom - windowRect.top);
    }

    static const struct {
        const char* name;
        int index;
    } metrics[] = {
        {"SM_CXSCREEN", SM_CXSCREEN},     {"SM_CYSCREEN", SM_CYSCREEN},     {"SM_CXBORDER", SM_CXBORDER},
        {"SM_CYBORDER", SM_CYBORDER},     {"SM_CXDLGFRAME", SM_CXDLGFRAME}, {"SM_CYDLGFRAME", SM_CYDLGFRAME},
        {"SM_CXFRAME", SM_CXFRAME},       {"SM_CYFRAME", SM_CYFRAME},       {"SM_CYCAPTION", SM_CYCAPTION},
        {"SM_CYMENU", SM_CYMENU},         {"SM_CXEDGE", SM_CXEDGE},         {"SM_CYEDGE", SM_CYEDGE},
        {"SM_CXSIZE", SM_CXSIZE},         {"SM_CYSIZE", SM_CYSIZE},         {"SM_CXMENUSIZE", SM_CXMENUSIZE},
        {"SM_CYMENUSIZE", SM_CYMENUSIZE}, {"SM_CXSMICON", SM_CXSMICON},     {"SM_CXMINTRACK", SM_CXMINTRACK},
        {"SM_CYMINTRACK", SM_CYMINTRACK},
    };
    for (const auto& metric : metrics) {
        char key[64];
        std::snprintf(key, sizeof key, "metric.%s", metric.name);
        Fact(key, "%d", GetSystemMetrics(metric.index));
    }
    RECT workArea = {};
    BOOL workAreaOk = SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    Fact("spi.getworkarea", "%d %ld %ld %ld %ld", workAreaOk, workArea.left, workArea.top, workArea.right,
         workArea.bottom);
    // The size without iPaddedBorderWidth is the one a 1999 program passes.
    const UINT sizes[] = {static_cast<UINT>(offsetof(NONCLIENTMETRICSA, lfMessageFont) + sizeof(LOGFONTA)),
                          static_cast<UINT>(sizeof(NONCLIENTMETRICSA))};
    for (UINT size : sizes) {
        NONCLIENTMETRICSA metricsInfo = {};
        metricsInfo.cbSize = size;
        SetLastError(0);
        BOOL ok = SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, size, &metricsInfo, 0);
        char key[96];
        std::snprintf(key, sizeof key, "spi.getnonclientmetrics.size_%u", size);
        Fact(key,
             "return=%d lasterror=%lu iBorderWidth=%d iCaptionWidth=%d iCaptionHeight=%d iMenuWidth=%d "
             "iMenuHeight=%d menu_font=%ld/%ld/\"%s\" caption_font=%ld/%ld/\"%s\" message_font=%ld/%ld/\"%s\"",
             ok, GetLastError(), metricsInfo.iBorderWidth, metricsInfo.iCaptionWidth, metricsInfo.iCaptionHeight,
             metricsInfo.iMenuWidth, metricsInfo.iMenuHeight, metricsInfo.lfMenuFont.lfHeight,
             metricsInfo.lfMenuFont.lfWeight, metricsInfo.lfMenuFont.lfFaceName, metricsInfo.lfCaptionFont.lfHeight,
             metricsInfo.lfCaptionFont.lfWeight, metricsInfo.lfCaptionFont.lfFaceName,
             metricsInfo.lfMessageFont.lfHeight, metricsInfo.lfMessageFont.lfWeight,
             metricsInfo.lfMessageFont.lfFaceName);
    }
}

// ---------------------------------------------------------------------------------------------
// Menu bar

static void MeasureMenuBar() {
    RECT windowRect;
    GetWindowRect(mainWindow, &windowRect);
    Fact("menu.item_count", "%d", GetMenuItemCount(mainMenu));
    for (int index = 0; index < GetMenuItemCount(mainMenu); ++index) {
        RECT item;
        BOOL ok = GetMenuItemRect(mainWindow, mainMenu, static_cast<UINT>(index), &item);
        char text[64] = "";
        GetMenuStringA(mainMenu, static_cast<UINT>(index), text, sizeof text, MF_BYPOSITION);
        char key[64];
        std::snprintf(key, sizeof key, "menu.item.%d.rect_in_window", index);
        Fact(key, "%d %ld %ld %ld %ld", ok, item.left - windowRect.left, item.top - windowRect.top,
             item.right - windowRect.left, item.bottom - windowRect.top);
        std::snprintf(key, sizeof key, "menu.item.%d.text", index);
        Fact(key, "\"%s\"", text);
        std::snprintf(key, sizeof key, "menu.item.%d.state", index);
        Fact(key, "0x%X", GetMenuState(mainMenu, static_cast<UINT>(index), MF_BYPOSITION));
    }
    static const struct {
        const char* name;
        int index;
    } colors[] = {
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
        {"COLOR_GRADIENTACTIVECAPTION", COLOR_GRADIENTACTIVECAPTION},
        {"COLOR_WINDOWFRAME", COLOR_WINDOWFRAME},
        {"COLOR_ACTIVEBORDER", COLOR_ACTIVEBORDER},
    };
    for (const auto& color : colors) {
        char key[64];
        std::snprintf(key, sizeof key, "syscolor.%s", color.name);
        COLORREF value = GetSysColor(color.index);
        Fact(key, "0x%06lX rgb=%u,%u,%u", static_cast<unsigned long>(value), GetRValue(value), GetGValue(value),
             GetBValue(value));
    }
    Shot("main-window", windowRect);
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
         metrics.tmHeight, metrics.tmAscent, metrics.tmDescent, metrics.tmInternalLeading,
         metrics.tmExternalLeading, metrics.tmAveCharWidth, metrics.tmMaxCharWidth, metrics.tmWeight,
         metrics.tmPitchAndFamily, metrics.tmCharSet);
    char face[64] = "";
    GetTextFaceA(dc, sizeof face, face);
    std::snprintf(key, sizeof key, "%s.face", prefix);
    Fact(key, "\"%s\"", face);
    for (int index = 0; index < sampleCount; ++index) {
        SIZE extent;
        GetTextExtentPoint32A(dc, samples[index], static_cast<int>(std::strlen(samples[index])), &extent);
        std::snprintf(key, sizeof key, "%s.extent.\"%s\"", prefix, samples[index]);
        Fact(key, "%ld %ld", extent.cx, extent.cy);
    }
}

static void MeasureText() {
    HDC dc = GetDC(mainWindow);
    static const char* const gameSamples[] = {"SCORE: 0", "LEVEL: 0", "* G A M E   O V E R *", "PAUSED..."};
    TextFacts("text.window_dc", dc, gameSamples, 4);
    int logPixelsY = GetDeviceCaps(dc, LOGPIXELSY);
    Fact("text.LOGPIXELSY", "%d", logPixelsY);
    Fact("text.LOGPIXELSX", "%d", GetDeviceCaps(dc, LOGPIXELSX));
    HGDIOBJ selectedFont = GetCurrentObject(dc, OBJ_FONT);
    Fact("text.window_dc_font_is_SYSTEM_FONT", "%d", selectedFont == GetStockObject(SYSTEM_FONT));
    Fact("text.window_dc_font_is_DEFAULT_GUI_FONT", "%d", selectedFont == GetStockObject(DEFAULT_GUI_FONT));

    int height = -MulDiv(8, logPixelsY, 72);
    Fact("text.dialog_font.height", "%d", height);
    HFONT font = CreateFontA(height, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    HGDIOBJ previous = SelectObject(dc, font);
    static const char* const dialogSamples[] = {"OK",   "Anonymous", "W",  "WWWWWWWWWW",
                                                "name", "score",     "Ok", "I hope, I will be there sometimes."};
    TextFacts("text.ms_sans_serif_8", dc, dialogSamples, 8);
    SelectObject(dc, previous);
    DeleteObject(font);
    LONG baseUnits = GetDialogBaseUnits();
    Fact("text.GetDialogBaseUnits", "%d %d", LOWORD(baseUnits), HIWORD(baseUnits));
    ReleaseDC(mainWindow, dc);
}

// ---------------------------------------------------------------------------------------------
// Dialogs

static const char* DialogName(int id) {
    return id == IDD_NAME ? "name" : id == IDD_HISCORES ? "hiscores" : "about";
}

static int ChildId(HWND child) {
    return child == nullptr ? 0 : GetDlgCtrlID(child);
}

static void MeasureDialog(const char* prefix, HWND dialog, bool takeShot) {
    char key[160];
    RECT windowRect;
    GetWindowRect(dialog, &windowRect);
    std::snprintf(key, sizeof key, "%s.window_rect", prefix);
    RectFact(key, windowRect);
    std::snprintf(key, sizeof key, "%s.window_size", prefix);
    Fact(key, "%ld %ld", windowRect.right - windowRect.left, windowRect.bottom - windowRect.top);
    RECT clientRect;
    GetClientRect(dialog, &clientRect);
    std::snprintf(key, sizeof key, "%s.client_rect", prefix);
    RectFact(key, clientRect);
    POINT origin = {0, 0};
    ClientToScreen(dialog, &origin);
    POINT mainOrigin = {0, 0};
    ClientToScreen(mainWindow, &mainOrigin);
    std::snprintf(key, sizeof key, "%s.client_origin_screen", prefix);
    Fact(key, "%ld %ld", origin.x, origin.y);
    std::snprintf(key, sizeof key, "%s.client_origin_minus_main_client_origin", prefix);
    Fact(key, "%ld %ld", origin.x - mainOrigin.x, origin.y - mainOrigin.y);
    std::snprintf(key, sizeof key, "%s.client_offset_in_window", prefix);
    Fact(key, "%ld %ld", origin.x - windowRect.left, origin.y - windowRect.top);
    std::snprintf(key, sizeof key, "%s.style", prefix);
    Fact(key, "0x%08lX", static_cast<unsigned long>(GetWindowLongA(dialog, GWL_STYLE)));
    std::snprintf(key, sizeof key, "%s.exstyle", prefix);
    Fact(key, "0x%08lX", static_cast<unsigned long>(GetWindowLongA(dialog, GWL_EXSTYLE)));
    std::snprintf(key, sizeof key, "%s.owner_is_main", prefix);
    Fact(key, "%d", GetWindow(dialog, GW_OWNER) == mainWindow);
    RECT units = {0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    std::snprintf(key, sizeof key, "%s.MapDialogRect_0_0_4_8", prefix);
    RectFact(key, units);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    LOGFONTA logFont = {};
    GetObjectA(font, sizeof logFont, &logFont);
    std::snprintf(key, sizeof key, "%s.font.logfont", prefix);
    Fact(key, "lfHeight=%ld lfWidth=%ld lfWeight=%ld lfItalic=%d lfCharSet=%d lfQuality=%d lfPitchAndFamily=0x%02X face=\"%s\"",
         logFont.lfHeight, logFont.lfWidth, logFont.lfWeight, logFont.lfItalic, logFont.lfCharSet,
         logFont.lfQuality, logFont.lfPitchAndFamily, logFont.lfFaceName);
    {
        HDC dc = GetDC(dialog);
        HGDIOBJ previous = SelectObject(dc, font);
        TEXTMETRICA metrics;
        GetTextMetricsA(dc, &metrics);
        char face[64] = "";
        GetTextFaceA(dc, sizeof face, face);
        std::snprintf(key, sizeof key, "%s.font.realized", prefix);
        Fact(key, "face=\"%s\" tmHeight=%ld tmAveCharWidth=%ld", face, metrics.tmHeight, metrics.tmAveCharWidth);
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
             className, GetDlgCtrlID(child), static_cast<unsigned long>(GetWindowLongA(child, GWL_STYLE)),
             static_cast<unsigned long>(GetWindowLongA(child, GWL_EXSTYLE)), childRect.left, childRect.top,
             childRect.right, childRect.bottom, childRect.right - childRect.left, childRect.bottom - childRect.top,
             childClient.left, childClient.top, childClient.right, childClient.bottom, text);
    }
    HWND focus = GetFocus();
    std::snprintf(key, sizeof key, "%s.focus_id", prefix);
    Fact(key, "%d (focus_is_child=%d focus_is_dialog=%d)", ChildId(focus), focus != nullptr && IsChild(dialog, focus),
         focus == dialog);
    std::snprintf(key, sizeof key, "%s.active_is_dialog", prefix);
    Fact(key, "%d", GetActiveWindow() == dialog);
    std::snprintf(key, sizeof key, "%s.foreground_is_dialog", prefix);
    Fact(key, "%d", GetForegroundWindow() == dialog);

    char order[200] = "";
    HWND start = GetNextDlgTabItem(dialog, nullptr, FALSE);
    HWND item = start;
    for (int step = 0; step < 10 && item != nullptr; ++step) {
        char entry[16];
        std::snprintf(entry, sizeof entry, "%s%d", step == 0 ? "" : " ", ChildId(item));
        std::strncat(order, entry, sizeof order - std::strlen(order) - 1);
        item = GetNextDlgTabItem(dialog, item, FALSE);
        if (item == start) break;
    }
    std::snprintf(key, sizeof key, "%s.tab_order_from_null", prefix);
    Fact(key, "%s", order);
    order[0] = 0;
    item = start;
    for (int step = 0; step < 10 && item != nullptr; ++step) {
        char entry[16];
        std::snprintf(entry, sizeof entry, "%s%d", step == 0 ? "" : " ", ChildId(item));
        std::strncat(order, entry, sizeof order - std::strlen(order) - 1);
        item = GetNextDlgTabItem(dialog, item, TRUE);
        if (item == start) break;
    }
    std::snprintf(key, sizeof key, "%s.tab_order_previous", prefix);
    Fact(key, "%s", order);
    LRESULT defId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    std::snprintf(key, sizeof key, "%s.DM_GETDEFID", prefix);
    Fact(key, "0x%08lX (id=%d hasdefid=%d)", static_cast<unsigned long>(defId), LOWORD(defId),
         HIWORD(defId) == DC_HASDEFID);
    HWND okButton = GetDlgItem(dialog, IDOK);
    std::snprintf(key, sizeof key, "%s.ok_button_type", prefix);
    Fact(key, "%ld (BS_DEFPUSHBUTTON=%d)", GetWindowLongA(okButton, GWL_STYLE) & 0x0F,
         (GetWindowLongA(okButton, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON);
    std::snprintf(key, sizeof key, "%s.ok_button_WM_GETDLGCODE", prefix);
    Fact(key, "0x%04lX", static_cast<unsigned long>(SendMessageA(okButton, WM_GETDLGCODE, 0, 0)));
    if (takeShot) {
        char shotName[80];
        std::snprintf(shotName, sizeof shotName, "%s", prefix);
        for (char* cursor = shotName; *cursor != 0; ++cursor)
            if (*cursor == '.') *cursor = '-';
        Shot(shotName, windowRect);
    }
}

static INT_PTR CALLBACK TrivialDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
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

static void Key(WORD virtualKey, bool up) {
    keybd_event(static_cast<BYTE>(virtualKey), static_cast<BYTE>(MapVirtualKeyA(virtualKey, 0)),
                up ? KEYEVENTF_KEYUP : 0, 0);
}

static void Press(WORD virtualKey) {
    Key(virtualKey, false);
    Key(virtualKey, true);
}

static void ReportKeyState(HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_NAME_EDIT);
    HWND okButton = GetDlgItem(dialog, IDOK);
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    char key[96];
    std::snprintf(key, sizeof key, "keys.%02d.%s", keyStep, keyStepName);
    LRESULT defId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    Fact(key, "focus_id=%d edit_sel=%lu,%lu ok_type=%ld defid=%d foreground_is_dialog=%d commands_so_far=%d",
         ChildId(GetFocus()), start, end, GetWindowLongA(okButton, GWL_STYLE) & 0x0F, LOWORD(defId),
         GetForegroundWindow() == dialog, commandCount);
}

static void FocusControl(HWND dialog, int id) {
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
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
        ++keyStep;
        switch (keyStep) {
        case 1:
            SetForegroundWindow(dialog);
            keyStepName = "after_SetForegroundWindow";
            break;
        case 2:
            keyStepName = "tab_from_ok";
            Press(VK_TAB);
            break;
        case 3:
            keyStepName = "shift_tab_from_edit";
            Key(VK_SHIFT, false);
            Press(VK_TAB);
            Key(VK_SHIFT, true);
            break;
        case 4:
            keyStepName = "enter_on_ok";
            FocusControl(dialog, IDOK);
            Press(VK_RETURN);
            break;
        case 5:
            keyStepName = "focus_edit_by_WM_NEXTDLGCTL";
            FocusControl(dialog, IDC_NAME_EDIT);
            break;
        case 6:
            keyStepName = "enter_on_edit";
            Press(VK_RETURN);
            break;
        case 7:
            keyStepName = "escape_on_edit";
            Press(VK_ESCAPE);
            break;
        case 8:
            keyStepName = "escape_on_ok";
            FocusControl(dialog, IDOK);
            Press(VK_ESCAPE);
            break;
        case 9:
            keyStepName = "space_down_on_ok";
            FocusControl(dialog, IDOK);
            Key(VK_SPACE, false);
            break;
        case 10:
            keyStepName = "space_up_on_ok";
            Key(VK_SPACE, true);
            break;
        case 11:
            keyStepName = "up_on_ok";
            FocusControl(dialog, IDOK);
            Press(VK_UP);
            break;
        case 12:
            keyStepName = "down_on_ok";
            FocusControl(dialog, IDOK);
            Press(VK_DOWN);
            break;
        case 13:
            keyStepName = "left_on_ok";
            FocusControl(dialog, IDOK);
            Press(VK_LEFT);
            break;
        case 14:
            keyStepName = "right_on_ok";
            FocusControl(dialog, IDOK);
            Press(VK_RIGHT);
            break;
        case 15:
            keyStepName = "focus_edit_then_home";
            FocusControl(dialog, IDC_NAME_EDIT);
            Press(VK_HOME);
            break;
        case 16:
            keyStepName = "up_on_edit";
            Press(VK_UP);
            break;
        case 17:
            keyStepName = "down_on_edit";
            Press(VK_DOWN);
            break;
        case 18:
            keyStepName = "right_on_edit";
            Press(VK_RIGHT);
            break;
        case 19:
            keyStepName = "left_on_edit";
            Press(VK_LEFT);
            break;
        case 20:
            keyStepName = "space_down_up_on_ok_by_keys";
            FocusControl(dialog, IDOK);
            Press(VK_SPACE);
            break;
        case 21:
            keyStepName = "tab_from_edit_by_keys";
            FocusControl(dialog, IDC_NAME_EDIT);
            Press(VK_TAB);
            break;
        case 22:
            keyStepName = "tab_from_ok_again";
            Press(VK_TAB);
            break;
        default: {
            KillTimer(dialog, 88);
            HWND edit = GetDlgItem(dialog, IDC_NAME_EDIT);
            HWND okButton = GetDlgItem(dialog, IDOK);
            Fact("keys.edit.WM_GETDLGCODE.null", "0x%04lX",
                 static_cast<unsigned long>(SendMessageA(edit, WM_GETDLGCODE, 0, 0)));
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
                     static_cast<unsigned long>(SendMessageA(edit, WM_GETDLGCODE, probes[index],
                                                             reinterpret_cast<LPARAM>(&keyMessage))));
                std::snprintf(key, sizeof key, "keys.button.WM_GETDLGCODE.%s", probeNames[index]);
                Fact(key, "0x%04lX",
                     static_cast<unsigned long>(SendMessageA(okButton, WM_GETDLGCODE, probes[index],
                                                             reinterpret_cast<LPARAM>(&keyMessage))));
            }
            EndDialog(dialog, 7);
            break;
        }
        }
        return TRUE;
    }
    return FALSE;
}

static void MeasureKeys() {
    Fact("keys.method", "%s", "keybd_event while the dialog is foreground; focus set up with WM_NEXTDLGCTL");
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
    LRESULT margins = SendMessageA(edit, EM_GETMARGINS, 0, 0);
    Fact("edit.EM_GETMARGINS", "left=%d right=%d", LOWORD(margins), HIWORD(margins));
    Fact("edit.style", "0x%08lX", static_cast<unsigned long>(GetWindowLongA(edit, GWL_STYLE)));
    Fact("edit.exstyle", "0x%08lX", static_cast<unsigned long>(GetWindowLongA(edit, GWL_EXSTYLE)));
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
        Fact(key, "left=%ld right=%ld top=%ld bottom=%ld background=0x%06lX", inkLeft, inkRight, inkTop, inkBottom,
             static_cast<unsigned long>(background));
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
    Fact("edit.EM_SETSEL_0_-1.EM_GETSEL", "start=%lu end=%lu return=0x%08lX", start, end,
         static_cast<unsigned long>(packed));
    SendMessageA(edit, EM_SETSEL, 5, 2);
    packed = SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    Fact("edit.EM_SETSEL_5_2.EM_GETSEL", "start=%lu end=%lu return=0x%08lX", start, end,
         static_cast<unsigned long>(packed));
    SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    packed = SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    Fact("edit.EM_SETSEL_-1_0.EM_GETSEL", "start=%lu end=%lu", start, end);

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
// GDI

static void PixelRows(const char* key, HDC dc, int width, int height, COLORREF ink) {
    // One row per line of the key: '#' where the pixel has the ink colour, '.' elsewhere.
    for (int y = 0; y < height; ++y) {
        char row[64];
        int x = 0;
        for (; x < width && x < 63; ++x) row[x] = GetPixel(dc, x, y) == ink ? '#' : '.';
        row[x] = 0;
        char rowKey[96];
        std::snprintf(rowKey, sizeof rowKey, "%s.row%02d", key, y);
        Fact(rowKey, "%s", row);
    }
}

static void MeasureGdi() {
    HDC screen = GetDC(mainWindow);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 320);
    HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
    RECT all = {0, 0, 200, 320};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

    Fact("gdi.default.pen_type", "%lu", GetObjectType(GetCurrentObject(memory, OBJ_PEN)));
    Fact("gdi.default.brush_type", "%lu", GetObjectType(GetCurrentObject(memory, OBJ_BRUSH)));
    Fact("gdi.default.font_type", "%lu", GetObjectType(GetCurrentObject(memory, OBJ_FONT)));
    Fact("gdi.default.pen_is_BLACK_PEN", "%d", GetCurrentObject(memory, OBJ_PEN) == GetStockObject(BLACK_PEN));
    Fact("gdi.default.brush_is_WHITE_BRUSH", "%d",
         GetCurrentObject(memory, OBJ_BRUSH) == GetStockObject(WHITE_BRUSH));
    Fact("gdi.default.font_is_SYSTEM_FONT", "%d", GetCurrentObject(memory, OBJ_FONT) == GetStockObject(SYSTEM_FONT));
    Fact("gdi.default.font_is_DEFAULT_GUI_FONT", "%d",
         GetCurrentObject(memory, OBJ_FONT) == GetStockObject(DEFAULT_GUI_FONT));
    Fact("gdi.window_dc.font_is_SYSTEM_FONT", "%d", GetCurrentObject(screen, OBJ_FONT) == GetStockObject(SYSTEM_FONT));
    Fact("gdi.window_dc.font_is_DEFAULT_GUI_FONT", "%d",
         GetCurrentObject(screen, OBJ_FONT) == GetStockObject(DEFAULT_GUI_FONT));
    Fact("gdi.window_dc.brush_is_WHITE_BRUSH", "%d",
         GetCurrentObject(screen, OBJ_BRUSH) == GetStockObject(WHITE_BRUSH));
    Fact("gdi.window_dc.pen_is_BLACK_PEN", "%d", GetCurrentObject(screen, OBJ_PEN) == GetStockObject(BLACK_PEN));
    Fact("gdi.OBJ_constants", "pen=%d brush=%d font=%d dc=%d memdc=%d bitmap=%d", OBJ_PEN, OBJ_BRUSH, OBJ_FONT,
         OBJ_DC, OBJ_MEMDC, OBJ_BITMAP);
    Fact("gdi.GetObjectType.window_dc", "%lu", GetObjectType(screen));
    Fact("gdi.GetObjectType.memory_dc", "%lu", GetObjectType(memory));

    // Deleting a brush while it is selected.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ previousBrush = SelectObject(memory, red);
    SetLastError(0);
    BOOL deleted = DeleteObject(red);
    Fact("gdi.DeleteObject.selected_brush", "return=%d lasterror=%lu type_after=%lu still_selected=%d", deleted,
         GetLastError(), GetObjectType(red), GetCurrentObject(memory, OBJ_BRUSH) == red);
    RECT small = {0, 0, 5, 5};
    PatBlt(memory, 0, 0, 5, 5, PATCOPY);
    Fact("gdi.DeleteObject.selected_brush.patblt_pixel", "0x%06lX", static_cast<unsigned long>(GetPixel(memory, 2, 2)));
    SelectObject(memory, previousBrush);
    Fact("gdi.DeleteObject.selected_brush.type_after_deselect", "%lu", GetObjectType(red));
    FillRect(memory, &small, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetLastError(0);
    BOOL stockDeleted = DeleteObject(GetStockObject(BLACK_BRUSH));
    Fact("gdi.DeleteObject.stock_brush", "return=%d lasterror=%lu type_after=%lu", stockDeleted, GetLastError(),
         GetObjectType(GetStockObject(BLACK_BRUSH)));
    Fact("gdi.DeleteObject.null", "%d", DeleteObject(nullptr));
    Fact("gdi.GetStockObject.SYSTEM_FONT_eq_DEFAULT_GUI_FONT", "%d",
         GetStockObject(SYSTEM_FONT) == GetStockObject(DEFAULT_GUI_FONT));

    // Rectangle with a solid brush and the default pen.
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    previousBrush = SelectObject(memory, green);
    Fact("gdi.Rectangle_0_0_15_15.return", "%d", Rectangle(memory, 0, 0, 15, 15));
    SelectObject(memory, previousBrush);
    PixelRows("gdi.Rectangle_0_0_15_15.black", memory, 17, 17, RGB(0, 0, 0));
    Fact("gdi.Rectangle_0_0_15_15.pixel_7_7", "0x%06lX", static_cast<unsigned long>(GetPixel(memory, 7, 7)));
    Fact("gdi.Rectangle_0_0_15_15.pixel_14_14", "0x%06lX", static_cast<unsigned long>(GetPixel(memory, 14, 14)));
    Fact("gdi.Rectangle_0_0_15_15.pixel_15_15", "0x%06lX", static_cast<unsigned long>(GetPixel(memory, 15, 15)));
    DeleteObject(green);

    // FrameRect over the whole game-sized rectangle.
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT frame = {0, 0, 150, 300};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    Fact("gdi.FrameRect_0_0_150_300.return", "%d", FrameRect(memory, &frame, blue));
    DeleteObject(blue);
    auto isBlue = [&](int x, int y) { return GetPixel(memory, x, y) == RGB(0, 0, 255) ? 1 : 0; };
    Fact("gdi.FrameRect_0_0_150_300.pixels",
         "(0,0)=%d (149,0)=%d (150,0)=%d (0,299)=%d (0,300)=%d (149,299)=%d (1,1)=%d (148,298)=%d (75,0)=%d "
         "(75,299)=%d (75,1)=%d (149,150)=%d (148,150)=%d",
         isBlue(0, 0), isBlue(149, 0), isBlue(150, 0), isBlue(0, 299), isBlue(0, 300), isBlue(149, 299),
         isBlue(1, 1), isBlue(148, 298), isBlue(75, 0), isBlue(75, 299), isBlue(75, 1), isBlue(149, 150),
         isBlue(148, 150));

    // TextOutA with an opaque background: the box it fills.
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    COLORREF oldBk = SetBkColor(memory, RGB(0, 0, 255));
    COLORREF oldText = SetTextColor(memory, RGB(255, 255, 0));
    Fact("gdi.SetBkColor.return_first", "0x%06lX", static_cast<unsigned long>(oldBk));
    Fact("gdi.SetTextColor.return_first", "0x%06lX", static_cast<unsigned long>(oldText));
    Fact("gdi.SetBkColor.return_second", "0x%06lX", static_cast<unsigned long>(SetBkColor(memory, RGB(0, 0, 255))));
    Fact("gdi.GetBkMode.default", "%d", GetBkMode(memory));
    Fact("gdi.GetTextAlign.default", "%u", GetTextAlign(memory));
    const char* texts[] = {"SCORE: 0", "* G A M E   O V E R *", "PAUSED..."};
    for (const char* text : texts) {
        FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        TextOutA(memory, 10, 20, text, static_cast<int>(std::strlen(text)));
        SIZE extent;
        GetTextExtentPoint32A(memory, text, static_cast<int>(std::strlen(text)), &extent);
        long left = -1, right = -1, top = -1, bottom = -1;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 200; ++x) {
                if (GetPixel(memory, x, y) != RGB(255, 255, 255)) {
                    if (left < 0 || x < left) left = x;
                    if (x > right) right = x;
                    if (top < 0) top = y;
                    bottom = y;
                }
            }
        }
        char key[96];
        std::snprintf(key, sizeof key, "gdi.TextOutA_at_10_20.\"%s\"", text);
        Fact(key, "filled_box=%ld,%ld,%ld,%ld (exclusive) extent=%ld,%ld", left, top, right + 1, bottom + 1,
             extent.cx, extent.cy);
    }
    SetBkColor(memory, oldBk);
    SetTextColor(memory, oldText);

    // On the window: Rectangle and TextOutA through the screen DC.
    HBRUSH red2 = CreateSolidBrush(RGB(255, 0, 0));
    previousBrush = SelectObject(screen, red2);
    Rectangle(screen, 0, 0, 15, 15);
    SelectObject(screen, previousBrush);
    DeleteObject(red2);
    PixelRows("gdi.window_dc.Rectangle_0_0_15_15.black", screen, 17, 17, RGB(0, 0, 0));
    RECT clientRect;
    GetClientRect(mainWindow, &clientRect);
    Fact("gdi.window_dc.GetPixel_outside_client",
         "(-1,-1)=0x%08lX (client_w,0)=0x%08lX (0,client_h)=0x%08lX (500,500)=0x%08lX (0,-20)=0x%08lX",
         static_cast<unsigned long>(GetPixel(screen, -1, -1)),
         static_cast<unsigned long>(GetPixel(screen, clientRect.right, 0)),
         static_cast<unsigned long>(GetPixel(screen, 0, clientRect.bottom)),
         static_cast<unsigned long>(GetPixel(screen, 500, 500)), static_cast<unsigned long>(GetPixel(screen, 0, -20)));
    Fact("gdi.memory_dc.GetPixel_outside_bitmap", "(-1,-1)=0x%08lX (200,0)=0x%08lX",
         static_cast<unsigned long>(GetPixel(memory, -1, -1)), static_cast<unsigned long>(GetPixel(memory, 200, 0)));

    SelectObject(memory, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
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
    LARGE_INTEGER frequency, first, last;
    QueryPerformanceFrequency(&frequency);
    int ticks = 0;
    DWORD begin = GetTickCount();
    while (GetTickCount() - begin < 2100) {
        MSG message;
        if (!GetMessageA(&message, nullptr, 0, 0)) break;
        if (message.message == WM_TIMER && message.wParam == id) {
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            if (ticks == 0) first = now;
            last = now;
            ++ticks;
            continue;
        }
        DispatchMessageA(&message);
    }
    KillTimer(mainWindow, id);
    if (ticks < 2) return -1;
    return static_cast<double>(last.QuadPart - first.QuadPart) * 1000.0 /
           static_cast<double>(frequency.QuadPart) / (ticks - 1);
}

// Takes and dispatches what the queue holds, at most eight messages, naming them in order into the text; the
// timer of this id is killed once it has fired.
static void DispatchInOrder(UINT_PTR timerId, char* order, std::size_t size) {
    order[0] = 0;
    for (int index = 0; index < 8; ++index) {
        MSG message;
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) break;
        GetMessageA(&message, nullptr, 0, 0);
        char entry[32];
        const char* name = message.message == WM_USER + 1 ? "WM_USER+1"
                           : message.message == WM_TIMER  ? "WM_TIMER"
                           : message.message == WM_PAINT  ? "WM_PAINT"
                                                          : nullptr;
        if (name != nullptr) {
            std::snprintf(entry, sizeof entry, "%s%s", order[0] ? " " : "", name);
        } else {
            std::snprintf(entry, sizeof entry, "%s0x%04X", order[0] ? " " : "", message.message);
        }
        std::strncat(order, entry, size - std::strlen(order) - 1);
        if (message.message == WM_TIMER) KillTimer(mainWindow, timerId);
        DispatchMessageA(&message);
    }
    KillTimer(mainWindow, timerId);
}

static void MeasureKernelAndUser() {
    const DWORD sizes[] = {148, 0, 147, 156};
    for (DWORD size : sizes) {
        unsigned char buffer[256];
        std::memset(buffer, 0xAB, sizeof buffer);
        OSVERSIONINFOEXA* info = reinterpret_cast<OSVERSIONINFOEXA*>(buffer);
        info->dwOSVersionInfoSize = size;
        SetLastError(0);
        BOOL ok = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(info));
        DWORD error = GetLastError();
        char key[64];
        std::snprintf(key, sizeof key, "kernel.GetVersionExA.size_%lu", size);
        if (ok) {
            char csd[129];
            std::memcpy(csd, info->szCSDVersion, 128);
            csd[128] = 0;
            Fact(key,
                 "return=%d lasterror=%lu platform=%lu major=%lu minor=%lu build=%lu (0x%08lX) csd=\"%s\" "
                 "size_after=%lu",
                 ok, error, info->dwPlatformId, info->dwMajorVersion, info->dwMinorVersion, info->dwBuildNumber,
                 info->dwBuildNumber, csd, info->dwOSVersionInfoSize);
            if (size == 156) {
                std::snprintf(key, sizeof key, "kernel.GetVersionExA.size_156.ex_fields");
                Fact(key, "sp=%u.%u suite=0x%X product=%u byte_after=0x%02X", info->wServicePackMajor,
                     info->wServicePackMinor, info->wSuiteMask, info->wProductType, buffer[156]);
            }
        } else {
            Fact(key, "return=%d lasterror=%lu", ok, error);
        }
    }
    DWORD version = GetVersion();
    Fact("kernel.GetVersion", "0x%08lX", static_cast<unsigned long>(version));

    UINT_PTR timerId = SetTimer(nullptr, 0, 50, TimerCallback);
    Fact("user.SetTimer_null_window_callback.id", "%lu", static_cast<unsigned long>(timerId));
    UINT_PTR secondId = SetTimer(nullptr, 0, 50, TimerCallback);
    Fact("user.SetTimer_null_window_callback.second_id", "%lu", static_cast<unsigned long>(secondId));
    KillTimer(nullptr, secondId);
    DWORD begin = GetTickCount();
    bool sawMessage = false;
    while (callbackCount == 0 && GetTickCount() - begin < 1500) {
        MSG message;
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            Sleep(5);
            continue;
        }
        if (message.message == WM_TIMER && message.hwnd == nullptr) {
            sawMessage = true;
            Fact("user.SetTimer_null_window_callback.message",
                 "hwnd=null wParam=%lu lParam_is_callback=%d", static_cast<unsigned long>(message.wParam),
                 message.lParam == reinterpret_cast<LPARAM>(TimerCallback));
        }
        insideDispatch = true;
        DispatchMessageA(&message);
        insideDispatch = false;
    }
    Fact("user.SetTimer_null_window_callback.dispatched",
         "seen_as_message=%d callback_count=%d callback_inside_DispatchMessage=%d callback_hwnd_null=%d "
         "callback_id=%lu",
         sawMessage, callbackCount, callbackInsideDispatch, callbackWindow == nullptr,
         static_cast<unsigned long>(callbackId));
    Fact("user.KillTimer_null_window_callback", "%d", KillTimer(nullptr, timerId));
    SetLastError(0);
    BOOL killed = KillTimer(mainWindow, 12345);
    Fact("user.KillTimer_unknown_id", "return=%d lasterror=%lu", killed, GetLastError());
    Fact("user.SetTimer_window.return_is_id", "%lu", static_cast<unsigned long>(SetTimer(mainWindow, 7, 1000, nullptr)));
    Fact("user.SetTimer_window_id_0.return", "%lu", static_cast<unsigned long>(SetTimer(mainWindow, 0, 1000, nullptr)));
    KillTimer(mainWindow, 7);
    KillTimer(mainWindow, 0);

    Fact("user.timer_mean_interval_ms.9", "%.2f", MeanTimerInterval(9));
    Fact("user.timer_mean_interval_ms.20", "%.2f", MeanTimerInterval(20));
    Fact("user.timer_mean_interval_ms.1", "%.2f", MeanTimerInterval(1));

    // A posted message, a due timer and an invalid region all waiting at once.
    PumpFor(100);
    UpdateWindow(mainWindow);
    RECT update = {1, 2, 3, 4};
    BOOL hasUpdate = GetUpdateRect(mainWindow, &update, FALSE);
    Fact("user.GetUpdateRect_nothing_invalid", "return=%d rect=%ld,%ld,%ld,%ld", hasUpdate, update.left, update.top,
         update.right, update.bottom);
    SetTimer(mainWindow, 33, 1, nullptr);
    InvalidateRect(mainWindow, nullptr, FALSE);
    PostMessageA(mainWindow, WM_USER + 1, 0, 0);
    Sleep(60);
    char order[200];
    DispatchInOrder(33, order, sizeof order);
    Fact("user.GetMessage_order_posted_timer_paint", "%s", order);

    // The same, with the posted message queued after the timer came due.
    SetTimer(mainWindow, 34, 1, nullptr);
    Sleep(60);
    InvalidateRect(mainWindow, nullptr, FALSE);
    PostMessageA(mainWindow, WM_USER + 1, 0, 0);
    DispatchInOrder(34, order, sizeof order);
    Fact("user.GetMessage_order_timer_due_first_then_paint_then_posted", "%s", order);
}

int main(int argc, char** argv) {
    instance = GetModuleHandleA(nullptr);
    if (argc > 1) {
        FILE* file = std::fopen(argv[1], "w");
        if (file != nullptr) output = file;
    }
    if (argc > 2) std::snprintf(handshakeDir, sizeof handshakeDir, "%s", argv[2]);
    MeasureMainWindow();
    PumpFor(300);
    MeasureMenuBar();
    MeasureText();
    MeasureDialogs();
    MeasureKeys();
    MeasureEdit();
    MeasureGdi();
    MeasureKernelAndUser();
    Fact("probe.done", "%d", 1);
    DestroyWindow(mainWindow);
    if (output != stdout) std::fclose(output);
    return 0;
}
