#pragma once
// The main window module: the window class TForm1 with its controls and handlers, the extent survey
// and the inverted-sector builder, and the variables the module's parts share.

#include <cstdint>

#include "automation/OleVariant.h"
#include "ui/Toolkit.h"

// The maker's home page: the logo's tooltip, opened by a double click on the logo.
inline constexpr const char* HomePageAddress = "https://vorlane.example.org/";

class TForm1 : public ui::Form {
public:
  TForm1();

  ui::Image* UlmarLinkPic;
  ui::Button* CreateButton;
  ui::Label* OffsetText;
  ui::Edit* OffsetBox;
  ui::SpeedButton* XButton;
  ui::SpeedButton* YButton;
  ui::SpeedButton* ZButton;
  ui::Label* AxisText;
  ui::Label* AdjoinText;
  ui::CheckBox* AdjoinCheckBox;

  void UlmarLinkPicDblClick(ui::Object* Sender);
  // Attaches to the editor and checks its version; runs while the window is being created.
  void FormCreate(ui::Object* Sender);
  // The CREATE command: validates the extension length, then surveys and builds.
  void CreateButtonClick(ui::Object* Sender);
  // Resets the extents and widens them over every vertex of the selection along the chosen axis.
  void CalculateOffset();
  void PollVertices(int32_t index);
  // Adds an inverted sector for every surface of the selection that faces along the chosen axis.
  void InvertSectors();
  // Builds one inverted sector from CurrentSurface of CurrentSector; only the sign of
  // NormalComponent, which is never zero, is used.
  void AddSector(double NormalComponent);
};

extern TForm1* Form1;
// The editor's application object: set once, at start-up, and kept for the whole run.
extern automation::OleVariant EditorApp;
// The sector and surface last visited by the survey or the builder.
extern automation::OleVariant CurrentSector;
extern automation::OleVariant CurrentSurface;
// The validated extension length.
extern double OffsetValue;
// How far the selection reaches along the chosen axis; the range always contains 0.0.
extern double MinExtent;
extern double MaxExtent;

// Shutdown's last step before COM goes, once the main window is destroyed: forgets Form1 and releases the
// editor's objects, newest first (CurrentSurface, CurrentSector, EditorApp).
void ReleaseModuleState();
