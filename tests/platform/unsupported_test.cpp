// Calls the layer does not support, on the headless backend: the first use ends the test program, naming the call.
#include <gtest/gtest.h>

#include <mmsystem.h>
#include <windows.h>

#include "test_window.h"

namespace {

// Values windows.h leaves out because the layer has nothing behind them.
constexpr int kSmCxSize = 30;                     // SM_CXSIZE: a caption button's width
constexpr UINT kSpiGetNonClientMetrics = 0x0029;  // SPI_GETNONCLIENTMETRICS
constexpr UINT kDtEndEllipsis = 0x00008000;       // DT_END_ELLIPSIS

HWND MakeWindow() { return MakeShownWindow("unsupported", DefWindowProcA, "unsupported", WS_CAPTION, 100, 80); }

struct UnsupportedCase {
    const char* said;  // what the backend says, after "unsupported call: "
    void (*call)();
};

TEST(UnsupportedCallDeathTest, EndsTheTestProgramAtTheFirstUseAndNamesIt) {
    const UnsupportedCase cases[] = {
        {"GetSystemMetrics index 30", [] { GetSystemMetrics(kSmCxSize); }},
        {"SystemParametersInfoA action 41",
         [] {
             char metrics[512] = {};
             SystemParametersInfoA(kSpiGetNonClientMetrics, sizeof metrics, metrics, 0);
         }},
        {"SetWindowLongPtrA index -6", [] { SetWindowLongPtrA(MakeWindow(), GWLP_HINSTANCE, 0); }},
        {"GetClassLongPtrA index -8", [] { GetClassLongPtrA(MakeWindow(), GCL_MENUNAME); }},
        {"DrawTextA format 32768",
         [] {
             HWND window = MakeWindow();
             RECT rect = {0, 0, 20, 16};
             DrawTextA(GetDC(window), "Hi-scores", -1, &rect, DT_SINGLELINE | kDtEndEllipsis);
         }},
        {"PlaySoundA flags 8", [] { PlaySoundA("cue.wav", nullptr, SND_ASYNC | SND_FILENAME | SND_LOOP); }},
        {"MessageBoxA buttons 1", [] { MessageBoxA(nullptr, "Start a new game?", "Gravola", MB_OKCANCEL); }},
    };
    for (const UnsupportedCase& c : cases)
        EXPECT_DEATH(c.call(), std::string("headless backend: unsupported call: ") + c.said + "\n") << c.said;
}

}  // namespace
