// Window classes and windows: creation and destruction, showing and enabling, relations, text and surfaces.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <map>

#include "backend.h"
#include "focus_internal.h"
#include "messages_internal.h"
#include "paint_internal.h"
#include "resources_internal.h"
#include "unsupported_internal.h"
#include "window_internal.h"

namespace {

// Creates, shows, enables and destroys windows and answers questions about how they relate. A
// handle is the key of its record in windows; a top-level window is also listed in topLevelOrder
// and has a desktop surface, while a child is listed in its parent's children. Records point to
// their class record by address, so class records are never removed. SendMessageA runs window
// procedures that may destroy windows, which is why ShowWindow and DestroyWindow look a record up
// again after sending.
std::deque<WindowClassRecord> classes;  // a deque, so that records keep their addresses
std::map<std::uintptr_t, WindowRecord> windows;
std::vector<HWND> topLevelOrder;
// Handles count up in steps of 0x10 (0x10010, 0x10020 and so on) and are not given out again, so
// the handle of a destroyed window finds no record instead of a newer window.
std::uintptr_t nextWindowHandle = 0x10010;

bool SameName(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    // The lengths are equal by now, so one index serves both strings. The casts matter because
    // tolower is undefined for negative char values.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

const WindowClassRecord* FindClass(const char* name) {
    // A number in place of a name is not a readable string and must not reach strlen. It also
    // means that the atom RegisterClassA returns does not find the class here.
    if (!name || IS_INTRESOURCE(name)) return nullptr;
    for (const WindowClassRecord& record : classes)
        if (SameName(record.name, name)) return &record;
    return nullptr;
}

// Returns a copy, so that DestroyWindow can walk it while each destruction shortens topLevelOrder.
std::vector<HWND> OwnedWindows(HWND owner) {
    std::vector<HWND> owned;
    for (HWND window : topLevelOrder)
        if (WindowFromHandle(window)->owner == owner) owned.push_back(window);
    return owned;
}

// The desktop gets the icon at the small size Windows shows in captions, its own size and whole-number
// enlargements, so that a high-density desktop need not blow up the 32-pixel picture itself.
void ShowDesktopIcon(WindowRecord* window) {
    if (!BackendShowsSurfaceIcons()) return;
    const IconImage* icon = window->windowClass->icon ? IconImageOfHandle(window->windowClass->icon) : nullptr;
    if (!icon) return;
    constexpr int kSizes[] = {16, 32, 64, 128, 256};
    std::vector<IconImage> images;
    for (int size : kSizes) images.push_back(ScaledIconImage(*icon, size));
    // The pictures point into the pixels held by images, so images is filled completely first and
    // has to live until the backend call.
    std::vector<SurfaceIcon> pictures;
    for (const IconImage& image : images) pictures.push_back({image.pixels.data(), image.width, image.height});
    BackendSetSurfaceIcon(window->surface, pictures.data(), static_cast<int>(pictures.size()));
}

// A window with an owner, or with a dialog's modal frame, is a dialog to the desktop. The boxes follow the
// caption's rules: without a system menu there is neither a close box nor a minimise or maximise box.
SurfaceFrame DesktopFrameOf(const WindowRecord* window) {
    // A null owner handle has no record, which gives the surface -1 below.
    const WindowRecord* owner = WindowFromHandle(window->owner);
    const bool systemMenu = (window->style & WS_SYSMENU) != 0;
    return {owner ? owner->surface : -1, owner != nullptr || (window->exStyle & WS_EX_DLGMODALFRAME) != 0, systemMenu,
            systemMenu && (window->style & WS_MINIMIZEBOX) != 0, systemMenu && (window->style & WS_MAXIMIZEBOX) != 0};
}

// The desktop's surface for a top-level window, or -1 when the desktop makes none, a call the layer cannot do.
int CreateSurfaceFor(WindowRecord* window, const char* call) {
    // Size and origin come from the record, so CreateWindowExA calls PlaceWindow before it comes
    // here.
    const POINT origin = FramebufferOriginOnScreen(window);
    const int surface = BackendCreateSurface(window->pixels.width, window->pixels.height, origin.x, origin.y,
                                             window->text.c_str(), DesktopFrameOf(window));
    if (surface < 0) Unsupported(call);
    return surface;
}

void EraseNow(WindowRecord* window) {
    if (!window->eraseOnPaint) return;
    // Cleared before the message goes out, so that a new request for an erase, made while the
    // message is handled, is not wiped out afterwards.
    window->eraseOnPaint = false;
    HDC dc = GetDC(window->handle);
    SendMessageA(window->handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(window->handle, dc);
}

// The tree below a window, the window itself last, so that children go first.
void CollectSubtree(HWND window, std::vector<HWND>* out) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) return;
    // With children B and C under A, and D under B, the list becomes D, B, C, A. Read backwards it
    // is A, C, B, D, where each parent precedes its children; DestroyWindow uses both directions.
    for (HWND child : record->children) CollectSubtree(child, out);
    out->push_back(window);
}

}  // namespace

// The pointer stays good while other windows come and go, because map nodes do not move; it dies
// when this window's own record is erased.
WindowRecord* WindowFromHandle(HWND window) {
    auto found = windows.find(reinterpret_cast<std::uintptr_t>(window));
    return found == windows.end() ? nullptr : &found->second;
}

bool IsTopLevel(const WindowRecord* window) { return (window->style & WS_CHILD) == 0; }

WindowRecord* TopLevelOf(WindowRecord* window) {
    while (window && !IsTopLevel(window)) window = WindowFromHandle(window->parent);
    return window;
}

std::vector<HWND> TopLevelWindows() { return topLevelOrder; }

// The window and its ancestors up to the top-level one must all have WS_VISIBLE. The walk ends
// there, so a hidden owner does not count.
bool IsShownOnScreen(const WindowRecord* window) {
    for (; window; window = IsTopLevel(window) ? nullptr : WindowFromHandle(window->parent))
        if (!(window->style & WS_VISIBLE)) return false;
    return true;
}

// Takes the same walk as IsShownOnScreen: a disabled parent blocks its children too, whereas
// IsWindowEnabled looks only at the window's own bit.
bool AcceptsInput(const WindowRecord* window) {
    for (; window; window = IsTopLevel(window) ? nullptr : WindowFromHandle(window->parent))
        if (window->style & WS_DISABLED) return false;
    return true;
}

// Registering a name again does nothing. The final true marks the record as a system class, which
// UnregisterClassA passes over.
void RegisterSystemClass(const char* name, WNDPROC procedure, int windowExtra, HBRUSH background) {
    if (FindClass(name)) return;
    classes.push_back({name, CS_DBLCLKS, procedure, 0, windowExtra, nullptr, nullptr, nullptr, background, true});
}

bool RemakeSurface(WindowRecord* window) {
    BackendDestroySurface(window->surface);
    window->surface = CreateSurfaceFor(window, "MoveWindow without a surface from the desktop");
    if (window->surface < 0) return false;
    // The new surface knows nothing of the old one's state, so icon, disabled state and visibility
    // are applied again from the record, with showing last.
    ShowDesktopIcon(window);
    if (window->style & WS_DISABLED) BackendEnableSurface(window->surface, false);
    if (window->style & WS_VISIBLE) BackendShowSurface(window->surface, true);
    return true;
}

HWND WindowOfSurface(int surface) {
    for (HWND window : topLevelOrder)
        if (WindowFromHandle(window)->surface == surface) return window;
    return nullptr;
}

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    EnsurePlatformStarted();
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The comparison ignores case and includes system classes, so "Edit" is refused when "EDIT"
    // exists.
    if (FindClass(windowClass->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    classes.push_back({windowClass->lpszClassName, windowClass->style, windowClass->lpfnWndProc,
                       windowClass->cbClsExtra, windowClass->cbWndExtra, windowClass->hInstance, windowClass->hIcon,
                       windowClass->hCursor, windowClass->hbrBackground, false});
    // The count already includes the new record, so the first class gets 0xC001, never the 0 that
    // means failure.
    return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    for (auto record = classes.begin(); record != classes.end(); ++record) {
        if (record->system || !SameName(record->name, className)) continue;
        // One live window of the class is enough to refuse, since it would go on using the record.
        for (const auto& [handle, window] : windows)
            if (window.windowClass == &*record) return FALSE;  // still in use
        // Without its name the record no longer matches, and RegisterClassA can take the same name
        // again in a new record.
        record->name.clear();  // the record stays, so other records keep their addresses
        return TRUE;
    }
    return FALSE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
    EnsurePlatformStarted();
    const WindowClassRecord* windowClass = FindClass(className);
    if (!windowClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    // A child cannot exist without a live parent. For other windows the same argument is the owner
    // and may be null.
    if (child && !WindowFromHandle(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Only x and width are tested: a default x also sets y to 0, and a default width replaces
    // whatever height was passed with 240.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = 320;
        height = 240;
    }
    HWND handle = reinterpret_cast<HWND>(nextWindowHandle);
    nextWindowHandle += 0x10;
    WindowRecord& record = windows[reinterpret_cast<std::uintptr_t>(handle)];
    record.handle = handle;
    record.windowClass = windowClass;
    record.procedure = windowClass->procedure;
    // [departure icon-static-text] An icon static names a resource and keeps no text; Wine keeps the number's bytes.
    record.text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
    // WS_VISIBLE is held back until the end; with the bit already set, ShowWindow would see no
    // change and return without sending or showing anything.
    record.style = (style & ~WS_VISIBLE) | (child ? 0 : WS_CLIPSIBLINGS);
    // WS_CAPTION consists of two bits, so the whole mask is compared; WS_BORDER alone is no
    // caption.
    if (!child && (style & WS_CAPTION) == WS_CAPTION) exStyle |= WS_EX_WINDOWEDGE;
    record.exStyle = exStyle;
    // Two arguments change their meaning with WS_CHILD: parent is the parent or the owner, and
    // menu is the control's id or a menu handle. At most one of the parent and owner fields is
    // therefore set.
    record.parent = child ? parent : nullptr;
    record.owner = child ? nullptr : parent;
    record.menu = child ? nullptr : menu;
    record.id = child ? reinterpret_cast<UINT_PTR>(menu) : 0;
    record.instance = instance;
    record.update = {0, 0, 0, 0};
    record.eraseOnPaint = false;
    record.userData = 0;
    record.extraBytes.assign(static_cast<std::size_t>(windowClass->windowExtra), 0);
    record.destroying = false;
    record.shownBefore = false;
    record.surface = -1;
    record.menuBarHeight = 0;
    PlaceWindow(&record, x, y, width, height);
    if (child) {
        // Linked before the creation messages, so that a handler already finds the window among
        // its siblings and DestroyWindow can unlink it.
        WindowFromHandle(parent)->children.push_back(handle);
    } else {
        record.surface = CreateSurfaceFor(&record, "CreateWindowExA without a surface from the desktop");
        if (record.surface < 0) {
            // No message has been sent and the window is in no list yet, so erasing the record
            // undoes everything.
            windows.erase(reinterpret_cast<std::uintptr_t>(handle));
            return nullptr;
        }
        topLevelOrder.push_back(handle);
        ShowDesktopIcon(&record);
    }

    // Handlers see the style as passed, WS_VISIBLE included, but the position and size with
    // defaults resolved. The structure lives on this stack frame, so its address is good only
    // during the two messages.
    CREATESTRUCTA create = {parameter,  instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                            windowName, className, exStyle};
    const LPARAM createParameter = reinterpret_cast<LPARAM>(&create);
    // [departure window-messages] A window is sent what a program of this kind handles: no non-client, icon,
    // palette, application-activation or input-method messages.
    if (!SendMessageA(handle, WM_NCCREATE, 0, createParameter) ||
        SendMessageA(handle, WM_CREATE, 0, createParameter) == -1) {
        // A 0 from WM_NCCREATE or a -1 from WM_CREATE ends in the normal destruction, with its
        // messages. WM_CREATE is not sent after a refused WM_NCCREATE.
        DestroyWindow(handle);
        return nullptr;
    }
    // A handler may have destroyed the window and still reported success.
    if (!IsWindow(handle)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return handle;
}

BOOL DestroyWindow(HWND window) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A handler that destroys the window again during its destruction gets TRUE at once, and the
    // outer call finishes the work.
    if (record->destroying) return TRUE;
    record->destroying = true;
    for (HWND owned : OwnedWindows(window)) DestroyWindow(owned);
    // Hidden while its record and links are still whole, because hiding sends a message and makes
    // a parent repaint the uncovered area.
    if (record->style & WS_VISIBLE) ShowWindow(window, SW_HIDE);

    // Collected only after hiding, since the handlers run until then may have added or removed
    // children.
    std::vector<HWND> subtree;
    CollectSubtree(window, &subtree);
    TakeFocusFrom(window);
    if (GetCapture() && std::find(subtree.begin(), subtree.end(), GetCapture()) != subtree.end()) ReleaseCapture();
    // WM_DESTROY goes to the parent before its children, WM_NCDESTROY to the children first.
    for (auto each = subtree.rbegin(); each != subtree.rend(); ++each) SendMessageA(*each, WM_DESTROY, 0, 0);
    for (HWND each : subtree) {
        SendMessageA(each, WM_NCDESTROY, 0, 0);
        KillTimersOfWindow(each);
    }
    ForgetActiveWindow(window);

    record = WindowFromHandle(window);
    if (record->parent) {
        std::vector<HWND>& siblings = WindowFromHandle(record->parent)->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    } else {
        topLevelOrder.erase(std::remove(topLevelOrder.begin(), topLevelOrder.end(), window), topLevelOrder.end());
        BackendDestroySurface(record->surface);
        // A top-level window's menu is destroyed with it; a child's menu field is null, its
        // argument having been an id.
        if (record->menu) DestroyMenu(record->menu);
    }
    // Records go last, so that the handles still work during WM_NCDESTROY and the clean-up after
    // it.
    for (HWND each : subtree) windows.erase(reinterpret_cast<std::uintptr_t>(each));
    return TRUE;
}

BOOL ShowWindow(HWND window, int showCommand) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) return FALSE;
    const bool wasShown = (record->style & WS_VISIBLE) != 0;
    const bool show = showCommand != SW_HIDE;
    // The return value is the earlier visibility, not success. Without a change nothing is sent,
    // so SW_SHOW on a visible window does not activate it either.
    if (show == wasShown) return wasShown;
    SendMessageA(window, WM_SHOWWINDOW, show, 0);
    // The WM_SHOWWINDOW handler may have destroyed the window.
    if (!(record = WindowFromHandle(window))) return wasShown;
    if (show) {
        record->style |= WS_VISIBLE;
        record->nonClientChanged = true;
        InvalidateClient(record, nullptr, true);
    } else {
        record->style &= ~WS_VISIBLE;
        TakeFocusFrom(window);
        // The parent has to repaint the area the hidden child covered.
        if (record->parent) InvalidateClient(WindowFromHandle(record->parent), &record->frame, true);
    }
    if (IsTopLevel(record)) {
        BackendShowSurface(record->surface, show);
        const bool activates = showCommand != SW_SHOWNA && showCommand != SW_SHOWNOACTIVATE &&
                               showCommand != SW_SHOWMINNOACTIVE && showCommand != SW_HIDE;
        if (show && activates && GetActiveWindow() == window) BackendActivateSurface(record->surface);
        if (show && activates) SetActiveWindow(window);
        if (!show) DeactivateHiddenWindow(record);
    }
    // Activation can run handlers as well, so the record is looked up once more.
    if (show && (record = WindowFromHandle(window))) {
        // The background is erased while the window is shown, so its first WM_PAINT comes without an erase.
        EraseNow(record);
        if (!record->shownBefore) {
            // Set before sending, so that a nested ShowWindow does not report size and place a
            // second time; later shows skip this.
            record->shownBefore = true;
            SendSizeAndPlace(record);
        }
    }
    return wasShown;
}

BOOL IsWindow(HWND window) { return WindowFromHandle(window) != nullptr; }

BOOL IsWindowVisible(HWND window) {
    WindowRecord* record = WindowFromHandle(window);
    return record && IsShownOnScreen(record);
}

BOOL IsWindowEnabled(HWND window) {
    WindowRecord* record = WindowFromHandle(window);
    return record && !(record->style & WS_DISABLED);
}

BOOL EnableWindow(HWND window, BOOL enable) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) return FALSE;
    // This earlier state is the return value, so FALSE also means that the window was enabled
    // before.
    const BOOL wasDisabled = (record->style & WS_DISABLED) != 0;
    if (enable) {
        record->style &= ~WS_DISABLED;
    } else {
        record->style |= WS_DISABLED;
        if (GetCapture() == window) ReleaseCapture();
        TakeFocusFrom(window);
    }
    // Both sides are 0 or 1, so this is true only for a real change. Enabling an enabled window
    // with 5 compares 0 with 0 and sends nothing; disabling it compares 0 with 1.
    if (wasDisabled != !enable) {
        if (IsTopLevel(record)) BackendEnableSurface(record->surface, enable != FALSE);
        SendMessageA(window, WM_ENABLE, enable, 0);
    }
    return wasDisabled;
}

HWND GetParent(HWND window) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) return nullptr;
    // A top-level window has no parent and answers with its owner, which may be null.
    return record->parent ? record->parent : record->owner;
}

HWND GetWindow(HWND window, UINT relation) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record) return nullptr;
    if (relation == GW_CHILD) return record->children.empty() ? nullptr : record->children.front();
    if (relation == GW_OWNER) return record->owner;
    // Top-level windows stand in order of creation, so for them GW_HWNDNEXT gives the one made
    // next, not the one below on the screen.
    const std::vector<HWND>& siblings = record->parent ? WindowFromHandle(record->parent)->children : topLevelOrder;
    auto at = std::find(siblings.begin(), siblings.end(), window);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return at + 1 == siblings.end() ? nullptr : *(at + 1);
    case GW_HWNDPREV:
        return at == siblings.begin() ? nullptr : *(at - 1);
    default:
        Unsupported("GetWindow relation", relation);
        return nullptr;
    }
}

BOOL IsChild(HWND parent, HWND window) {
    WindowRecord* record = WindowFromHandle(window);
    // Only parent links are followed: a window is not its own child, and an owned window is no
    // child of its owner.
    while (record && record->parent) {
        if (record->parent == parent) return TRUE;
        record = WindowFromHandle(record->parent);
    }
    return FALSE;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    for (HWND window : topLevelOrder) {
        WindowRecord* record = WindowFromHandle(window);
        // A null class name or title matches anything. Class names ignore case, titles must match
        // exactly, and the window created first wins.
        if (className && !SameName(record->windowClass->name, className)) continue;
        if (windowName && record->text != windowName) continue;
        return window;
    }
    return nullptr;
}

int GetClassNameA(HWND window, LPSTR name, int size) {
    WindowRecord* record = WindowFromHandle(window);
    if (!record || size <= 0) return 0;
    // The size includes the terminator: "Button" into 4 bytes gives "But" and returns 3.
    const int length = std::min(static_cast<int>(record->windowClass->name.size()), size - 1);
    std::memcpy(name, record->windowClass->name.data(), static_cast<std::size_t>(length));
    name[length] = '\0';
    return length;
}

int GetWindowTextA(HWND window, LPSTR text, int size) {
    if (!text || size <= 0) return 0;
    // Emptied first, so that an invalid handle leaves an empty string. The text itself comes
    // through WM_GETTEXT, which lets a window procedure supply its own.
    text[0] = '\0';
    if (!IsWindow(window)) return 0;
    return static_cast<int>(
        SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND window) {
    return IsWindow(window) ? static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
    if (!IsWindow(window)) return FALSE;
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

// [departure message-beep] The classic beep is not played; the layer has no system sounds
BOOL MessageBeep(UINT) { return TRUE; }
