// The values kept with windows and their classes: GetWindowLongPtrA, SetWindowLongPtrA and GetClassLongPtrA.
#include <cstring>

#include <windows.h>

#include "unsupported_internal.h"
#include "window_internal.h"

namespace {

// The value at a window-long index; false for a negative index the layer does not keep. Extra bytes past the
// window's read as 0.
bool ReadWindowLong(const WindowRecord* record, int index, LONG_PTR* value) {
    *value = 0;
    // A non-negative index is a byte offset into the window's extra bytes, and the whole LONG_PTR
    // must fit. With 8 extra bytes and an 8-byte LONG_PTR, index 0 is read, while index 4 would
    // end at 12 and gives 0.
    if (index >= 0) {
        if (static_cast<std::size_t>(index) + sizeof(LONG_PTR) > record->extraBytes.size()) return true;
        // Copied bytewise, since the offset need not be aligned for a LONG_PTR.
        std::memcpy(value, record->extraBytes.data() + index, sizeof *value);
        return true;
    }
    switch (index) {
    // The cast to LONG keeps the sign on a 64-bit build: a style with WS_POPUP (0x80000000) reads
    // as a negative number.
    case GWL_STYLE:
        *value = static_cast<LONG>(record->style);
        return true;
    case GWL_EXSTYLE:
        *value = static_cast<LONG>(record->exStyle);
        return true;
    case GWLP_ID:
        *value = static_cast<LONG_PTR>(record->id);
        return true;
    case GWLP_USERDATA:
        *value = record->userData;
        return true;
    case GWLP_WNDPROC:
        *value = reinterpret_cast<LONG_PTR>(record->procedure);
        return true;
    case GWLP_HINSTANCE:
        *value = reinterpret_cast<LONG_PTR>(record->instance);
        return true;
    // GetParent answers with the parent of a child window and with the owner of a top-level one.
    case GWL_HWNDPARENT:
        *value = reinterpret_cast<LONG_PTR>(GetParent(record->handle));
        return true;
    default:
        return false;
    }
}

}  // namespace

// A result of 0 can be a stored value or a failure. Success leaves the last error untouched, so a
// caller that must tell them apart clears it first.
LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR value;
    if (ReadWindowLong(record, index, &value)) return value;
    Unsupported("GetWindowLongPtrA index", index);
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR previous;
    // The old value is fetched before anything is written. The result can be ignored because
    // ReadWindowLong sets the value to 0 before it looks at the index.
    ReadWindowLong(record, index, &previous);
    if (index >= 0) {
        // A value that would not fit whole is dropped, and the call returns 0 as the previous
        // value.
        if (static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= record->extraBytes.size())
            std::memcpy(record->extraBytes.data() + index, &value, sizeof value);
        return previous;
    }
    switch (index) {
    case GWL_STYLE:
        record->style = static_cast<DWORD>(value);
        // Only the record changes here: setting or clearing WS_VISIBLE sends no message and leaves
        // the surface alone, unlike ShowWindow.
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
    // Replaces the procedure of this window alone. The class keeps its own, and the returned
    // previous one lets a subclassing caller pass messages on.
    case GWLP_WNDPROC:
        record->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    default:
        // The instance and the owner stay as the window was made; other indices are not kept at all.
        Unsupported("SetWindowLongPtrA index", index);
        return 0;
    }
    return previous;
}

LONG GetWindowLongA(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrA(window, index)); }
LONG SetWindowLongA(HWND window, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrA(window, index, value));
}

// Answers from the class record, so GCLP_WNDPROC gives the class's procedure even after the
// window's own was replaced. An unknown window gives 0 without setting the last error.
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
        Unsupported("GetClassLongPtrA index", index);
        return 0;
    }
}
