#pragma once
// What a backend implements for the toolkit: peers that show forms and controls, text measurement,
// the message loop and the modal boxes. A program links exactly one backend library
// (vorlane_ui_win32 or vorlane_ui_headless), which defines backend::Current().
// Only backends and their tests include this header.

#include <memory>
#include <optional>
#include <string>

#include "ui/Types.h"

namespace ui {
class Control;
class Form;
}  // namespace ui

namespace ui::backend {

// Mirrors one control on screen. The control's state lives in the control; the peer reads it when
// told that it changed.
class ControlPeer {
public:
  virtual ~ControlPeer() = default;
  virtual void TextChanged() = 0;
  virtual void StateChanged() = 0;  // down or checked
  virtual void BoundsChanged() = 0;
  // The program moves the focus here.
  virtual void Focus() = 0;
  virtual bool HasFocus() const = 0;
};

class FormPeer {
public:
  virtual ~FormPeer() = default;
  virtual std::unique_ptr<ControlPeer> CreateControl(Control& control) = 0;
  virtual void CaptionChanged() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
};

enum class BoxKind { Message, Error };

class Backend {
public:
  virtual ~Backend() = default;
  // The application's title, which the taskbar shows.
  virtual void SetTitle(const std::string& title) = 0;
  virtual int PixelsPerInch() = 0;
  // The cell height of a line of text in `font`.
  virtual int TextHeight(const Font& font) = 0;
  // The extent of `text` in `font`; nothing when this backend cannot measure text.
  virtual std::optional<Size> MeasureText(const Font& font, const std::string& text) = 0;
  virtual std::unique_ptr<FormPeer> CreateForm(Form& form) = 0;
  // Serves messages until it reaches a quit request; the application has shown the main form.
  virtual void RunLoop() = 0;
  virtual void PostQuit() = 0;
  // Modal; returns when the user has dismissed the box.
  virtual void ShowBox(BoxKind kind, const std::string& caption, const std::string& text) = 0;
  virtual void OpenUrl(const std::string& url) = 0;
};

Backend& Current();

}  // namespace ui::backend
