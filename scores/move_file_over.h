// Moves a file onto another name in the same directory, replacing a file already there.
#pragma once

// True when the move happened, forced to disk where the system allows; on failure the target is left as it was.
bool MoveFileOver(const char* from, const char* to);
