// Where the C library's rename replaces an existing target in one step (POSIX systems).
#include "move_file_over.h"

#include <cstdio>

bool MoveFileOver(const char* from, const char* to) {
    return std::rename(from, to) == 0;
}
