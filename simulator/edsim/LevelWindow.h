#pragma once
// Windows only: edsim's window, the level's views drawn to fit the client area and a status line with the
// counts, the view and what the cursor points at under them. The scene is laid out and painted again at
// every resize, while clients change the level as the pacer allows, and when the view changes, at once
// unless that would delay a building client (RefreshPacer); only while the window shows: hidden or
// minimised, it costs nothing. WM_PAINT only copies the picture painted last, with
// the marks of what the cursor points at over it. Destroying the window ends the message loop.
//
// The person looking works the main view (ViewState): dragging with the left button turns the level,
// with the right button or with Shift it pans, the wheel zooms about the cursor; the arrows turn it by
// 15 degrees as a drag that way would, + and - zoom, Home goes back to the isometric view, 1, 2 and 3
// look along x, y and z, and a click on one of the small views looks as it does. B shows the level as
// loaded, N the new sectors alone, A all. Hovering over a sector outlines it, a click pins it (a click on
// nothing lets it go), and the status line names it. While a drag goes on the main view is drawn as a
// draft of outlines, laid out and painted alone; the full picture follows when the button is let go.
// Asked by kPictureCurrentMessage, it answers whether what it shows is the level as it is now.
// Its manifest makes it aware of each monitor's density: it opens at the screen's, and takes a monitor's
// when moved there (WM_DPICHANGED).

#include <windows.h>

#include <exception>
#include <optional>
#include <string>

#include "simulator/dispatch/Editor.h"
#include "simulator/edsim/RefreshPacer.h"
#include "simulator/picture/Pick.h"
#include "simulator/picture/Scene.h"
#include "simulator/picture/ViewState.h"
#include "simulator/picture/win32/GdiPainter.h"
#include "win32/Handles.h"

namespace simulator {

class LevelWindow {
public:
  // Throws rtl::Exception when the window cannot be made (under Wine, without a display), with a message
  // that names the program as `program`, the way it was started.
  LevelWindow(Editor& editor, const std::wstring& title, const ViewState& view, const std::string& program);
  ~LevelWindow() { editor_.OnChange(nullptr); }
  LevelWindow(const LevelWindow&) = delete;
  LevelWindow& operator=(const LevelWindow&) = delete;

  HWND Hwnd() const { return window_; }
  void Show() const { ShowWindow(window_, SW_SHOWNORMAL); }

  // For the window procedure (win32::WindowProcedure).
  bool Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void Failed(const std::exception& error) noexcept;

private:
  enum class Drag { None, Turn, Pan };

  void Changed();
  void UseDpi(int dpi);
  void DpiChanged(int dpi, const RECT& suggested);
  void Paint();
  bool Showing() const { return IsWindowVisible(window_) && !IsIconic(window_); }
  // Lays the scene out and paints it at once, so that the pacer learns what the whole refresh costs.
  void Refresh();
  void LayOutAndPaint();
  // The view changed: redrawn at once, or by the pacer's next tick while a client builds.
  void ViewChanged();
  bool Key(WPARAM key);
  void Press(Drag drag, POINT at);
  void Move(POINT at);
  void ButtonUp(POINT at, bool left);
  void Release();
  void Point(std::optional<POINT> at);
  void ShowStatus();

  Editor& editor_;
  std::string decimal_;               // the user's decimal separator, which the numbers of the window show
  const UINT pictureCurrentMessage_;  // kPictureCurrentMessage; 0 when it could not be registered
  double fontPixels_ = 0;
  win32::UniqueFont font_;
  HWND window_ = nullptr;
  HWND status_ = nullptr;
  RefreshPacer pacer_;
  ViewState view_;
  Scene scene_;
  ScenePicture picture_;
  bool layoutStale_ = true;  // the level or the window's size changed since the scene was laid out whole
  Drag drag_ = Drag::None;
  bool dragged_ = false;         // the mouse moved while its button was down: no click
  POINT press_{}, last_{};       // where the button went down, and the mouse was last during the drag
  std::optional<POINT> cursor_;  // over the client area, and not dragging
  bool tracking_ = false;        // asked to be told when the mouse leaves
  std::optional<SurfaceRef> pointed_, pinned_;
};

}  // namespace simulator
