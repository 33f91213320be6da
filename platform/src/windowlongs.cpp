// The values kept with windows and their classes: GetWindowLongPtrA, SetWindowLongPtrA and GetClassLongPtrA.
#include <cstring>

#include <windows.h>

#include "window_internal.h"

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index >= 0) {
        if (static_cast<std::size_t>(index) + sizeof(LONG_PTR) > record->extraBytes.size()) return 0;
        LONG_PTR value;
        std::memcpy(&value, record->extraBytes.data() + index, sizeof value);
        return value;
    }
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG>(record->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(record->exStyle);
    case GWLP_ID:
        return static_cast<LONG_PTR>(record->id);
    case GWLP_USERDATA:
        return record->userData;
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(record->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(record->instance);
    case GWL_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(GetParent(window));
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const LONG_PTR previous = GetWindowLongPtrA(window, index);
    if (index >= 0) {
        if (static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= record->extraBytes.size())
            std::memcpy(record->extraBytes.data() + index, &value, sizeof value);
        return previous;
    }
    switch (index) {
    case GWL_STYLE:
        record->style = static_cast<DWORD>(value);
        record->nonClientChanged = true;
        break;
    case GWL_EXSTYLE:
        record->exStyle = static_cast<DWORD>(value);
        record->nonClientChanged = true;
        break;
    case GWLP_ID:
        record->id = static_cast<UINT_PTR>(value);
        break;
    case GWLP_USERDATA:
        record->userData = value;
        break;
    case GWLP_WNDPROC:
        record->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    default:
        break;
    }
    return previous;
}

LONG GetWindowLongA(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrA(window, index)); }
LONG SetWindowLongA(HWND window, int index, LONG value) { return static_cast<LONG>(SetWindowLongPtrA(window, index, value)); }

ULONG_PTR GetClassLongPtrA(HWND window, int index) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) return 0;
    const WindowClassRecord* windowClass = record->windowClass;
    switch (index) {
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(windowClass->background);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(windowClass->icon);
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(windowClass->cursor);
    case GCLP_HMODULE:
        return reinterpret_cast<ULONG_PTR>(windowClass->instance);
    case GCLP_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(windowClass->procedure);
    case GCL_STYLE:
        return windowClass->style;
    case GCL_CBWNDEXTRA:
        return static_cast<ULONG_PTR>(windowClass->windowExtra);
    case GCL_CBCLSEXTRA:
        return static_cast<ULONG_PTR>(windowClass->classExtra);
    default:
        return 0;
    }
}
