// Windows: the kernel's open, kept only when the handle is a disk file, then handed to the C library's stream.
#include "open_regular_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>

std::FILE* OpenRegularFileForReading(const char* path, FoundAtPath& found) {
    // The sharing fopen grants, so that other readers and writers are not shut out meanwhile.
    const HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A directory fails here too, with ERROR_ACCESS_DENIED, and so stays unreadable.
        found = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FoundAtPath::Nothing
                                                                               : FoundAtPath::Unreadable;
        return nullptr;
    }
    // Wine opens a FIFO without waiting and calls it a pipe (FILE_TYPE_PIPE); only a disk file holds a record.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        found = FoundAtPath::NoFile;
        return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        found = FoundAtPath::Unreadable;
        return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "rb");
    if (!file) _close(descriptor);  // closes the handle with it
    found = file ? FoundAtPath::RegularFile : FoundAtPath::Unreadable;
    return file;
}

// Checked before a move, because Wine lets MoveFileExA replace a read-only file, where Windows refuses it.
bool IsReadOnlyFile(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_READONLY);
}
