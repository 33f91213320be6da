// Makes a new file beside another, under a fresh name that no entry held before, never writing through a link.
#pragma once

#include <cstdio>
#include <string>

// A binary stream for writing on an empty file just made in path's folder, named after path; its name goes into
// name. It has path's permission bits when path is a regular file, else those fopen would give a new file. Null
// when no file could be made; then nothing was left behind.
std::FILE* CreateTemporaryFileBeside(const char* path, std::string& name);

// The fresh name for one attempt: path, the process's id and a count of names this process asked for.
std::string TemporaryNameBeside(const char* path, unsigned long processId);
