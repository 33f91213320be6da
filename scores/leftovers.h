// Finds and removes the temporary files that saves cut short (a crash, a kill, a power cut) left beside the record.
#pragma once

// Removes from the current directory the regular files named exactly as the writer names its temporaries for
// fileName whose process no longer runs, or, where the system cannot tell, that are over an hour old; nothing
// else. Only for a caller holding the record's lock, so that no live writer's file is among them.
void RemoveLeftoverTemporaries(const char* fileName);
