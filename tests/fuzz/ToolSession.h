#pragma once
// A fresh window and editor for every input of a fuzz target that drives the tool, connected as start-up
// leaves them, with everything the module keeps let go afterwards, so that no input depends on the ones
// before.

#include <memory>

#include "Main.h"
#include "simulator/dispatch/Editor.h"
#include "tests/fuzz/Finding.h"
#include "tests/support/ToolModule.h"

namespace fuzz {

class ToolSession {
public:
  explicit ToolSession(simulator::Document document)
      : editor(std::move(document)), window_(module_.NewWindow(editor.Application())) {}

  TForm1& Window() { return window_; }

  simulator::Editor editor;

private:
  tooltest::ToolModule module_;  // let go before the editor goes
  TForm1& window_;
};

}  // namespace fuzz
