/*
 * Builds a window in two layers: the Form holds the description and owns the controls, while a
 * peer from the current backend does the showing and hiding. Construction scales the font,
 * measures it and creates the peer, which Adopt then needs for each control. Tab order is computed
 * afresh from the controls on each request.
 */
#include "ui/Form.h"

#include <algorithm>
#include <utility>

#include "ui/Application.h"
#include "ui/Backend.h"

namespace ui {

namespace {

Scaling DensityFor(const Font& formFont) {
  auto& backend = backend::Current();
  return Scaling(backend.PixelsPerInch(), backend.TextHeight(formFont));
}

}  // namespace

Form::Form(const FormDesc& desc)
    : OnCreate(desc.onCreate),
      bounds_(desc.bounds),
      caption_(desc.caption),
      color_(desc.color),
      font_(Scaling::FormFont(desc.font, backend::Current().PixelsPerInch())),
      icon_(desc.icon) {
  // Assigned in the body because scaling_ is declared before font_, and the text height has to be
  // measured on the font already scaled to the display.
  scaling_ = DensityFor(font_);
  peer_ = backend::Current().CreateForm(*this);
}

Form::~Form() = default;

void Form::Adopt(std::unique_ptr<Control> control) {
  Control& added = *control;
  controls_.push_back(std::move(control));
  added.Attach(peer_->CreateControl(added));
}

void Form::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  peer_->CaptionChanged();
}

// Only hides the window; the Form and its controls stay alive.
void Form::Close() {
  peer_->Hide();
  if (App().MainForm() == this) App().Terminate();
}

bool Form::Visible() const { return peer_->Visible(); }

std::vector<FocusControl*> Form::TabSequence() const {
  std::vector<FocusControl*> sequence;
  for (const auto& control : controls_)
    if (control->Focusable()) sequence.push_back(static_cast<FocusControl*>(control.get()));
  std::stable_sort(sequence.begin(), sequence.end(),
                   [](const FocusControl* a, const FocusControl* b) { return a->TabOrder() < b->TabOrder(); });
  return sequence;
}

FocusControl* Form::NextInTabOrder(const Control* from, bool backward) const {
  const auto sequence = TabSequence();
  if (sequence.empty()) return nullptr;
  const auto at = std::find(sequence.begin(), sequence.end(), from);
  const auto count = static_cast<std::ptrdiff_t>(sequence.size());
  if (at == sequence.end()) return backward ? sequence.back() : sequence.front();
  const std::ptrdiff_t index = at - sequence.begin();
  // Going back adds count - 1 instead of subtracting 1, so the operand of % is never negative:
  // from index 0 of 3, (0 + 2) % 3 gives 2, the last.
  return sequence[static_cast<std::size_t>((index + (backward ? count - 1 : 1)) % count)];
}

Size Form::ControlsExtent() const {
  Size extent;
  for (const auto& control : controls_) {
    extent.width = std::max(extent.width, control->BoundsRect().Right());
    extent.height = std::max(extent.height, control->BoundsRect().Bottom());
  }
  return extent;
}

}  // namespace ui
