// Opens an existing file for reading only when it is a regular file, and never waits doing so; tells a read-only one.
#pragma once

#include <cstdio>

// What was found at a path when it was opened for reading.
enum class FoundAtPath {
    RegularFile,  // opened
    Nothing,      // no entry by that name
    NoFile,       // a FIFO, a socket, a device or (natively) a link: it holds no data to keep, so it counts as nothing
    Unreadable,   // a directory, or a file that could not be opened
};

// A binary stream for reading path when it names a regular file, else null; found says which. Natively a link is
// never followed; under Windows a link cannot be told from its target.
std::FILE* OpenRegularFileForReading(const char* path, FoundAtPath& found);
// True when path names a file marked read-only, which Windows never lets a move replace.
bool IsReadOnlyFile(const char* path);
