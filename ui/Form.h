#pragma once
// A top-level window built from a form description: the form's own row, then one `Add` per control,
// in the order the controls are to be created.
//
//   class TForm1 : public ui::Form {
//   public:
//     TForm1() : ui::Form({.bounds = {200, 108, 218, 138}, .caption = "...", ...,
//                          .onCreate = ui::Handler(this, &TForm1::FormCreate)}) {
//       CreateButton = Add<ui::Button>({.bounds = {115, 80, 71, 21}, .caption = "CREATE", ...});
//     }
//     ui::Button* CreateButton;
//     ...
//   };
//
// Bounds, fonts and sizes are written for 96 pixels per inch and a text height of 13; the form fits
// them to the display when it creates each control (see ui/Layout.h).

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/Controls.h"
#include "ui/Layout.h"
#include "ui/Types.h"

namespace ui {

namespace backend {
class FormPeer;
}

struct FormDesc {
  Bounds bounds{};  // outer bounds on the screen, frame and caption included
  std::string caption{};
  Color color = Color::System(SystemColor::ButtonFace);
  Font font{};             // the form's font; controls without their own font use it
  std::string icon{};      // icon resource name; empty for the system's default icon
  NotifyEvent onCreate{};  // runs once, after the form's constructor, before it is first shown
};

class Form : public Object {
public:
  explicit Form(const FormDesc& desc);
  ~Form() override;

  // Creates a control from its descriptor; the form owns it.
  template <class C>
  C* Add(const typename C::Desc& desc) {
    static_assert(std::is_base_of_v<Control, C>);
    auto* control = new C(*this, desc);
    Adopt(std::unique_ptr<Control>(control));
    return control;
  }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  const Bounds& BoundsRect() const { return bounds_; }
  Color BackgroundColor() const { return color_; }
  // The form's font at the display's density.
  const Font& FormFont() const { return font_; }
  const std::string& Icon() const { return icon_; }
  const Scaling& Density() const { return scaling_; }

  NotifyEvent OnCreate;

  // Closes the form; closing the application's main form is a termination request.
  void Close();
  bool Visible() const;

  // The controls in creation order.
  const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }
  // The focusable controls in tab order (creation order among equal tab orders).
  std::vector<FocusControl*> TabSequence() const;
  // The control the focus moves to from `from` by Tab (or Shift+Tab when `backward`), wrapping
  // around; the first (or last) in tab order when `from` is null. Null when nothing is focusable.
  FocusControl* NextInTabOrder(const Control* from, bool backward) const;
  // The smallest client size that shows every control whole.
  Size ControlsExtent() const;

  backend::FormPeer& Peer() const { return *peer_; }

private:
  void Adopt(std::unique_ptr<Control> control);

  Bounds bounds_;
  std::string caption_;
  Color color_;
  Scaling scaling_;
  Font font_;
  std::string icon_;
  std::unique_ptr<backend::FormPeer> peer_;
  // Declared after the peer so that the controls go first.
  std::vector<std::unique_ptr<Control>> controls_;
};

}  // namespace ui
