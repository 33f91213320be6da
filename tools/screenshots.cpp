// Plays the native gravola on a private X server and saves the README's pictures as PNGs: the first picture, a
// game in progress and the Name dialog after it.
//
//   gravola_screenshots PROGRAM SOUNDS_DIR OUTPUT_DIR
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "player.h"
#include "private_xvfb.h"
#include "screenshot_png.h"

namespace {

// Small enough that the centred Name dialog lies over the main window, as on the classic 640 x 480 desktop.
constexpr int kScreenWidth = 400;
constexpr int kScreenHeight = 480;

// Cuts the screen to the bounds; only pixels inside one of the windows are shown.
CutOutPicture CutOut(const Screenshot& shot, Rect bounds, const std::vector<Rect>& windows) {
    CutOutPicture picture;
    picture.width = bounds.right - bounds.left;
    picture.height = bounds.bottom - bounds.top;
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        for (int x = bounds.left; x < bounds.right; ++x) {
            picture.colours.push_back(shot.At(x, y));
            picture.shown.push_back(std::any_of(windows.begin(), windows.end(), [&](const Rect& window) {
                return x >= window.left && x < window.right && y >= window.top && y < window.bottom;
            }));
        }
    }
    return picture;
}

// Saves the windows with these titles, cut to the rectangle around them.
bool SaveWindows(const std::string& path, const std::vector<std::string>& titles) {
    std::vector<Rect> windows;
    for (const std::string& title : titles) {
        std::optional<Rect> window = WindowRectByTitle(title);
        if (!window) {
            std::fprintf(stderr, "gravola_screenshots: no window titled %s\n", title.c_str());
            return false;
        }
        windows.push_back(*window);
    }
    Rect bounds = windows.front();
    for (const Rect& window : windows) {
        bounds = {std::min(bounds.left, window.left), std::min(bounds.top, window.top),
                  std::max(bounds.right, window.right), std::max(bounds.bottom, window.bottom)};
    }
    if (!WriteCutOutPng(path, CutOut(TakeScreenshot(kScreenWidth, kScreenHeight), bounds, windows))) {
        std::fprintf(stderr, "gravola_screenshots: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

// Cells of the well that are not black: the falling piece and the stack.
int FilledCells(Point origin) { return FilledCellCount(TakeScreenshot(kScreenWidth, kScreenHeight), origin); }

void HoldKey(const char* keysym, double seconds) {
    PressKey(keysym);
    Settle(seconds);
    ReleaseKey(keysym);
}

// A few pieces dropped to either side and turned, then one left falling in the upper well.
void PlaySomePieces(Point origin) {
    const struct {
        const char* shift;
        int shifts;
        int turns;
    } pieces[] = {{"Left", 4, 0}, {"Right", 3, 1}, {"Left", 1, 2}, {"Right", 1, 0}, {"Left", 3, 1}, {"Right", 4, 3}};
    for (const auto& piece : pieces) {
        for (int turn = 0; turn < piece.turns; ++turn) TapKey("Up");
        for (int shift = 0; shift < piece.shifts; ++shift) TapKey(piece.shift);
        const int before = FilledCells(origin);
        // Down held until the piece has locked and the next one shows at the top.
        PressKey("Down");
        WaitUntil([&] { return FilledCells(origin) >= before + 4; }, 10);
        ReleaseKey("Down");
        Settle(0.2);
    }
    HoldKey("Down", 0.3);
    Settle(0.3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PROGRAM SOUNDS_DIR OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string problem = StartPrivateXvfb(kScreenWidth, kScreenHeight);
    if (!problem.empty() || !ConnectToDisplay()) {
        std::fprintf(stderr, "gravola_screenshots: %s\n", problem.empty() ? "the X server does not answer" : problem.c_str());
        return 1;
    }
    setenv("GRAVOLA_SOUNDS", std::filesystem::absolute(argv[2]).c_str(), 1);
    const std::string output = argv[3];
    DisableKeyRepeat();
    // The program starts in a working directory of its own, so its path must not be relative.
    Program program = StartNativeProgram(std::filesystem::absolute(argv[1]).string(), "");
    std::optional<Point> origin;
    WaitUntil([&] { return (origin = FindWellOrigin(TakeScreenshot(kScreenWidth, kScreenHeight))).has_value(); }, 20);
    std::optional<unsigned long> window = FindWindowByTitle(kMainTitle);
    if (!origin || !window) {
        std::fprintf(stderr, "gravola_screenshots: the game window did not appear\n%s", ProgramOutput(program).c_str());
        StopProgram(program);
        return 1;
    }
    Settle(0.5);
    bool saved = SaveWindows(output + "/first-picture.png", {kMainTitle});

    FocusWindow(*window);
    TapWithModifier("Alt_L", "g");
    TapKey("n");
    PlaySomePieces(*origin);
    saved = saved && SaveWindows(output + "/game-in-progress.png", {kMainTitle});

    PressKey("Down");
    const bool ended = WaitUntil([] { return FindWindowByTitle("Name:").has_value(); }, 60);
    ReleaseKey("Down");
    Settle(0.5);
    saved = saved && ended && SaveWindows(output + "/name-dialog.png", {kMainTitle, "Name:"});
    if (!ended) std::fprintf(stderr, "gravola_screenshots: the game did not end in the Name dialog\n");
    StopProgram(program);
    return saved ? 0 : 1;
}
