// The kernel calls: the module, the platform's identity, errors, the process, and files and folders.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <windows.h>

namespace {

DWORD lastError;

void SetErrorFromErrno() {
    switch (errno) {
    case ENOENT:
        lastError = ERROR_FILE_NOT_FOUND;
        break;
    case ENOTDIR:
        lastError = ERROR_PATH_NOT_FOUND;
        break;
    case EEXIST:
        lastError = ERROR_ALREADY_EXISTS;
        break;
    default:
        lastError = ERROR_ACCESS_DENIED;
        break;
    }
}

bool Exists(const char* path) {
    struct stat status;
    return stat(path, &status) == 0;
}

}  // namespace

// The one module there is: the program itself, at the address Windows loads programs.
HMODULE GetModuleHandleA(LPCSTR moduleName) { return moduleName ? nullptr : reinterpret_cast<HMODULE>(0x400000); }

// [quirk version-98] The platform says it is Windows 98 Second Edition, the family this program trusts, so it shows no
// warning.
BOOL GetVersionExA(OSVERSIONINFOA* version) {
    constexpr DWORD kExtendedSize = 156;  // OSVERSIONINFOEXA: its extra fields stay zero, as the 9x family leaves them
    if (!version ||
        (version->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) && version->dwOSVersionInfoSize != kExtendedSize)) {
        lastError = ERROR_INSUFFICIENT_BUFFER;
        return FALSE;
    }
    if (version->dwOSVersionInfoSize == kExtendedSize)
        std::memset(reinterpret_cast<char*>(version) + sizeof(OSVERSIONINFOA), 0,
                    kExtendedSize - sizeof(OSVERSIONINFOA));
    version->dwMajorVersion = 4;
    version->dwMinorVersion = 10;
    version->dwBuildNumber = 0x040A08AE;  // 4.10.2222: the family keeps major and minor in the high word
    version->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    std::memset(version->szCSDVersion, 0, sizeof version->szCSDVersion);
    std::memcpy(version->szCSDVersion, " A ", 3);
    return TRUE;
}

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

void ExitProcess(UINT exitCode) {
    std::fflush(nullptr);
    std::exit(static_cast<int>(exitCode));
}

// A fixed folder: the program reads no environment, and /tmp is where every Linux system keeps scratch files.
DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer) {
    static const char kTemp[] = "/tmp/";
    if (bufferLength < sizeof kTemp) return sizeof kTemp;
    std::memcpy(buffer, kTemp, sizeof kTemp);
    return sizeof kTemp - 1;
}

BOOL CreateDirectoryA(LPCSTR path, SECURITY_ATTRIBUTES*) {
    if (mkdir(path, 0777) == 0) return TRUE;
    SetErrorFromErrno();
    return FALSE;
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
    if (chdir(path) == 0) return TRUE;
    SetErrorFromErrno();
    return FALSE;
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
    char path[4096];
    if (!getcwd(path, sizeof path)) return 0;
    const DWORD length = static_cast<DWORD>(std::strlen(path));
    if (bufferLength <= length) return length + 1;
    std::memcpy(buffer, path, length + 1);
    return length;
}

BOOL DeleteFileA(LPCSTR path) {
    struct stat status;
    if (stat(path, &status) == 0 && S_ISDIR(status.st_mode)) {
        lastError = ERROR_ACCESS_DENIED;  // DeleteFile does not remove folders
        return FALSE;
    }
    if (unlink(path) == 0) return TRUE;
    SetErrorFromErrno();
    return FALSE;
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && Exists(to)) {
        lastError = ERROR_ALREADY_EXISTS;
        return FALSE;
    }
    if (std::rename(from, to) != 0) {
        SetErrorFromErrno();
        return FALSE;
    }
    if (flags & MOVEFILE_WRITE_THROUGH) sync();
    return TRUE;
}

BOOL MoveFileA(LPCSTR from, LPCSTR to) { return MoveFileExA(from, to, 0); }
