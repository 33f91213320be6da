// The layout probe's printing of facts, the helpers its parts share, and main(), which runs the parts in order.
//
// The probe measures window, menu, text, dialog, GDI, key and timer behaviour and prints it as key = value lines:
// built with MinGW and run under Wine it makes the facts file; built over platform/ it prints the same facts of the
// native layer.
//
//   layout_probe OUTPUT_FILE [HANDSHAKE_DIR [WINE_ONLY_FILE]]
//
// A fact that varies from run to run by nature is printed "key ~ value    # not compared: why". Under Wine the probe
// also measures calls the layer does not offer, into WINE_ONLY_FILE. Before each screenshot it prints
// "shot.NAME ~ left top right bottom" (screen pixels), creates HANDSHAKE_DIR/ready-NAME and waits for
// HANDSHAKE_DIR/done-NAME, which run.sh writes once it has captured the display; an empty HANDSHAKE_DIR takes none.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "layout_probe.h"

HINSTANCE instance;
HWND mainWindow;
HMENU mainMenu;

static FILE* output = stdout;
static FILE* wineOnlyOutput = nullptr;
static char handshakeDir[MAX_PATH] = "";

static void PrintLine(FILE* file, const char* key, const char* separator, const char* why, const char* format,
                      va_list arguments) {
    if (file == nullptr) return;
    std::fprintf(file, "%s %s ", key, separator);
    std::vfprintf(file, format, arguments);
    if (why != nullptr) std::fprintf(file, "    # not compared: %s", why);
    std::fputc('\n', file);
    std::fflush(file);
}

void Fact(const char* key, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    PrintLine(output, key, "=", nullptr, format, arguments);
    va_end(arguments);
}

void Varying(const char* key, const char* why, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    PrintLine(output, key, "~", why, format, arguments);
    va_end(arguments);
}

#ifdef _WIN32
void WineOnly(const char* key, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    PrintLine(wineOnlyOutput, key, "=", nullptr, format, arguments);
    va_end(arguments);
}
#endif

std::string Format(const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

std::string RectText(const RECT& rect) {
    return Format("%ld %ld %ld %ld", AsLong(rect.left), AsLong(rect.top), AsLong(rect.right), AsLong(rect.bottom));
}

void RectFact(const char* key, const RECT& rect) { Fact(key, "%s", RectText(rect).c_str()); }

// ---------------------------------------------------------------------------------------------
// Waiting, always for a timer of the main window, so that the native layer's virtual clock has a deadline to reach

static int pumpDepth = 0;
static bool pumpDone[8];
static const UINT_PTR kPumpTimer = 0x7000;

void Pump(const bool* until) {
    while (!*until) {
        MSG message;
        if (!GetMessageA(&message, nullptr, 0, 0)) break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void PumpFor(DWORD milliseconds) {
    const int depth = pumpDepth++;
    pumpDone[depth] = false;
    SetTimer(mainWindow, kPumpTimer + static_cast<UINT_PTR>(depth), milliseconds, nullptr);
    Pump(&pumpDone[depth]);
    KillTimer(mainWindow, kPumpTimer + static_cast<UINT_PTR>(depth));
    --pumpDepth;
}

bool EndsPumpWait(UINT_PTR timerId) {
    if (timerId < kPumpTimer || timerId >= kPumpTimer + 8) return false;
    pumpDone[timerId - kPumpTimer] = true;
    return true;
}

static bool FileExists(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (file != nullptr) std::fclose(file);
    return file != nullptr;
}

void Shot(const char* name, const RECT& screenRect) {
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

static const NamedIndex kSystemColourTable[] = {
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
const std::span<const NamedIndex> kSystemColours = kSystemColourTable;

std::string ColourName(COLORREF colour, const std::vector<int>& candidates) {
    for (int index : candidates) {
        if (GetSysColor(index) != colour) continue;
        for (const NamedIndex& named : kSystemColours)
            if (named.index == index) return named.name;
    }
    return Format("0x%06lX", AsUnsigned(colour));
}

std::string InkBoxText(const InkExtent& box) {
    return Format("%ld %ld %ld %ld (exclusive)", box.left, box.top, box.right, box.bottom);
}

// ---------------------------------------------------------------------------------------------
// The parts in the order their facts are printed, which the facts files keep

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
