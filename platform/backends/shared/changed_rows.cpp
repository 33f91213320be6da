// Compares two frames of a window row by row, from the top and from the bottom.
#include "changed_rows.h"

#include <cstddef>
#include <cstring>

void ChangedRows(const std::uint32_t* before, const std::uint32_t* after, int width, int height, int* first,
                 int* last) {
    const auto rowPixels = static_cast<std::size_t>(width > 0 ? width : 0);
    auto same = [&](int row) {
        const std::size_t start = rowPixels * static_cast<std::size_t>(row);
        return std::memcmp(before + start, after + start, rowPixels * sizeof(std::uint32_t)) == 0;
    };
    *first = 0;
    while (*first < height && same(*first)) ++*first;
    *last = height < *first ? *first : height;
    while (*last > *first && same(*last - 1)) --*last;
}
