// Program entry: the start-up sequence.

#include "Vorlane.h"

#include "Main.h"
#include "ui/Toolkit.h"
#include "win32/ComApartment.h"

int RunVorlane() {
  // The main thread is a single-threaded apartment from here to the end, left only when it was entered;
  // a failure to enter it shows up as a failed connection.
  const win32::ComApartment apartment;

  ui::Application& application = ui::App();
  application.SetTitle("Vorlane");
  application.CreateForm(Form1);
  application.Run();

  // The window first, then the editor's objects, all before COM goes.
  application.DestroyForms();
  ReleaseModuleState();
  return 0;
}

#ifdef _WIN32
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunVorlane(); }
#endif
