// The SDL backend's copy of the game window's frame to the screen at scales 1 to 4, beside a memcpy of as many bytes,
// and its present of a frame in which a few rows changed, as a falling piece changes them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "sdl/sdl_scale.h"
#include "shared/changed_rows.h"

namespace {

// The game window's frame: its client area and the menu bar above it.
constexpr int kFrameWidth = 194;
constexpr int kFrameHeight = 425;

std::vector<std::uint32_t> GameSizedFrame() {
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
    for (std::size_t pixel = 0; pixel < frame.size(); ++pixel)
        frame[pixel] = static_cast<std::uint32_t>(pixel * 2654435761u);
    return frame;
}

// Into a block of memory laid out as the window's surface is: rows of the scaled width, no gap between them.
void BM_PresentCopy(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const std::vector<std::uint32_t> frame = GameSizedFrame();
    const int columns = kFrameWidth * scale, rows = kFrameHeight * scale;
    std::vector<std::uint32_t> surface(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (auto _ : state) {
        ScaleFrameInto(frame.data(), kFrameWidth, scale, surface.data(), columns * 4, columns, rows);
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(surface.size() * 4));
}

// A piece one row lower changes some 45 of the frame's rows: the rows that differ from the last frame are found
// and only they are scaled.
void BM_PresentOfAFewChangedRows(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const std::vector<std::uint32_t> before = GameSizedFrame();
    std::vector<std::uint32_t> after = before;
    constexpr int kFirstChanged = 200, kRowsChanged = 45;
    for (int row = kFirstChanged; row < kFirstChanged + kRowsChanged; ++row)
        after[static_cast<std::size_t>(row) * kFrameWidth + 70] ^= 0xFFFFFFu;
    const int columns = kFrameWidth * scale, rows = kFrameHeight * scale;
    std::vector<std::uint32_t> surface(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (auto _ : state) {
        int first = 0, last = 0;
        ChangedRows(before.data(), after.data(), kFrameWidth, kFrameHeight, &first, &last);
        ScaleFrameInto(after.data() + static_cast<std::ptrdiff_t>(first) * kFrameWidth, kFrameWidth, scale,
                       surface.data() + static_cast<std::ptrdiff_t>(first) * scale * columns, columns * 4, columns,
                       (last - first) * scale);
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
}

// The floor: one memcpy of the scaled frame's bytes from a block already that size.
void BM_MemcpyOfTheScaledFrame(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    const std::size_t bytes =
        static_cast<std::size_t>(kFrameWidth * scale) * static_cast<std::size_t>(kFrameHeight * scale) * 4;
    std::vector<std::uint8_t> source(bytes, 0x5A), surface(bytes);
    for (auto _ : state) {
        std::memcpy(surface.data(), source.data(), bytes);
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

BENCHMARK(BM_PresentCopy)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyOfTheScaledFrame)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentOfAFewChangedRows)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
