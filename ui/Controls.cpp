/*
 * Holds the state of each control and tells its peer when that state changes. A control is built
 * without a peer, with its bounds and own font scaled to the form's density; Attach then supplies
 * the peer and runs the type's Attached step, which fits a size or presses a button. After that,
 * program calls change the state and notify the peer, while user actions come in through methods
 * such as Click and TextEdited, and button clicks and image double clicks go on to handlers
 * through App().Fire.
 */
#include "ui/Controls.h"

#include <utility>

#include "ui/Application.h"
#include "ui/Backend.h"
#include "ui/Form.h"
#include "ui/Layout.h"

namespace ui {

Control::Control(Form& owner, ControlKind kind, Bounds design, std::string text, std::string hint,
                 std::optional<Font> ownFont, int tabOrder)
    : owner_(owner),
      kind_(kind),
      bounds_(owner.Density().ControlBounds(design)),
      text_(std::move(text)),
      hint_(std::move(hint)),
      tabOrder_(tabOrder) {
  if (ownFont) font_ = owner.Density().ControlFont(std::move(*ownFont));
}

Control::~Control() = default;

const Font& Control::EffectiveFont() const { return font_ ? *font_ : owner_.FormFont(); }

// The peer is stored before Attached runs, because the overrides change bounds or state and those
// changes must reach it.
void Control::Attach(std::unique_ptr<backend::ControlPeer> peer) {
  peer_ = std::move(peer);
  Attached();
}

// Without a peer the new value is only stored.
void Control::SetTextValue(std::string text) {
  text_ = std::move(text);
  if (peer_) peer_->TextChanged();
}

void Control::SetBoundsValue(Bounds bounds) {
  bounds_ = bounds;
  if (peer_) peer_->BoundsChanged();
}

void Control::NotifyStateChanged() {
  if (peer_) peer_->StateChanged();
}

// Peer() dereferences the pointer unchecked, so the control must be attached before this or
// Focused is called.
void FocusControl::SetFocus() { Peer().Focus(); }

bool FocusControl::Focused() const { return Peer().HasFocus(); }

Label::Label(Form& owner, const Desc& d) : Control(owner, ControlKind::Label, d.bounds, d.caption, {}, d.font) {}

void Label::Attached() { FitToText(); }

void Label::SetCaption(std::string caption) {
  SetTextValue(std::move(caption));
  FitToText();
}

// Only width and height follow the text; the top-left corner stays. If the backend cannot measure,
// the designed bounds remain.
void Label::FitToText() {
  if (auto extent = backend::Current().MeasureText(EffectiveFont(), Text())) {
    Bounds b = BoundsRect();
    b.width = extent->width;
    b.height = extent->height;
    SetBoundsValue(b);
  }
}

SpeedButton::SpeedButton(Form& owner, const Desc& d)
    : Control(owner, ControlKind::SpeedButton, d.bounds, d.caption, d.hint, std::nullopt),
      groupIndex_(d.groupIndex),
      down_(false),
      initiallyDown_(d.down) {}

// down_ starts false even for a button described as down, since SetDown returns early when nothing
// changes and would then skip releasing the group.
void SpeedButton::Attached() {
  if (initiallyDown_) SetDown(true);
}

void SpeedButton::SetDown(bool down) {
  // Outside a group a button cannot stay down; inside one it goes up only when another goes down.
  if (down == down_ || groupIndex_ == 0 || !down) return;
  for (const auto& control : Owner().Controls()) {
    // The kind check is what makes the static_cast below valid.
    if (control->Kind() != ControlKind::SpeedButton || control.get() == this) continue;
    auto& other = static_cast<SpeedButton&>(*control);
    if (other.groupIndex_ == groupIndex_ && other.down_) {
      // Set directly, because SetDown(false) is refused.
      other.down_ = false;
      other.NotifyStateChanged();
    }
  }
  // Goes down only after the other is released, so no peer is notified while two buttons of the
  // group are down.
  down_ = true;
  NotifyStateChanged();
}

void SpeedButton::Click() { SetDown(true); }

Edit::Edit(Form& owner, const Desc& d)
    : FocusControl(owner, ControlKind::Edit, d.bounds, d.text, d.hint, std::nullopt, d.tabOrder) {}

// The designed height is replaced by one computed from the font's line height.
void Edit::Attached() {
  Bounds b = BoundsRect();
  b.height = EditHeight(backend::Current().TextHeight(EffectiveFont()));
  SetBoundsValue(b);
}

void Edit::SetText(std::string text) { SetTextValue(std::move(text)); }

// The peer is not notified, as it already shows what was typed.
void Edit::TextEdited(std::string text) { KeepShownText(std::move(text)); }

Button::Button(Form& owner, const Desc& d)
    : FocusControl(owner, ControlKind::Button, d.bounds, d.caption, d.hint, d.font, d.tabOrder), OnClick(d.onClick) {}

void Button::SetCaption(std::string caption) { SetTextValue(std::move(caption)); }

void Button::Click() { App().Fire(OnClick, this); }

CheckBox::CheckBox(Form& owner, const Desc& d)
    : FocusControl(owner, ControlKind::CheckBox, d.bounds, d.caption, d.hint, std::nullopt, d.tabOrder),
      checked_(d.checked) {}

void CheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  NotifyStateChanged();
}

void CheckBox::Click() { SetChecked(!checked_); }

Image::Image(Form& owner, const Desc& d)
    : Control(owner, ControlKind::Image, d.bounds, {}, d.hint, std::nullopt),
      OnDblClick(d.onDblClick),
      bitmap_(d.bitmap),
      cursor_(d.cursor) {}

void Image::DblClick() { App().Fire(OnDblClick, this); }

}  // namespace ui
