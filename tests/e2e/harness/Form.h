#pragma once
// The main window as its form description sets it out, and finding it on screen.

#include "Check.h"
#include "Process.h"
#include "Remote.h"
#include "Scenario.h"

#include <array>
#include <string>
#include <vector>

namespace e2e {

inline constexpr const wchar_t* kMainCaption = L"Vorlane (ver.1)";
inline constexpr const wchar_t* kHomePage = L"https://vorlane.example.org/";
inline constexpr RECT kMainOuter = {200, 108, 200 + 218, 108 + 138};  // never scaled
inline constexpr COLORREF kMaroon = RGB(128, 0, 0);
inline constexpr COLORREF kYellow = RGB(255, 255, 0);

// Starts Vorlane.exe, which must be of the driver's own bitness.
Process StartTool(const Context& context);

enum class Kind { Picture, Label, Toggle, PushButton, EditBox, CheckBox };

// One control of the form description, at 96 pixels per inch and a text height of 13.
struct ControlRow {
  const char* name;
  Kind kind;
  int left, top, width, height;
  const wchar_t* text;
  const wchar_t* tooltip;  // nullptr: none
};

// In the order the controls are created.
inline constexpr std::array<ControlRow, 10> kControls = {{
    {"UlmarLinkPic", Kind::Picture, 110, 10, 90, 30, L"", kHomePage},
    {"OffsetText", Kind::Label, 10, 60, 48, 13, L"OFFSET", nullptr},
    {"XButton", Kind::Toggle, 10, 30, 21, 21, L"X", L"Extend Along X-Axis"},
    {"YButton", Kind::Toggle, 40, 30, 21, 21, L"Y", L"Extend Along Y-Axis"},
    {"ZButton", Kind::Toggle, 70, 30, 21, 21, L"Z", L"Extend Along Z-Axis"},
    {"AxisText", Kind::Label, 10, 10, 80, 13, L"OFFSET AXIS", nullptr},
    {"AdjoinText", Kind::Label, 140, 54, 46, 13, L"ADJOIN", nullptr},
    {"CreateButton", Kind::PushButton, 115, 80, 71, 21, L"CREATE", L"Create Inverted Sectors"},
    {"OffsetBox", Kind::EditBox, 10, 80, 81, 21, L"0.2", L"Offset From Maximum Extents"},
    {"AdjoinCheckBox", Kind::CheckBox, 118, 53, 17, 15, L"AdjoinCheckBox", L"Adjoin All New Sectors"},
}};

// The display density as the layout sees it: pixels per inch, and the text height of the form's font
// ("MS Sans Serif", bold, 11 pixels at 96 pixels per inch) at that density.
struct Density {
  int ppi = 96;
  int textHeight = 13;
  // A layout length at this density: unchanged at a text height of 13, else scaled by textHeight / 13.
  int Scale(int length) const { return MulDiv(length, textHeight, 13); }
  // The character height of a control's own font (11 pixels at design) at this density.
  int ControlFontHeight() const { return Scale(11); }
};
Density MeasureDensity();
// The size of a text in the form's font face at a character height.
SIZE TextExtent(const std::wstring& text, int charHeight);
// A label's text as it should show: yellow, in the form's face at a character height, on maroon, in an
// area of that size; pixels top row first.
std::vector<COLORREF> RenderLabel(const std::wstring& text, int charHeight, SIZE size);
// Where a control should be at this density, in the form's client coordinates.
RECT ExpectedRect(const ControlRow& row, const Density& density);

// The main window of a running Vorlane.exe and its controls, in the order of kControls.
struct Form {
  HWND window = nullptr;
  DWORD threadId = 0;
  std::array<HWND, kControls.size()> controls{};

  HWND operator[](const char* name) const;
};

// Waits for the main window or a message box of the program, whichever shows first; throws Fatal when
// neither comes.
HWND WaitForBoxOrForm(const Process& vorlane);
// Waits for the main window; throws Fatal when it does not come, or when a message box comes instead.
Form WaitForForm(const Process& vorlane);

// Closes the main window as its close box would, and checks that the program then ends with exit code 0.
void CloseAndExpectExit(Checks& checks, const Form& form, Process& vorlane);

// Whether a toggle button is down.
bool IsDown(HWND toggle);

}  // namespace e2e
