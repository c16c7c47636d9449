#pragma once
// A fresh window and editor for every input of a fuzz target that drives the tool, connected as start-up
// leaves them, with everything the module keeps let go afterwards, so that no input depends on the ones
// before.

#include <memory>

#include "Main.h"
#include "platform/com.h"
#include "simulator/dispatch/Editor.h"
#include "tests/fuzz/Finding.h"
#include "tests/support/ModuleState.h"
#include "ui/headless/Headless.h"

namespace fuzz {

class ToolSession {
public:
  explicit ToolSession(simulator::Document document) : editor(std::move(document)) {
    ui::headless::Reset();
    ui::App().SetTitle("Vorlane");
    CoInitialize(nullptr);
    window_ = std::make_unique<TForm1>();
    Form1 = window_.get();
    EditorApp = editor.Application();
  }
  ~ToolSession() {
    tooltest::LetGoOfTheModule(window_);
    CoUninitialize();
  }
  ToolSession(const ToolSession&) = delete;
  ToolSession& operator=(const ToolSession&) = delete;

  TForm1& Window() { return *window_; }

  simulator::Editor editor;

private:
  std::unique_ptr<TForm1> window_;
};

}  // namespace fuzz
