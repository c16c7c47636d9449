// Program entry: the start-up sequence.

#include "Vorlane.h"

#include "Main.h"
#include "platform/com.h"
#include "ui/Toolkit.h"

int RunVorlane() {
  // The main thread is a single-threaded apartment from here to the end; the result does not matter,
  // since a failure shows up as a failed connection.
  CoInitialize(nullptr);

  ui::Application& application = ui::App();
  application.SetTitle("Vorlane");
  application.CreateForm(Form1);
  application.Run();

  // The window first, then the editor's objects, newest first, all before COM goes.
  application.DestroyForms();
  Form1 = nullptr;
  CurrentSurface.Clear();
  CurrentSector.Clear();
  EditorApp.Clear();
  CoUninitialize();
  return 0;
}

#ifdef _WIN32
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunVorlane(); }
#endif
