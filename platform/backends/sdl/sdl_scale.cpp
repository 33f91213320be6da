// The copy of a frame to the screen at the backend's whole-number scale, at the speed of a memory copy.
#include "sdl_scale.h"

#include <cstddef>
#include <cstring>

namespace {

// One source row across, each pixel written kScale times: a fixed count the compiler unrolls and vectorises.
template <int kScale>
void WidenRow(const std::uint32_t* source, int pixels, std::uint32_t* line) {
    for (int pixel = 0; pixel < pixels; ++pixel) {
        const std::uint32_t value = source[pixel];
        for (int copy = 0; copy < kScale; ++copy) {
            line[copy] = value;
        }
        line += kScale;
    }
}

// Three copies of each pixel do not fall into whole vector registers as two or four do, and the compiler writes
// them one or two at a time, three times as slow a pixel: four source pixels make three groups of four instead.
void WidenRowByThree(const std::uint32_t* source, int pixels, std::uint32_t* line) {
    int pixel = 0;
    for (; pixel + 4 <= pixels; pixel += 4, line += 12) {
        const std::uint32_t a = source[pixel], b = source[pixel + 1], c = source[pixel + 2], d = source[pixel + 3];
        const std::uint32_t first[4] = {a, a, a, b}, second[4] = {b, b, c, c}, third[4] = {c, d, d, d};
        std::memcpy(line, first, sizeof first);
        std::memcpy(line + 4, second, sizeof second);
        std::memcpy(line + 8, third, sizeof third);
    }
    WidenRow<3>(source + pixel, pixels - pixel, line);
}

void WidenRowBy(int scale, const std::uint32_t* source, int pixels, std::uint32_t* line) {
    switch (scale) {
    case 2:
        WidenRow<2>(source, pixels, line);
        return;
    case 3:
        WidenRowByThree(source, pixels, line);
        return;
    case 4:
        WidenRow<4>(source, pixels, line);
        return;
    default:
        for (int pixel = 0; pixel < pixels; ++pixel) {
            const std::uint32_t value = source[pixel];
            for (int copy = 0; copy < scale; ++copy) {
                line[copy] = value;
            }
            line += scale;
        }
    }
}

}  // namespace

void ScaleFrameInto(const std::uint32_t* frame, int frameWidth, int scale, std::uint32_t* target, int targetPitch,
                    int columns, int rows) {
    if (columns <= 0 || rows <= 0) {
        return;
    }
    auto* out = reinterpret_cast<std::uint8_t*>(target);
    const std::size_t rowBytes = static_cast<std::size_t>(columns) * sizeof(std::uint32_t);
    const std::ptrdiff_t pitch = targetPitch;
    if (scale <= 1) {
        for (int row = 0; row < rows; ++row) {
            std::memcpy(out + row * pitch, frame + static_cast<std::ptrdiff_t>(row) * frameWidth, rowBytes);
        }
        return;
    }
    // A target cut short on the right ends inside a square: its whole pixels first, then the part of the next.
    const int wholePixels = columns / scale;
    const int partColumns = columns - wholePixels * scale;
    const std::uint32_t* source = frame;
    for (int row = 0; row < rows; row += scale, source += frameWidth) {
        std::uint8_t* first = out + row * pitch;
        auto* line = reinterpret_cast<std::uint32_t*>(first);
        WidenRowBy(scale, source, wholePixels, line);
        for (int column = 0; column < partColumns; ++column) {
            line[wholePixels * scale + column] = source[wholePixels];
        }
        for (int copy = 1; copy < scale && row + copy < rows; ++copy) {
            std::memcpy(first + copy * pitch, first, rowBytes);
        }
    }
}
