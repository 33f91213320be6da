// Forces what was written to an open file down to the disk.
#pragma once

#include <cstdio>

// True when the system reports the file's data on the disk; the stream must be flushed first.
bool ForceToDisk(std::FILE* file);
