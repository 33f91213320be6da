// The SDL backend's copy of the game window's frame to the screen at scales 1 to 4, beside a memcpy of as many bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "sdl/sdl_scale.h"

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

}  // namespace

BENCHMARK_MAIN();
