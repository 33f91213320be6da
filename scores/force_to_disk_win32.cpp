// Windows: FlushFileBuffers on the stream's handle, which Windows 95 already has.
#include "force_to_disk.h"

#include <io.h>
#include <windows.h>

#include <cstdint>

bool ForceToDisk(std::FILE* file) {
    const std::intptr_t handle = _get_osfhandle(_fileno(file));
    return handle != -1 && FlushFileBuffers(reinterpret_cast<HANDLE>(handle)) != 0;
}
