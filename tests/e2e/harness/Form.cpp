/*
 * Finds the tool's main window and works out how its controls should look at the current density.
 * WaitForForm ties window handles to kControls purely by position, so the count must match, and
 * lookups by name rest on that order. MeasureDensity must come before ExpectedRect, since the
 * lengths there are scaled by the measured text height. TextExtent and RenderLabel draw with the
 * same font as the measuring does, so that sizes and pixels can be compared with the real window.
 */
#include "Form.h"

#include "Check.h"

#include <cstring>

#include "win32/Handles.h"

namespace e2e {
namespace {

constexpr DWORD kFormTimeoutMs = 15000;
constexpr DWORD kExitTimeoutMs = 10000;

HFONT FormFont(int charHeight) {
  // A negative height asks for the character height without internal leading; a positive one would
  // mean the whole cell and give smaller letters.
  return CreateFontW(-charHeight, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
}

// Runs measure(dc) with the form's face at that character height selected into a screen DC.
template <class Measure>
auto WithFont(int charHeight, Measure measure) {
  // Locals are destroyed in reverse order, so the selection goes first, then the font, then the
  // DC. Declared otherwise, the font could be deleted while still selected.
  const win32::WindowDc screen;
  const win32::UniqueFont font(FormFont(charHeight));
  const win32::SelectedObject selected(screen.Get(), font.Get());
  return measure(screen.Get());
}

std::string Listing(const std::vector<HWND>& windows) {
  std::string list;
  for (HWND window : windows) list += " " + Narrow(ClassOf(window)) + " \"" + Narrow(TextOf(window)) + "\"";
  return list;
}

}  // namespace

Process StartTool(const Context& context) {
  Process tool = Process::Start(context.vorlane, L"");
  ExpectMachine(tool, kOwnMachine, "Vorlane.exe");
  return tool;
}

Density MeasureDensity() {
  Density density;
  density.ppi = GetDeviceCaps(win32::WindowDc().Get(), LOGPIXELSY);
  // At 120 pixels per inch 11 * 120 / 96 is 13.75, which MulDiv rounds to 14. The text height is
  // then read from the font, not calculated, because it depends on the face that the system picks.
  density.textHeight = WithFont(MulDiv(11, density.ppi, 96), [](HDC dc) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return static_cast<int>(metrics.tmHeight);
  });
  return density;
}

SIZE TextExtent(const std::wstring& text, int charHeight) {
  return WithFont(charHeight, [&](HDC dc) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
  });
}

std::vector<COLORREF> RenderLabel(const std::wstring& text, int charHeight, SIZE size) {
  BITMAPINFO info{};
  // The negative height puts the top row first in memory. At 32 bits a pixel the rows have no
  // padding, so the loop at the end can run through them as one array.
  info.bmiHeader = {sizeof info.bmiHeader, size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const win32::UniqueDc memory(CreateCompatibleDC(nullptr));
  const HDC dc = memory.Get();
  const win32::UniqueBitmap bitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const win32::UniqueFont font(FormFont(charHeight));
  const win32::UniqueBrush maroon(CreateSolidBrush(kMaroon));
  const win32::SelectedObject selectedBitmap(dc, bitmap.Get());
  const win32::SelectedObject selectedFont(dc, font.Get());

  RECT area{0, 0, size.cx, size.cy};
  FillRect(dc, &area, maroon.Get());
  // Without this the text would be drawn on boxes of the DC's background colour instead of the
  // maroon.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kYellow);
  // As a left-aligned static control draws its text.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area,
            DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX);
  // GDI may hold drawing calls back in a batch; they must be carried out before the bits are read
  // directly.
  GdiFlush();
  std::vector<COLORREF> pixels;
  const auto* bgra = static_cast<const BYTE*>(bits);
  // The bytes of a pixel are blue, green, red and one unused, hence the offsets 2, 1, 0.
  for (int i = 0; i < size.cx * size.cy; ++i) pixels.push_back(RGB(bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i]));
  return pixels;
}

// Position and size are rounded separately. At a text height of 16, XButton (10, 30, 21 by 21)
// gets left 12, top 37 and sides of 26, so it ends at 38, 63.
RECT ExpectedRect(const ControlRow& row, const Density& density) {
  const int left = density.Scale(row.left);
  const int top = density.Scale(row.top);
  switch (row.kind) {
    case Kind::Label: {
      // Labels size themselves to their text in their own (scaled) font.
      const SIZE text = TextExtent(row.text, density.ControlFontHeight());
      return {left, top, left + text.cx, top + text.cy};
    }
    // At a text height of 13 this gives 21, as in the layout; at 16 it gives 24, where scaling
    // would give 26.
    case Kind::EditBox:
      // The edit box is as high as its font's text plus its sunken border, whatever the layout says.
      return {left, top, left + density.Scale(row.width), top + density.textHeight + 8};
    default: return {left, top, left + density.Scale(row.width), top + density.Scale(row.height)};
  }
}

HWND Form::operator[](const char* name) const {
  for (size_t i = 0; i < kControls.size(); ++i) {
    if (std::strcmp(kControls[i].name, name) == 0) return controls[i];
  }
  throw Fatal(std::string("no control named ") + name);
}

// A box is known by the system's dialog class, #32770, and the form by its caption. The result of
// WaitFor can be ignored, because found stays null when time runs out.
HWND WaitForBoxOrForm(const Process& vorlane) {
  HWND found = nullptr;
  WaitFor(kFormTimeoutMs, [&] {
    for (HWND window : TopWindows(vorlane.Id())) {
      // A box without text yet is on its way in or out.
      const bool box = ClassOf(window) == L"#32770" && !ReadMessageBox(window).text.empty();
      if (box || TextOf(window) == kMainCaption) {
        found = window;
        return true;
      }
    }
    return false;
  });
  // A tool that still runs is perhaps stuck, so its stacks are added to the message; one that has
  // ended has none to show.
  if (!found)
    throw Fatal(
        "neither the main window nor a box appeared within " + std::to_string(kFormTimeoutMs) + " ms" +
        (vorlane.Running() ? "; the programs' stacks then:\n" + StacksOfThePrograms() : "; the tool had ended"));
  return found;
}

Form WaitForForm(const Process& vorlane) {
  Form form;
  form.window = WaitForBoxOrForm(vorlane);
  if (ClassOf(form.window) == L"#32770")
    throw Fatal("a message box came instead of the main window: " + Narrow(ReadMessageBox(form.window).text));

  form.threadId = GetWindowThreadProcessId(form.window, nullptr);
  const std::vector<HWND> children = Descendants(form.window);
  // Equal counts also keep the copy below within the fixed array. The handles must come in
  // creation order for the names to fit.
  if (children.size() != kControls.size()) {
    throw Fatal("the main window has " + std::to_string(children.size()) + " controls instead of " +
                std::to_string(kControls.size()) + ":" + Listing(children));
  }
  std::copy(children.begin(), children.end(), form.controls.begin());
  return form;
}

void CloseAndExpectExit(Checks& checks, const Form& form, Process& vorlane) {
  // Posted, so the driver does not wait inside the tool's closing but in WaitExit, which has a
  // time limit.
  PostMessageW(form.window, WM_SYSCOMMAND, SC_CLOSE, 0);
  checks.Equal("exit code after closing the window", vorlane.WaitExit(kExitTimeoutMs, "Vorlane.exe after closing"),
               DWORD{0});
}

bool IsDown(HWND toggle) { return Ask(toggle, BM_GETCHECK) == BST_CHECKED; }

}  // namespace e2e
