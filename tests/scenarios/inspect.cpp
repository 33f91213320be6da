// Reports what the black-box tests cannot see in pixels: texts, places and focus of a program's windows;
// and runs a program to report its exit code as Windows gives it.
//
//   inspect client TITLE             -> "x y width height" of its client area on the screen, or "none"
//   inspect text TITLE ID            -> the text of control ID in that window, between brackets
//   inspect rect TITLE ID            -> "x y width height" of control ID on the screen
//   inspect focus TITLE              -> the identifier of the control holding the keyboard focus
//   inspect selection TITLE ID       -> "start end" of the selection in edit control ID
//   inspect run PROGRAM [ARGUMENT...] -> what the program prints; it ends when this inspector is ended
// The last line is always "status N": for a query 0 when the window (and control) exist, 1 otherwise, 2 on bad
// usage; for run, the program's exit code. Wine's own exit status of a process is no measure of it: the
// wineserver kills with SIGKILL a process that lingers half a second after its Windows side ended.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static int PrintRect(const RECT& rect) {
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    return 0;
}

static HWND ControlOf(HWND window, const char* idText) { return GetDlgItem(window, std::atoi(idText)); }

// Runs the command line in a job that ends with this process, so that ending the inspector ends the program.
static int Run(int argc, char** argv) {
    std::string commandLine;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) commandLine += ' ';
        // Quotes only where needed: some programs, winecfg among them, read their options unquoted.
        const bool quoted = std::strchr(argv[i], ' ') != nullptr;
        commandLine += quoted ? '"' + std::string(argv[i]) + '"' : std::string(argv[i]);
    }
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!job || !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        std::fprintf(stderr, "inspect run: no job object (error %lu)\n", GetLastError());
        return 2;
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "inspect run: cannot start %s (error %lu)\n", commandLine.c_str(), GetLastError());
        return 2;
    }
    AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    return static_cast<int>(exitCode);
}

static int Query(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0) return Run(argc - 2, argv + 2);
    if (argc < 3) {
        std::fprintf(stderr, "usage: inspect client|text|rect|focus|selection TITLE [ID], or inspect run PROGRAM...\n");
        return 2;
    }
    const char* query = argv[1];
    HWND window = FindWindowA(nullptr, argv[2]);
    if (!window || !IsWindowVisible(window)) {
        std::printf("none\n");
        return 1;
    }
    const bool needsId =
        std::strcmp(query, "text") == 0 || std::strcmp(query, "rect") == 0 || std::strcmp(query, "selection") == 0;
    if (needsId && argc < 4) {
        std::fprintf(stderr, "inspect %s needs a control identifier\n", query);
        return 2;
    }

    if (std::strcmp(query, "client") == 0) {
        RECT rect;
        GetClientRect(window, &rect);
        POINT origin = {0, 0};
        ClientToScreen(window, &origin);
        OffsetRect(&rect, origin.x, origin.y);
        return PrintRect(rect);
    }
    if (std::strcmp(query, "focus") == 0) {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || !info.hwndFocus) {
            std::printf("none\n");
            return 1;
        }
        std::printf("%d\n", GetDlgCtrlID(info.hwndFocus));
        return 0;
    }

    HWND control = needsId ? ControlOf(window, argv[3]) : nullptr;
    if (!control) {
        std::printf("none\n");
        return 1;
    }
    if (std::strcmp(query, "text") == 0) {
        // WM_GETTEXT, unlike GetWindowTextA, reaches the control of another process.
        char text[512] = "";
        SendMessageA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        std::printf("[%s]\n", text);
        return 0;
    }
    if (std::strcmp(query, "rect") == 0) {
        RECT rect;
        GetWindowRect(control, &rect);
        return PrintRect(rect);
    }
    if (std::strcmp(query, "selection") == 0) {
        // The packed result needs no pointer into this process.
        DWORD packed = static_cast<DWORD>(SendMessageA(control, EM_GETSEL, 0, 0));
        std::printf("%u %u\n", LOWORD(packed), HIWORD(packed));
        return 0;
    }
    std::fprintf(stderr, "unknown query %s\n", query);
    return 2;
}

int main(int argc, char** argv) {
    const int status = Query(argc, argv);
    std::printf("status %d\n", status);
    std::fflush(stdout);
    return status;
}
