#pragma once
// The tool's window worked as a person works it: started against a running editor, set up by clicks and
// typing, and CREATE pressed until the run ends.

#include "Check.h"
#include "Form.h"
#include "Process.h"

#include <optional>
#include <string>

namespace e2e {

// What one press of CREATE led to: a box (left open for the caller), or a run that showed WAIT on the
// button and then CREATE again.
struct Press {
  HWND box = nullptr;
  bool sawWait = false;
  bool finished = false;
  ULONGLONG ms = 0;
};

// Presses CREATE and waits for the run to end. The wait gives up after two minutes without progress:
// from the press, or, when `progress` is given (edsim's status line, which counts what the tool has built
// so far), from the last time its text changed, so that a large level may take as long as it needs.
Press PressCreate(const Form& form, DWORD pid, HWND progress = nullptr);

// Starts the tool against the running editor; returns once its window is up with the focus on CREATE.
Form StartTool(Process& vorlane);

// The text in quotes, for the lines of checks.
std::string Quoted(const std::wstring& text);

// Types over the edit box's text, which must have the focus with its whole text selected; an empty text
// deletes it.
void TypeLength(Checks& checks, const Form& form, const std::wstring& text);

// Sets the tool's window by real clicks and typing: the axis button (0, 1, 2 for X, Y, Z) and the length
// when given, and the adjoin box.
void SetUpWindow(Checks& checks, const Form& form, std::optional<size_t> axis,
                 const std::optional<std::wstring>& length, bool adjoin);

}  // namespace e2e
