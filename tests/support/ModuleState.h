#pragma once
// Between tests, or fuzz inputs, everything the main window module keeps is let go as shutdown lets go of
// it: the toolkit's forms and the window first, then CurrentSurface, CurrentSector and EditorApp.

#include <memory>

#include "Main.h"
#include "ui/headless/Headless.h"

namespace tooltest {

inline void LetGoOfTheModule(std::unique_ptr<TForm1>& window) {
  ui::headless::Reset();
  window.reset();
  Form1 = nullptr;
  CurrentSurface.Clear();
  CurrentSector.Clear();
  EditorApp.Clear();
}

}  // namespace tooltest
