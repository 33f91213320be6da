// Makes a new file beside another, under a fresh name that no entry held before, never writing through a link.
#pragma once

#include <cstddef>
#include <cstdio>

// Room for a fresh name beside the record: "gravola.ini", a 32-bit process id and a count, both in hexadecimal.
constexpr std::size_t kTemporaryNameSize = 64;

// A binary stream for writing on an empty file just made in path's folder, named after path; its name goes into
// name. It has path's permission bits when path is a regular file, else those fopen would give a new file. Null
// when no file could be made; then nothing was left behind.
std::FILE* CreateTemporaryFileBeside(const char* path, char (&name)[kTemporaryNameSize]);

// The fresh name for one attempt: path, the process's id and a count of names this process asked for. False when
// path is too long for the name to fit.
bool TemporaryNameBeside(const char* path, unsigned long processId, char (&name)[kTemporaryNameSize]);
// True when entry is exactly a name TemporaryNameBeside gives for path, whichever process asked; processId gets
// the id it holds.
bool IsTemporaryNameBeside(const char* path, const char* entry, unsigned long& processId);
