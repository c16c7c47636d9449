/*
 * Swaps the main window and the module's globals together: a new window first drops the old one
 * with its state, and the destructor goes through the same path.
 */
#include "tests/support/ToolModule.h"

#include <utility>

#include "ui/headless/Headless.h"

namespace tooltest {

ToolModule::ToolModule() {
  ui::headless::Reset();
  ui::App().SetTitle("Vorlane");
}

ToolModule::~ToolModule() { LetGo(); }

TForm1& ToolModule::NewWindow(automation::OleVariant app) {
  DropWindow();
  window_ = std::make_unique<TForm1>();
  Form1 = window_.get();
  EditorApp = std::move(app);
  return *window_;
}

void ToolModule::LetGo() {
  ui::headless::Reset();
  DropWindow();
}

void ToolModule::DropWindow() {
  window_.reset();
  ReleaseModuleState();
}

}  // namespace tooltest
