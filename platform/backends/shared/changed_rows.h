// Which rows of a window's frame changed since the backend last showed it: a present sends only those.
#pragma once

#include <cstdint>

// The first and one past the last of the height rows of width pixels in which two frames differ; equal when none
// does. A present sends only these rows: the rest of the window already shows them.
void ChangedRows(const std::uint32_t* before, const std::uint32_t* after, int width, int height, int* first, int* last);
