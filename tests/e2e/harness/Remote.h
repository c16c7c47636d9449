#pragma once
// Reading and working the windows of another process, as a person (or an accessibility tool) would:
// every read is a message or a query of the window manager, never a look at the program's memory,
// except for the tooltip control's tool list, which is read through a buffer placed in the target.

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace e2e {

// Calls condition every stepMs until it holds or timeoutMs have passed; returns whether it held.
template <class Condition>
bool WaitFor(DWORD timeoutMs, Condition condition, DWORD stepMs = 20) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(stepMs);
  }
}

// The visible top-level windows of a process, in Z order.
std::vector<HWND> TopWindows(DWORD pid);
// The visible top-level windows of every process.
std::vector<HWND> EveryTopWindow();
// Waits for a visible top-level window of the process with that class; throws Fatal naming what.
HWND WaitForTopWindow(DWORD pid, const std::wstring& className, DWORD timeoutMs, const std::string& what);
// Every descendant of a window, in the order EnumChildWindows gives (creation order among siblings).
std::vector<HWND> Descendants(HWND parent);

std::wstring ClassOf(HWND window);
// The window's text by WM_GETTEXT, which unlike GetWindowText also reads another process's controls.
std::wstring TextOf(HWND window);
LONG_PTR Style(HWND window);
LONG_PTR ExStyle(HWND window);
// The window's rectangle relative to the client area of ancestor.
RECT RectIn(HWND window, HWND ancestor);
RECT OuterRect(HWND window);
RECT ClientRect(HWND window);
// Sends a message with a time-out, so a hung target cannot hang the driver; throws Fatal when the window
// does not answer. A window that has gone answers 0. Pointer arguments only for the messages the system
// marshals (text messages).
LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// An edit box's selection as "from START to END" (equal when only the caret shows).
std::string SelectionOf(HWND edit);
// The whole text of an edit box as a selection, as SelectionOf shows it.
std::string WholeTextOf(HWND edit);

// The keyboard focus of another thread's input state (GetFocus only sees the caller's own).
HWND FocusOf(DWORD threadId);
HWND ActiveOf(DWORD threadId);

// One tool of a tooltip control: the window it watches (uId when TTF_IDISHWND is set) and its text.
struct Tool {
  HWND owner = nullptr;
  UINT_PTR id = 0;
  UINT flags = 0;
  RECT rect{};
  std::wstring text;
  HWND Watched() const { return (flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(id) : owner; }
};
// Every tool of every tooltip control that the process owns.
std::vector<Tool> ToolsOf(DWORD pid);

// A message box or error box as the system builds it: a "#32770" dialog with static texts and buttons.
struct MessageBoxView {
  HWND window = nullptr;
  std::wstring caption;
  std::wstring text;
  bool hasIcon = false;
  std::vector<std::wstring> buttons;
};
MessageBoxView ReadMessageBox(HWND box);
// Presses OK by posting the click, so that the driver never waits on the target's modal loop, and waits
// (5 s at most) for the box to go.
void PressOk(HWND box);

// Real input through the system's input queue: the cursor moves, the window under it gets the clicks.
void ClickAt(POINT screen);
void MoveTo(POINT screen);
// Moves the cursor to the point and waits at most timeoutMs until `shown` holds, the cursor held there:
// should Wine move it away meanwhile (an X crossing event of an earlier move, handled late, does that),
// it is put back. Whether `shown` came to hold.
template <typename Condition>
bool HoldAt(POINT screen, DWORD timeoutMs, Condition shown) {
  MoveTo(screen);
  return WaitFor(timeoutMs, [&] {
    POINT at{};
    if (GetCursorPos(&at) && (at.x != screen.x || at.y != screen.y)) MoveTo(screen);
    return shown();
  });
}
// Where the cursor is, as "(x, y)" on the screen, for a check that failed with it somewhere.
std::string CursorText();
// Presses the left button (the right one when asked; with Shift held when asked) at `from`, moves to `to`
// in a few steps and lets go there.
void DragFrom(POINT from, POINT to, bool rightButton = false, bool shift = false);
// Turns the wheel by that many notches (away from the user when positive) with the cursor at the point.
void TurnWheel(POINT screen, int notches);
void ClickCentre(HWND window);
void PressKey(WORD virtualKey, bool shift = false);
// Types the text into whatever has the keyboard focus, one character at a time.
void TypeText(const std::wstring& text);
// Makes the window the foreground window and waits until its thread reports it active.
void BringToFront(HWND window, DWORD threadId);

}  // namespace e2e
