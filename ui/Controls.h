#pragma once
// The controls a form is built from. Each control belongs to one form, which creates it from a
// descriptor (one row of the form's description) and owns it; the form's class keeps raw pointers.
//
// A control holds its state here; the backend's peer mirrors it on screen and reports what the
// user does through the entry points marked "user action", which apply the toolkit's rules
// (radio groups, focus) and run the control's handlers inside the application's error guard.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ui/Types.h"

namespace ui {

class Form;
namespace backend {
class ControlPeer;
}

class Object {
public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;
};

// A handler; its argument is the object that raised the event.
using NotifyEvent = std::function<void(Object* sender)>;

// Binds a member function as a handler: `.onClick = ui::Handler(this, &TForm1::CreateButtonClick)`.
template <class T>
NotifyEvent Handler(T* target, void (T::*member)(Object*)) {
  return [target, member](Object* sender) { (target->*member)(sender); };
}

enum class ControlKind { Label, SpeedButton, Edit, Button, CheckBox, Image };

class Control : public Object {
public:
  ~Control() override;

  ControlKind Kind() const { return kind_; }
  Form& Owner() const { return owner_; }
  // In the form's client coordinates, at the display's density, ignoring scrolling.
  const Bounds& BoundsRect() const { return bounds_; }
  // Caption or text.
  const std::string& Text() const { return text_; }
  // The tooltip; empty for none.
  const std::string& Hint() const { return hint_; }
  // The control's own font if it has one, else the form's; at the display's density.
  const Font& EffectiveFont() const;
  bool HasOwnFont() const { return font_.has_value(); }
  bool Focusable() const { return tabOrder_ >= 0; }
  int TabOrder() const { return tabOrder_; }

  backend::ControlPeer& Peer() const { return *peer_; }

protected:
  Control(Form& owner, ControlKind kind, Bounds design, std::string text, std::string hint, std::optional<Font> ownFont,
          int tabOrder = -1);
  void SetTextValue(std::string text);
  // For text the peer already shows (the user typed it).
  void KeepShownText(std::string text) { text_ = std::move(text); }
  void SetBoundsValue(Bounds bounds);
  void NotifyStateChanged();

private:
  friend class Form;
  void Attach(std::unique_ptr<backend::ControlPeer> peer);
  virtual void Attached() {}

  Form& owner_;
  ControlKind kind_;
  Bounds bounds_;
  std::string text_;
  std::string hint_;
  std::optional<Font> font_;
  int tabOrder_;
  std::unique_ptr<backend::ControlPeer> peer_;
};

// A control that can take the keyboard focus (edit box, push button, check box).
class FocusControl : public Control {
public:
  // Moves the keyboard focus here, as the program; an edit box then selects its whole text.
  void SetFocus();
  bool Focused() const;

protected:
  using Control::Control;
};

// Static text, drawn transparently on the form's background, sized to its text where the backend can
// measure it.
class Label : public Control {
public:
  struct Desc {
    Bounds bounds{};
    std::string caption{};
    std::optional<Font> font{};
  };
  void SetCaption(std::string caption);
  const std::string& Caption() const { return Text(); }

private:
  friend class Form;
  Label(Form& owner, const Desc& d);
  void Attached() override;
  void FitToText();
};

// A toggle button. Buttons of one form with the same non-zero group index are a radio group: exactly
// one of them is down. It never takes the keyboard focus.
class SpeedButton : public Control {
public:
  struct Desc {
    Bounds bounds{};
    std::string caption{};
    std::string hint{};
    int groupIndex = 0;
    bool down = false;
  };
  bool Down() const { return down_; }
  // Puts this button down and releases the rest of its group; putting it up is refused while it is
  // in a group (a group is never left without a button down).
  void SetDown(bool down);
  int GroupIndex() const { return groupIndex_; }

  // User action: a press. An up button goes down and releases the one that was down; pressing the
  // down button of a group leaves it down; a button outside any group springs back up.
  void Click();

private:
  friend class Form;
  SpeedButton(Form& owner, const Desc& d);
  void Attached() override;
  int groupIndex_;
  bool down_;
  bool initiallyDown_;
};

// A single-line edit box with no length limit; its height follows its font.
class Edit : public FocusControl {
public:
  struct Desc {
    Bounds bounds{};
    std::string text{};
    std::string hint{};
    int tabOrder = 0;
  };
  void SetText(std::string text);

  // User action: the user changed the text to `text`.
  void TextEdited(std::string text);

private:
  friend class Form;
  Edit(Form& owner, const Desc& d);
  void Attached() override;
};

// A push button. Never the form's default button.
class Button : public FocusControl {
public:
  struct Desc {
    Bounds bounds{};
    std::string caption{};
    std::string hint{};
    int tabOrder = 0;
    std::optional<Font> font{};
    NotifyEvent onClick{};
  };
  const std::string& Caption() const { return Text(); }
  void SetCaption(std::string caption);

  NotifyEvent OnClick;

  // User action: a click; runs OnClick in the error guard.
  void Click();

private:
  friend class Form;
  Button(Form& owner, const Desc& d);
};

// A two-state check box. Its caption is kept (a driver can read it) though a narrow box shows none.
class CheckBox : public FocusControl {
public:
  struct Desc {
    Bounds bounds{};
    std::string caption{};
    std::string hint{};
    int tabOrder = 0;
    bool checked = false;
  };
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);

  // User action: a click toggles the box.
  void Click();

private:
  friend class Form;
  CheckBox(Form& owner, const Desc& d);
  bool checked_;
};

// A picture: a bitmap resource drawn unscaled from the control's top-left corner. A single click does
// nothing; a double click runs OnDblClick.
class Image : public Control {
public:
  struct Desc {
    Bounds bounds{};
    std::string bitmap{};  // resource name
    std::string hint{};
    Cursor cursor = Cursor::Default;
    NotifyEvent onDblClick{};
  };
  const std::string& Bitmap() const { return bitmap_; }
  Cursor MouseCursor() const { return cursor_; }

  NotifyEvent OnDblClick;

  // User action: a double click; runs OnDblClick in the error guard.
  void DblClick();

private:
  friend class Form;
  Image(Form& owner, const Desc& d);
  std::string bitmap_;
  Cursor cursor_;
};

}  // namespace ui
