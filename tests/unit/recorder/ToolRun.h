#pragma once
// The tool's window worked as a person would for one CREATE: the inputs a recording was made with.

#include <string>

#include "Main.h"
#include "ui/headless/Headless.h"

namespace recorder {

struct Inputs {
  char axis = 'Z';  // the axis button pressed: X, Y or Z
  std::string length = "0.2";
  bool adjoin = true;
};

// Sets the window as the inputs say and presses CREATE.
inline void PressCreate(TForm1& form, const Inputs& inputs) {
  ui::headless::Click(*(inputs.axis == 'X' ? form.XButton : inputs.axis == 'Y' ? form.YButton : form.ZButton));
  form.OffsetBox->SetText(inputs.length);
  if (form.AdjoinCheckBox->Checked() != inputs.adjoin) ui::headless::Click(*form.AdjoinCheckBox);
  ui::headless::Click(*form.CreateButton);
}

}  // namespace recorder
