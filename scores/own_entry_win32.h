// Tells from an open handle whether it is the current folder's own entry of a name or a file a link led to, and
// removes a file through its handle, so that a link planted at a name never has its target removed.
#pragma once

#include <windows.h>

// True when file, opened by name in the current folder, is provably that folder's entry of that name. Where the
// system can say which file a handle is (Vista on, and Wine), the handle's full path must be the folder's followed by
// name: Wine follows a link at every open and shows it as a plain file, so this alone tells it. Where it cannot (the
// 9x family, 2000 and XP, which make no links to files), true.
bool IsEntryOfCurrentFolder(HANDLE file, const char* name);
enum class HandleRemoval {
    Marked,     // the file goes when its last handle closes
    Refused,    // it stays
    Unoffered,  // the system removes no file through a handle (before Vista): the caller removes it by name
};

// Marks file, opened with DELETE access, to go when its last handle closes.
HandleRemoval RemoveWhenClosed(HANDLE file);
