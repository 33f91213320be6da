// POSIX: fsync on the stream's descriptor.
#include "force_to_disk.h"

#include <unistd.h>

bool ForceToDisk(std::FILE* file) { return fsync(fileno(file)) == 0; }
