// What a person sees of Vorlane.exe: the boxes that end it at start, and the main window.

#include "tests/e2e/harness/Capture.h"
#include "tests/e2e/harness/Editor.h"
#include "tests/e2e/harness/Form.h"
#include "tests/e2e/harness/Remote.h"
#include "tests/e2e/harness/Resources.h"
#include "tests/e2e/harness/Scenario.h"

#include <algorithm>
#include <cstdlib>

#include "win32/Handles.h"
#include "win32/Module.h"

namespace e2e {
namespace {

constexpr DWORD kExitTimeoutMs = 10000;
constexpr DWORD kReactionMs = 2000;  // how long a window may take to react to one input

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top);
}

std::string Hex(LONG_PTR value) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string Colour(COLORREF colour) {
  return "RGB(" + std::to_string(GetRValue(colour)) + ", " + std::to_string(GetGValue(colour)) + ", " +
         std::to_string(GetBValue(colour)) + ")";
}

bool HasMainWindow(DWORD pid) {
  for (HWND window : TopWindows(pid)) {
    if (TextOf(window) == kMainCaption) return true;
  }
  return false;
}

// Checks a box of the tool's as a person reads it: the caption, the text, an icon or none, and one button, OK.
// what names the box in the checks ("message box").
void CheckBox(Checks& checks, const MessageBoxView& view, const std::string& what, const std::wstring& text,
              bool icon) {
  checks.Equal(what + " caption", Narrow(view.caption), "Vorlane");
  checks.Equal(what + " text", Narrow(view.text), Narrow(text));
  checks.That(view.hasIcon == icon, "the " + what + (icon ? " shows an icon" : " shows no icon"));
  checks.That(view.buttons == std::vector<std::wstring>{L"OK"}, "the " + what + " has one button, OK");
}

// Checks the one box a start-up ends with, dismisses it, and checks that the program then ends with 0
// without showing anything else.
void ExpectOnlyBox(Context& context, Process& vorlane, const std::wstring& expectedText) {
  Checks& checks = context.checks;
  const HWND box = WaitForTopWindow(vorlane.Id(), L"#32770", 15000, "the message box");
  CheckBox(checks, ReadMessageBox(box), "message box", expectedText, false);
  checks.That(!HasMainWindow(vorlane.Id()), "the main window is not shown while the box is up");

  const RECT rect = OuterRect(box);
  const int dx = (rect.left + rect.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2;
  const int dy = (rect.top + rect.bottom) / 2 - GetSystemMetrics(SM_CYSCREEN) / 2;
  checks.That(std::abs(dx) <= 1 && std::abs(dy) <= 1,
              "the message box is centred on the screen (it is at " + Describe(rect) + ")");
  Capture::Of(rect).SavePng(context.OutFile(context.name + L".png"));

  PressOk(box);
  const ULONGLONG end = GetTickCount64() + kExitTimeoutMs;
  while (vorlane.Running() && GetTickCount64() < end) {
    for (HWND window : TopWindows(vorlane.Id())) {
      if (window != box && ClassOf(window) == L"#32770") {
        checks.That(false, "a second box appeared: " + Narrow(ReadMessageBox(window).text));
        PressOk(window);
      }
    }
    Sleep(20);
  }
  checks.Equal("exit code after the box", vorlane.WaitExit(0, "Vorlane.exe after its box"), DWORD{0});
}

void CheckFrame(Checks& checks, const Form& form) {
  checks.Equal("main window caption", Narrow(TextOf(form.window)), Narrow(kMainCaption));
  checks.Equal("main window outer rectangle", Describe(OuterRect(form.window)), Describe(kMainOuter));
  const LONG_PTR style = Style(form.window);
  const LONG_PTR frame = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  checks.That((style & frame) == frame,
              "main window: sizeable frame, system menu, minimise and maximise (style " + Hex(style) + ")");
  checks.That(!(style & WS_CHILD) && !(ExStyle(form.window) & WS_EX_TOPMOST),
              "main window is an ordinary top-level window");
}

// Each control's class, place, text and style against the form description at the display's density.
void CheckControls(Checks& checks, const Form& form, const Density& density) {
  for (size_t i = 0; i < kControls.size(); ++i) {
    const ControlRow& row = kControls[i];
    const HWND control = form.controls[i];
    const std::string name = row.name;
    const std::wstring cls = ClassOf(control);
    const LONG_PTR style = Style(control);
    const LONG_PTR type = style & BS_TYPEMASK;

    checks.Equal(name + " rectangle", Describe(RectIn(control, form.window)), Describe(ExpectedRect(row, density)));
    checks.That(IsWindowVisible(control) && IsWindowEnabled(control), name + " is visible and enabled");
    if (row.kind != Kind::Picture) checks.Equal(name + " text", Narrow(TextOf(control)), Narrow(row.text));
    const bool tabStop = (style & WS_TABSTOP) != 0;

    switch (row.kind) {
      case Kind::Picture:
      case Kind::Label:
        checks.Equal(name + " class", Narrow(cls), "Static");
        checks.That(!tabStop, name + " is not a tab stop");
        break;
      case Kind::Toggle:
        checks.Equal(name + " class", Narrow(cls), "Button");
        checks.That((style & BS_PUSHLIKE) != 0, name + " looks like a push button (style " + Hex(style) + ")");
        checks.That(!tabStop, name + " is not a tab stop");
        break;
      case Kind::PushButton:
        checks.Equal(name + " class", Narrow(cls), "Button");
        checks.That(type == BS_PUSHBUTTON, name + " is a push button, not the default one (style " + Hex(style) + ")");
        checks.That(tabStop, name + " is a tab stop");
        break;
      case Kind::EditBox:
        checks.Equal(name + " class", Narrow(cls), "Edit");
        checks.That(!(style & (ES_MULTILINE | ES_READONLY | ES_PASSWORD)) && (style & ES_AUTOHSCROLL),
                    name + " is a plain single-line edit box that scrolls (style " + Hex(style) + ")");
        checks.That(Ask(control, EM_GETLIMITTEXT) >= 0x7FFFFFFE,
                    name + " has no length limit (it takes " + std::to_string(Ask(control, EM_GETLIMITTEXT)) + ")");
        checks.That(tabStop, name + " is a tab stop");
        break;
      case Kind::CheckBox:
        checks.Equal(name + " class", Narrow(cls), "Button");
        checks.That(type == BS_AUTOCHECKBOX || type == BS_CHECKBOX,
                    name + " is a two-state check box (style " + Hex(style) + ")");
        checks.That(tabStop, name + " is a tab stop");
        break;
    }
  }
}

// What shows on screen: the maroon background, yellow labels drawn transparently, the logo unscaled and
// the main icon in the caption. Saves the picture of the window.
void CheckLook(Context& context, const Form& form, const Density& density) {
  Checks& checks = context.checks;
  const Capture capture = Capture::Of(OuterRect(form.window));
  capture.SavePng(context.OutFile(context.name + L".png"));

  auto screen = [&](HWND relativeTo, int x, int y) {
    POINT p{x, y};
    ClientToScreen(relativeTo, &p);
    return p;
  };
  // At another density the window keeps its size, so part of the controls may lie under the scroll
  // bars or beyond them; only what shows is looked at.
  RECT visible = ClientRect(form.window);
  MapWindowPoints(form.window, HWND_DESKTOP, reinterpret_cast<POINT*>(&visible), 2);
  auto shows = [&](POINT p) { return PtInRect(&visible, p) != FALSE; };
  for (const POINT empty : {POINT{3, 3}, POINT{density.Scale(100), density.Scale(60)}}) {
    checks.Equal("background colour at (" + std::to_string(empty.x) + ", " + std::to_string(empty.y) + ")",
                 Colour(capture.At(screen(form.window, empty.x, empty.y))), Colour(kMaroon));
  }

  // Labels: their text in the bold face at their size, yellow, drawn transparently on the maroon.
  for (size_t i = 0; i < kControls.size(); ++i) {
    if (kControls[i].kind != Kind::Label) continue;
    const RECT rect = ClientRect(form.controls[i]);
    const std::vector<COLORREF> expected =
        RenderLabel(kControls[i].text, density.ControlFontHeight(), SIZE{rect.right, rect.bottom});
    int differing = 0;
    for (int y = 0; y < rect.bottom; ++y) {
      for (int x = 0; x < rect.right; ++x) {
        const POINT p = screen(form.controls[i], x, y);
        differing += shows(p) && capture.At(p) != expected[static_cast<size_t>(y * rect.right + x)];
      }
    }
    checks.That(differing == 0, std::string(kControls[i].name) + " shows its text in yellow on maroon (" +
                                    std::to_string(differing) + " pixels differ)");
  }

  const Dib logo = LoadBitmapResource(context.vorlane, L"LOGO");
  const HWND picture = form["UlmarLinkPic"];
  int differing = 0;
  for (int y = 0; y < logo.height; ++y) {
    for (int x = 0; x < logo.width; ++x) {
      const POINT p = screen(picture, x, y);
      differing += shows(p) && capture.At(p) != logo.At(x, y);
    }
  }
  checks.That(differing == 0, "the logo is drawn unscaled from the picture's top-left corner (" +
                                  std::to_string(differing) + " pixels differ)");

  // The window's icon is read off its caption (the system hands out no other process's icons): near the
  // top-left corner the main icon shows at the small icon size. The caption scales the 32-pixel image
  // its own way, so three in four of the icon's opaque pixels matching exactly count as the icon.
  const int size = GetSystemMetrics(SM_CXSMICON);
  const std::vector<COLORREF> icon = DrawIconResource(context.vorlane, L"MAINICON", size);
  const RECT outer = OuterRect(form.window);
  const int clientTop = screen(form.window, 0, 0).y;  // the icon lies wholly above the (maroon) client area
  const auto opaque = std::count_if(icon.begin(), icon.end(), [](COLORREF c) { return c != kTransparent; });
  long best = 0;
  for (int top = outer.top; top + size <= clientTop; ++top) {
    for (int left = outer.left; left < outer.left + 2 * size; ++left) {
      long matching = 0;
      for (int i = 0; i < size * size; ++i) {
        matching += icon[i] != kTransparent && capture.At(POINT{left + i % size, top + i / size}) == icon[i];
      }
      best = std::max(best, matching);
    }
  }
  checks.That(4 * best >= 3 * opaque, "the caption shows the main icon (" + std::to_string(best) + " of its " +
                                          std::to_string(opaque) + " opaque pixels match)");
}

void CheckStartState(Checks& checks, const Form& form) {
  checks.That(!IsDown(form["XButton"]) && !IsDown(form["YButton"]) && IsDown(form["ZButton"]),
              "at start Z is down, X and Y are up");
  checks.Equal("AdjoinCheckBox at start", Ask(form["AdjoinCheckBox"], BM_GETCHECK), LRESULT{BST_CHECKED});
  checks.That(FocusOf(form.threadId) == form["CreateButton"], "the first activation puts the focus on CREATE");
}

// The tooltip control's own tool list: one tool, with its text, for each control that has a tooltip.
void CheckTooltips(Checks& checks, const Form& form, DWORD pid) {
  const std::vector<Tool> tools = ToolsOf(pid);
  std::vector<bool> claimed(tools.size());
  for (size_t i = 0; i < kControls.size(); ++i) {
    const ControlRow& row = kControls[i];
    const RECT rect = RectIn(form.controls[i], form.window);
    std::vector<std::wstring> texts;
    for (size_t t = 0; t < tools.size(); ++t) {
      const Tool& tool = tools[t];
      const bool watches = tool.Watched() == form.controls[i] ||
                           (tool.owner == form.window && !(tool.flags & TTF_IDISHWND) && EqualRect(&tool.rect, &rect));
      if (watches) {
        texts.push_back(tool.text);
        claimed[t] = true;
      }
    }
    if (row.tooltip) {
      checks.That(texts == std::vector<std::wstring>{row.tooltip},
                  std::string(row.name) + " has the one tooltip \"" + Narrow(row.tooltip) + "\"" +
                      (texts.empty() ? " (it has none)" : " (first found: \"" + Narrow(texts[0]) + "\")"));
    } else {
      checks.That(texts.empty(), std::string(row.name) + " has no tooltip");
    }
  }
  for (size_t t = 0; t < tools.size(); ++t) {
    checks.That(claimed[t], "a tooltip over no control of the table: \"" + Narrow(tools[t].text) + "\"");
  }
}

// The axis buttons by real clicks: exactly one is down, pressing the down one leaves it down, and they
// never take the focus.
void CheckRadioGroup(Checks& checks, const Form& form) {
  const HWND buttons[] = {form["XButton"], form["YButton"], form["ZButton"]};
  const HWND focusBefore = FocusOf(form.threadId);
  const struct {
    int press;
    const char* label;
  } steps[] = {
      {0, "pressing X"}, {0, "pressing X again"}, {1, "pressing Y"}, {2, "pressing Z"}, {2, "pressing Z again"}};
  for (const auto& step : steps) {
    ClickCentre(buttons[step.press]);
    auto onlyPressedDown = [&] {
      for (int b = 0; b < 3; ++b) {
        if (IsDown(buttons[b]) != (b == step.press)) return false;
      }
      return true;
    };
    checks.That(WaitFor(kReactionMs, onlyPressedDown),
                std::string("after ") + step.label + " exactly that button is down (X " +
                    (IsDown(buttons[0]) ? "down" : "up") + ", Y " + (IsDown(buttons[1]) ? "down" : "up") + ", Z " +
                    (IsDown(buttons[2]) ? "down" : "up") + ")");
  }
  checks.That(FocusOf(form.threadId) == focusBefore, "clicking the axis buttons leaves the focus where it was");
}

// Tab order CREATE, edit box, check box; the edit box selects its whole text on tab-in but not on a click.
void CheckKeyboard(Checks& checks, const Form& form) {
  const HWND create = form["CreateButton"], edit = form["OffsetBox"], check = form["AdjoinCheckBox"];
  auto focusIs = [&](HWND expected) {
    return WaitFor(kReactionMs, [&] { return FocusOf(form.threadId) == expected; });
  };
  checks.That(focusIs(create), "the focus starts on CREATE");

  PressKey(VK_TAB);
  if (checks.That(focusIs(edit), "Tab from CREATE moves the focus to the edit box")) {
    checks.Equal("selection after tabbing into the edit box", SelectionOf(edit), WholeTextOf(edit));
    // CREATE is not the default button: Enter in the edit box starts nothing.
    PressKey(VK_RETURN);
    const bool started = WaitFor(700, [&] { return TextOf(create) != L"CREATE" || FocusOf(form.threadId) != edit; });
    checks.That(!started, "Enter in the edit box starts no run and leaves the focus there");
  }
  PressKey(VK_TAB);
  checks.That(focusIs(check), "Tab from the edit box moves the focus to the check box");
  PressKey(VK_TAB);
  checks.That(focusIs(create), "Tab from the check box moves the focus back to CREATE");
  PressKey(VK_TAB, true);
  checks.That(focusIs(check), "Shift+Tab from CREATE moves the focus back to the check box");

  // A click in the edit box places the caret and selects nothing.
  const RECT rect = OuterRect(edit);
  ClickAt(POINT{rect.left + (rect.right - rect.left) * 3 / 4, (rect.top + rect.bottom) / 2});
  if (checks.That(focusIs(edit), "a click in the edit box gives it the focus")) {
    const auto selection = static_cast<DWORD>(Ask(edit, EM_GETSEL));
    checks.That(LOWORD(selection) == HIWORD(selection),
                "a click in the edit box selects nothing (selected " + SelectionOf(edit) + ")");
  }
}

// Made smaller than its controls, the window shows scroll bars and the controls keep their places.
void CheckScrollBars(Checks& checks, const Form& form) {
  std::vector<RECT> before;
  for (HWND control : form.controls) before.push_back(RectIn(control, form.window));

  auto scrollBars = [&] { return Style(form.window) & (WS_HSCROLL | WS_VSCROLL); };
  checks.Equal("scroll bars at the start size", scrollBars(), LONG_PTR{0});
  SetWindowPos(form.window, nullptr, 0, 0, 150, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  checks.That(WaitFor(kReactionMs, [&] { return scrollBars() == (WS_HSCROLL | WS_VSCROLL); }),
              "both scroll bars appear when the window is made smaller than its controls");
  for (size_t i = 0; i < kControls.size(); ++i) {
    checks.Equal(std::string(kControls[i].name) + " after shrinking", Describe(RectIn(form.controls[i], form.window)),
                 Describe(before[i]));
  }

  // Scrolling moves the controls as a whole.
  PostMessageW(form.window, WM_VSCROLL, SB_LINEDOWN, 0);
  const HWND first = form.controls[0];
  int dy = 0;
  WaitFor(kReactionMs, [&] { return (dy = RectIn(first, form.window).top - before[0].top) != 0; });
  if (checks.That(dy < 0, "scrolling down moves the controls up")) {
    auto movedBy = [&](size_t i) {
      RECT moved = before[i];
      OffsetRect(&moved, 0, dy);
      return moved;
    };
    // The controls move one after another: wait until the last has had its turn.
    WaitFor(kReactionMs, [&] {
      for (size_t i = 0; i < kControls.size(); ++i) {
        if (Describe(RectIn(form.controls[i], form.window)) != Describe(movedBy(i))) return false;
      }
      return true;
    });
    for (size_t i = 0; i < kControls.size(); ++i) {
      checks.Equal(std::string(kControls[i].name) + " after scrolling", Describe(RectIn(form.controls[i], form.window)),
                   Describe(movedBy(i)));
    }
  }
  SetWindowPos(form.window, nullptr, 0, 0, 218, 138, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  checks.That(WaitFor(kReactionMs, [&] { return scrollBars() == 0; }), "the scroll bars go again at the original size");
}

// The main window's appearance at the prefix's density, shared by both densities' scenarios.
Form StartAndCheckLayout(Context& context, Process& vorlane) {
  Checks& checks = context.checks;
  const Density density = MeasureDensity();
  checks.Note("density: " + std::to_string(density.ppi) + " pixels per inch, text height " +
              std::to_string(density.textHeight));
  if (!checks.Equal("pixels per inch of the prefix", density.ppi, context.ppi)) throw Fatal("wrong density");

  Form form = WaitForForm(vorlane);
  vorlane.WaitIdle(5000);
  WaitFor(kReactionMs, [&] { return FocusOf(form.threadId) == form["CreateButton"]; });
  CheckFrame(checks, form);
  CheckControls(checks, form, density);
  CheckLook(context, form, density);
  return form;
}

// Without the editor: one box asking to start it, then the program ends with 0.
void NoEditor(Context& context) {
  Editor::Unregister(context);
  Process vorlane = StartTool(context);
  ExpectOnlyBox(context, vorlane, L"START JED (v8.5+) BEFORE USE");
}
const RegisterScenario kNoEditor(L"no-editor", {NoEditor});

// An editor below the required version: one box saying so, then the program ends with 0.
void OldEditor(Context& context) {
  // The double nearest to 0.85 lies below the exact 0.85 the tool requires.
  Editor editor(context, L"--version 0.85");
  Process vorlane = StartTool(context);
  ExpectOnlyBox(context, vorlane, L"REQUIRES JED VERSION 8.5 OR HIGHER");
  editor.Close(context.checks);
}
const RegisterScenario kOldEditor(L"old-editor", {OldEditor});

// Versions of every kind of value, passing and below, across the process boundary.
void VersionKinds(Context& context) {
  Checks& checks = context.checks;
  // Each kind of value crosses the process boundary in its own variant type; the exact 0.85 is the
  // threshold. Text converts in the user's locale (here "." is the separator).
  const struct {
    const wchar_t* version;
    bool passes;
  } rows[] = {
      {L"cy:0.85", true},   {L"cy:0.8499", false}, {L"r4:0.85", true}, {L"r8:0.86", true},
      {L"date:0.86", true}, {L"i2:1", true},       {L"ui1:0", false},  {L"i4:1", true},
      {L"str:0.85", true},  {L"bool:true", false}, {L"null", false},
  };
  for (const auto& row : rows) {
    const std::string what = "Version " + Narrow(row.version);
    Editor editor(context, L"--version " + std::wstring(row.version));
    Process vorlane = StartTool(context);
    const HWND first = WaitForBoxOrForm(vorlane);
    const bool box = ClassOf(first) == L"#32770";
    if (box) {
      checks.That(!row.passes, what + " passes, yet the tool says: " + Narrow(ReadMessageBox(first).text));
      checks.Equal(what + ": the box's text", Narrow(ReadMessageBox(first).text), "REQUIRES JED VERSION 8.5 OR HIGHER");
      PressOk(first);
    } else {
      checks.That(row.passes, what + " is below the threshold, yet the main window opened");
      PostMessageW(first, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    checks.Equal(what + ": exit code", vorlane.WaitExit(kExitTimeoutMs, "Vorlane.exe"), DWORD{0});
    editor.Close(checks);
  }
}
const RegisterScenario kVersionKinds(L"version-kinds", {VersionKinds});

// The tool attaches to a running editor and opens its window; closing it ends it with 0.
void Attach(Context& context) {
  Editor editor(context, L"");
  Process vorlane = StartTool(context);
  // A box instead (the editor not found, or its version refused) stops the scenario.
  const Form form = WaitForForm(vorlane);
  context.checks.Note("the tool attached to edsim and opened its window");
  CloseAndExpectExit(context.checks, form, vorlane);
  editor.Close(context.checks);
}
const RegisterScenario kAttach(L"attach", {Attach});

// An editor whose version cannot be compared: the error report, then the window runs.
void UncomparableVersion(Context& context) {
  Checks& checks = context.checks;
  Editor editor(context, L"--version empty");
  Process vorlane = StartTool(context);
  const HWND box = WaitForTopWindow(vorlane.Id(), L"#32770", 15000, "the error report");
  CheckBox(checks, ReadMessageBox(box), "error report", L"Invalid variant operation.", true);
  Capture::Of(OuterRect(box)).SavePng(context.OutFile(context.name + L".png"));
  PressOk(box);
  WaitFor(kReactionMs, [&] { return !IsWindow(box); });

  const Form form = WaitForForm(vorlane);
  checks.That(IsWindowVisible(form.window), "after the error report the main window runs");
  CloseAndExpectExit(checks, form, vorlane);
  editor.Close(checks);
}
const RegisterScenario kUncomparableVersion(L"uncomparable-version", {UncomparableVersion});

// The main window as a person sees and works it, at 96 pixels per inch.
void MainWindow(Context& context) {
  Editor editor(context, L"");
  Process vorlane = StartTool(context);
  const Form form = StartAndCheckLayout(context, vorlane);
  Checks& checks = context.checks;
  CheckStartState(checks, form);
  CheckTooltips(checks, form, vorlane.Id());
  CheckRadioGroup(checks, form);
  CheckKeyboard(checks, form);
  CheckScrollBars(checks, form);
  CloseAndExpectExit(checks, form, vorlane);
  editor.Close(checks);
}
const RegisterScenario kMainWindow(L"main-window", {MainWindow});

// The main window's layout at the prefix's other density.
void ScaledWindow(Context& context) {
  Editor editor(context, L"");
  Process vorlane = StartTool(context);
  if (!context.checks.That(MeasureDensity().textHeight != 13,
                           "the prefix's density changes the text height (else nothing is scaled)"))
    return;
  const Form form = StartAndCheckLayout(context, vorlane);
  CloseAndExpectExit(context.checks, form, vorlane);
  editor.Close(context.checks);
}
const RegisterScenario kScaledWindow(L"scaled-window", {ScaledWindow});

// The logo: a single click does nothing, a double click has the shell open the home page.
void HomePage(Context& context) {
  Checks& checks = context.checks;
  // The shell opens https addresses with the command registered for them: here the driver itself,
  // which writes down what it was given (its command kRecordAddress).
  const std::wstring record = context.OutFile(context.name + L".txt");
  DeleteFileW(record.c_str());
  const std::wstring command = Quote(win32::ModulePath()) + L" " + kRecordAddress + L" \"%1\" " + Quote(record);
  win32::UniqueKey key;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, L"https\\shell\\open\\command", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      key.Put(), nullptr) != ERROR_SUCCESS ||
      RegSetValueExW(key.Get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                     static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
    throw Fatal("cannot register the https handler");
  key.Reset();

  Editor editor(context, L"");
  Process vorlane = StartTool(context);
  const Form form = WaitForForm(vorlane);
  BringToFront(form.window, form.threadId);
  const HWND picture = form["UlmarLinkPic"];
  auto opened = [&] { return GetFileAttributesW(record.c_str()) != INVALID_FILE_ATTRIBUTES; };

  ClickCentre(picture);
  Sleep(GetDoubleClickTime() + 500);
  checks.That(!opened(), "a single click on the logo opens nothing");

  ClickCentre(picture);
  ClickCentre(picture);
  if (checks.That(WaitFor(10000, opened), "a double click on the logo opens the home page")) {
    Sleep(200);  // the recorder may still be writing
    std::wstring text(256, L'\0');
    DWORD read = 0;
    {
      const win32::UniqueFileHandle file(
          CreateFileW(record.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
      ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
    }
    text.resize(read / sizeof(wchar_t));
    checks.Equal("what the shell was asked to open, and the show state", Narrow(text),
                 Narrow(std::wstring(kHomePage) + L" " + std::to_wstring(SW_SHOWNORMAL)));
  }
  const std::vector<HWND> windows = TopWindows(vorlane.Id());
  checks.That(std::none_of(windows.begin(), windows.end(), [](HWND w) { return ClassOf(w) == L"#32770"; }) &&
                  IsWindowVisible(form.window),
              "the tool shows no box and goes on");
  CloseAndExpectExit(checks, form, vorlane);
  editor.Close(checks);
}
const RegisterScenario kHomePage(L"home-page", {HomePage});

}  // namespace
}  // namespace e2e
