// Opens an existing file for reading only when it is a regular file, and never waits doing so.
#pragma once

#include <cstdio>

// What was found at a path when it was opened for reading.
enum class FoundAtPath {
    RegularFile,  // opened
    Nothing,      // no entry by that name
    NoFile,       // a FIFO, a socket or a device: it holds no data to keep, so it counts as nothing
    Unreadable,   // a directory, or a file that could not be opened
};

// A binary stream for reading path when it names a regular file (links followed), else null; found says which.
std::FILE* OpenRegularFileForReading(const char* path, FoundAtPath& found);
