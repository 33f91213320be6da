// The cost of one paint of the game window on the headless backend, the frame it hands to the desktop included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game.h"
#include "gravola_version.h"
#include "headless.h"
#include "paint.h"
#include "shell.h"

namespace {

void EnsureGameWindow() {
    if (mainWindow) return;
    instance = GetModuleHandleA(nullptr);
    if (!RegisterMainWindowClass() || !CreateMainWindow()) {
        std::fprintf(stderr, "paint_bench: cannot create the game window\n");
        std::exit(2);
    }
    ShowWindow(mainWindow, SW_SHOWNORMAL);
    UpdateWindow(mainWindow);
}

// A game some pieces into its life: a ragged stack in the lower well and a piece falling above it.
void SetUpGameInProgress() {
    game = Game{};
    ResetBoard();
    game.state = STATE_RUNNING;
    game.nextPiece = 4;
    for (int row = 12; row <= kWellBottomRow; ++row)
        for (int column = 1; column <= 10; ++column)
            if ((row * 7 + column * 3) % 4 != 0) game.board[row][column] = 1 + (row + column) % kTemplateCount;
    game.piece.shape = kPieceTemplates[2];
    game.piece.colour = 3;
    game.piece.x = kSpawnX;
    game.piece.y = 5;
    game.score = 1234;
    game.level = 3;
}

// The layer puts a window's changed pixels on the desktop when the program next looks at its queue.
void ShowChangedFrame() {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
}

int GameSurfacePresents() {
    const HeadlessSurface* surface = HeadlessSurfaceTitled(GRAVOLA_WINDOW_TITLE);
    return surface ? surface->presentCount : -1;
}

void PaintWithFrame(benchmark::State& state, bool fullErase) {
    EnsureGameWindow();
    SetUpGameInProgress();
    ShowChangedFrame();
    const int presentsBefore = GameSurfacePresents();
    for (auto _ : state) {
        game.fullErase = fullErase;
        PaintGameWindow();
        ShowChangedFrame();
    }
    // A run that showed no frames measured nothing worth reporting.
    const int presents = GameSurfacePresents() - presentsBefore;
    if (presents != static_cast<int>(state.iterations())) {
        state.SkipWithError("the paint did not hand one frame to the desktop per iteration");
        return;
    }
    state.counters["frames"] = benchmark::Counter(presents, benchmark::Counter::kIsRate);
}

void BM_PaintFullErase(benchmark::State& state) { PaintWithFrame(state, true); }
void BM_PaintPartialErase(benchmark::State& state) { PaintWithFrame(state, false); }

}  // namespace

// Noise on a shared machine only ever adds time: the fastest repetition is the steadiest figure, beside the median.
double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

BENCHMARK(BM_PaintFullErase)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_PaintPartialErase)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

BENCHMARK_MAIN();
