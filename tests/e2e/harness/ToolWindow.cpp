/*
 * Works the tool from outside through window messages, keys and clicks, polling its windows until
 * each step shows its effect. StartTool yields the Form that SetUpWindow and then PressCreate work
 * on. A setting that does not take is recorded as a failed check, while focus that never arrives
 * throws Fatal, since later keys would go to the wrong control.
 */
#include "ToolWindow.h"

#include "Remote.h"

#include <array>

namespace e2e {

namespace {

// How long a press may go without a sign of progress before the run counts as hung.
constexpr ULONGLONG kRunTimeoutMs = 120000;

}  // namespace

Press PressCreate(const Form& form, DWORD pid, HWND progress) {
  const HWND create = form["CreateButton"];
  Press press;
  const ULONGLONG start = GetTickCount64();
  ULONGLONG lastProgress = start;
  std::wstring progressText = progress ? TextOf(progress) : L"";
  // Posted: the run keeps the tool busy, and a box would block a sent click.
  PostMessageW(create, BM_CLICK, 0, 0);
  // The limit runs from the last progress, so ms may exceed it. Giving up leaves box null and
  // finished false.
  while (!press.box && !press.finished && GetTickCount64() - lastProgress < kRunTimeoutMs) {
    if (progress) {
      std::wstring text = TextOf(progress);
      if (text != progressText) {
        progressText = std::move(text);
        lastProgress = GetTickCount64();
      }
    }
    const std::wstring caption = TextOf(create);
    press.sawWait = press.sawWait || caption == L"WAIT";
    // The button reads CREATE before the run starts too, so that caption ends the wait only once
    // WAIT has been seen.
    press.finished = press.sawWait && caption == L"CREATE";
    for (HWND window : TopWindows(pid)) {
      // A dialog whose text still reads empty is passed over and looked at again in the next
      // round.
      if (ClassOf(window) == L"#32770" && !ReadMessageBox(window).text.empty()) press.box = window;
    }
    Sleep(10);
  }
  press.ms = GetTickCount64() - start;
  return press;
}

Form StartTool(Process& vorlane) {
  Form form = WaitForForm(vorlane);
  BringToFront(form.window, form.threadId);
  if (!WaitFor(5000, [&] { return FocusOf(form.threadId) == form["CreateButton"]; }))
    throw Fatal("CREATE never got the focus");
  return form;
}

std::string Quoted(const std::wstring& text) {
  std::string quoted(1, '"');
  quoted += Narrow(text);
  quoted += '"';
  return quoted;
}

void TypeLength(Checks& checks, const Form& form, const std::wstring& text) {
  const HWND edit = form["OffsetBox"];
  if (text.empty()) {
    // Typing nothing would leave the selected text in place, so it is deleted by key.
    PressKey(VK_DELETE);
  } else {
    TypeText(text);
  }
  checks.That(WaitFor(5000, [&] { return TextOf(edit) == text; }),
              "the edit box reads " + Quoted(text) + " after typing (it reads " + Quoted(TextOf(edit)) + ")");
}

void SetUpWindow(Checks& checks, const Form& form, std::optional<size_t> axis,
                 const std::optional<std::wstring>& length, bool adjoin) {
  if (axis) {
    // The axis must be 0, 1 or 2, as the index is not checked: 2 gives ZButton.
    const HWND button = form[std::array{"XButton", "YButton", "ZButton"}[*axis]];
    if (!IsDown(button)) {
      ClickCentre(button);
      checks.That(WaitFor(2000, [&] { return IsDown(button); }), "the axis button goes down when clicked");
    }
  }
  const HWND box = form["AdjoinCheckBox"];
  if ((Ask(box, BM_GETCHECK) == BST_CHECKED) != adjoin) {
    ClickCentre(box);
    checks.That(WaitFor(2000, [&] { return (Ask(box, BM_GETCHECK) == BST_CHECKED) == adjoin; }),
                "the check box changes when clicked");
  }
  if (!length) return;
  // Tab to the edit box, which selects its text, and type the length over it.
  const HWND edit = form["OffsetBox"];
  for (int presses = 0; presses < 3 && FocusOf(form.threadId) != edit; ++presses) {
    const HWND before = FocusOf(form.threadId);
    PressKey(VK_TAB);
    // Waiting for the focus to move keeps the next Tab from being sent too early. A timeout just
    // uses up one of the three presses.
    WaitFor(2000, [&] { return FocusOf(form.threadId) != before; });
  }
  if (FocusOf(form.threadId) != edit) throw Fatal("Tab did not reach the edit box");
  TypeLength(checks, form, *length);
}

}  // namespace e2e
