#pragma once
// Windows only: edsim's window, the level's three views drawn to fit the client area and a status line
// with the counts under them. The scene is laid out and painted again at every resize, and while clients
// change the level as the pacer allows (RefreshPacer); only while the window shows: hidden or minimised,
// it costs nothing. WM_PAINT only draws the scene laid out last. Destroying the window ends the message
// loop. Its manifest makes it aware of each monitor's density: it opens at the screen's, and takes a
// monitor's when moved there (WM_DPICHANGED).

#include <windows.h>

#include <exception>
#include <string>

#include "simulator/dispatch/Editor.h"
#include "simulator/edsim/RefreshPacer.h"
#include "simulator/picture/Scene.h"
#include "win32/Handles.h"

namespace simulator {

class LevelWindow {
public:
  // Throws rtl::Exception when the window cannot be made (under Wine, without a display).
  LevelWindow(Editor& editor, const std::wstring& title);
  ~LevelWindow() { editor_.OnChange(nullptr); }
  LevelWindow(const LevelWindow&) = delete;
  LevelWindow& operator=(const LevelWindow&) = delete;

  HWND Hwnd() const { return window_; }
  void Show() const { ShowWindow(window_, SW_SHOWNORMAL); }

  // For the window procedure (win32::WindowProcedure).
  bool Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void Failed(const std::exception& error) noexcept;

private:
  void Changed();
  void UseDpi(int dpi);
  bool Showing() const { return IsWindowVisible(window_) && !IsIconic(window_); }
  // Lays the scene out and paints it at once, so that the pacer learns what the whole refresh costs.
  void Refresh();
  void LayOutAndPaint();

  Editor& editor_;
  double fontPixels_ = 0;
  win32::UniqueFont font_;
  HWND window_ = nullptr;
  HWND status_ = nullptr;
  RefreshPacer pacer_;
  Scene scene_;
};

}  // namespace simulator
