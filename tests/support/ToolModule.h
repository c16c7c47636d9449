#pragma once
// The tool's main window module for one test, fuzz input or benchmark run, set up as start-up sets it up
// and let go as shutdown lets go of it, so that no run depends on the ones before.

#include <memory>

#include "Main.h"
#include "automation/OleVariant.h"
#include "win32/ComApartment.h"

namespace tooltest {

// While it lives: a fresh headless toolkit titled "Vorlane", and the thread in a COM apartment (entered
// again, when it was in one already). Its end lets go of the window and the module's state (as Let does),
// then leaves the apartment, when it was entered.
class ToolModule {
public:
  ToolModule();
  ~ToolModule();
  ToolModule(const ToolModule&) = delete;
  ToolModule& operator=(const ToolModule&) = delete;

  // A new main window, built without FormCreate, the one before and the module's state let go first; when
  // `app` is given, connected to it as FormCreate leaves the window with the editor running.
  TForm1& NewWindow(automation::OleVariant app = automation::OleVariant());
  // Lets go of everything the module keeps: the toolkit's forms and the window first, then the editor's
  // objects (ReleaseModuleState), as shutdown does.
  void LetGo();

private:
  void DropWindow();

  const win32::ComApartment apartment_;
  std::unique_ptr<TForm1> window_;
};

}  // namespace tooltest
