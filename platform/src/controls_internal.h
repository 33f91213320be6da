// The standard controls a dialog template names: push buttons, static texts and icons, single-line edit boxes.
#pragma once

#include <windows.h>

// Registers the window classes "Button", "Static" and "Edit"; registering again does nothing. The dialog
// manager calls it before it creates a template's controls; everything else it does with them goes
// through their Win32 messages.
void RegisterControlClasses();

// The controls' window procedures, one file each.
LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

// What the controls share.
// What a kind of control does when one of its windows is made and when it goes, and how it paints: all of its
// client area at once.
struct ControlKind {
    void (*created)(HWND control, const CREATESTRUCTA* create);  // makes the control's state
    void (*destroyed)(HWND control);                             // forgets it
    void (*paint)(HWND control, HDC dc);                         // within BeginPaint and EndPaint
};
// The skeleton of the three procedures: answers WM_CREATE, WM_NCDESTROY, WM_PAINT and WM_ERASEBKGND for a control
// of a kind; false for every other message, which the control's own procedure answers.
bool AnswerControlBasics(const ControlKind& kind, HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT* answer);
// Asks the parent for a control's colours with a WM_CTLCOLOR* message (its text and background colours land
// in dc); a parent that answers with no brush gets the default colours, as the platform gives them.
HBRUSH ControlColours(HWND control, HDC dc, UINT message);
// Tells the parent with WM_COMMAND(MAKEWPARAM(id, code), control).
void NotifyParent(HWND control, WORD code);
// Selects the control's font, or the system font when it was given none; returns what was selected before.
HGDIOBJ SelectControlFont(HDC dc, HFONT font);
// Inverts the pixels of a rectangle in the context's logical coordinates, inside its clip (carets, focus dots).
void InvertLogicalRect(HDC dc, const RECT& rect);
