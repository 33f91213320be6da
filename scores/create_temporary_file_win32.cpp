// Windows: created with CREATE_NEW under a fresh name, which fails on any entry already there, link or directory.
#include "create_temporary_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>

namespace {

constexpr int kAttempts = 100;  // each name is new, so only names planted on purpose are ever taken

}  // namespace

// The Windows file has no POSIX permission bits to keep; Wine gives it the mode fopen would.
std::FILE* CreateTemporaryFileBeside(const char* path, char (&name)[kTemporaryNameSize]) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (!TemporaryNameBeside(path, GetCurrentProcessId(), name)) return nullptr;
        const HANDLE handle = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            // Wine answers ERROR_FILE_EXISTS for a file, a directory or a link at the name alike.
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            return nullptr;
        }
        const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
        std::FILE* file = descriptor == -1 ? nullptr : _fdopen(descriptor, "wb");
        if (file) return file;
        if (descriptor == -1) {
            CloseHandle(handle);
        } else {
            _close(descriptor);  // closes the handle with it
        }
        DeleteFileA(name);
        return nullptr;
    }
    return nullptr;
}
