#pragma once
// Windows only: an edsim started with a level for jedrec compare, attached to by its class once its window
// shows, and closed when done.

#include <string>

#include "automation/ComPtr.h"
#include "platform/com.h"
#include "win32/Handles.h"

namespace recorder {

class EdsimProcess {
public:
  // Starts the edsim.exe at `program` with the level file, and attaches to it. Throws rtl::Exception when
  // another edsim runs already (its class could then answer in place of this one), or when this one does not
  // start, ends, or cannot be reached within 30 s.
  EdsimProcess(const std::wstring& program, const std::wstring& level);
  // Closes its window, as a person would, and waits for it to end (it is ended when it does not).
  ~EdsimProcess();
  EdsimProcess(const EdsimProcess&) = delete;
  EdsimProcess& operator=(const EdsimProcess&) = delete;

  IDispatch* Application() const { return application_.Get(); }
  // Lets go of the application object and every object of edsim's, then closes edsim.
  void Close();

private:
  win32::UniqueKernelHandle process_;
  DWORD id_ = 0;
  automation::ComPtr<IDispatch> application_;
};

// The edsim.exe beside this program.
std::wstring EdsimBesideThisProgram();

}  // namespace recorder
