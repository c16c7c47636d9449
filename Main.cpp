#include "Main.h"

#include <optional>
#include <string>

#include "automation/Attach.h"
#include "automation/Locale.h"
#include "platform/com.h"
#include "rtl/CheckedFloat.h"
#include "rtl/CheckedInt.h"
#include "rtl/Errors.h"
#include "rtl/FloatCompare.h"
#include "rtl/TextToFloat.h"

using automation::OleVariant;
using automation::Ref;
using automation::ToInt32;
using automation::UserDecimalSeparator;

TForm1* Form1 = nullptr;
OleVariant EditorApp;
OleVariant CurrentSector;
OleVariant CurrentSurface;
double OffsetValue = 0.0;
double MinExtent = 0.0;
double MaxExtent = 0.0;

namespace {

constexpr ui::Color Maroon = ui::Color::Rgb(128, 0, 0);
constexpr ui::Color Yellow = ui::Color::Rgb(255, 255, 0);

ui::Font WindowFont(ui::Color color) {
  return ui::Font{.face = "MS Sans Serif", .height = 11, .bold = true, .color = color};
}

// The oldest editor version the tool works with, in ten-thousandths, as a fixed-point decimal.
constexpr int64_t RequiredVersion = 8500;

// Whether the editor's Version value is below the required version, by the kind of value it is.
// Throws rtl::VariantError for a value that cannot be compared and rtl::InvalidOperation for a
// floating-point value that is not a number.
bool VersionBelowRequired(const OleVariant& version) {
  const VARIANT& value = version.Value();
  switch (value.vt) {
    case VT_CY: return value.cyVal.int64 < RequiredVersion;
    case VT_I2: return int64_t{value.iVal} * 10000 < RequiredVersion;
    case VT_I4: return int64_t{value.lVal} * 10000 < RequiredVersion;
    case VT_UI1: return int64_t{value.bVal} * 10000 < RequiredVersion;
    // The exact stored value against the exact decimal 0.85. No double or single equals 0.85, and the
    // double nearest to it lies below it, so the stored value reaches 0.85 exactly when it is greater
    // than that double (a double written as 0.85 is below, the single 0.85 is not).
    case VT_R4: return !rtl::Greater(value.fltVal, 0.85);
    case VT_R8: return !rtl::Greater(value.dblVal, 0.85);
    case VT_DATE: return !rtl::Greater(value.date, 0.85);
    case VT_BOOL:
    case VT_BSTR: {
      // The conversion only reads its source, though some SDKs declare it non-const.
      OleVariant converted;
      if (FAILED(
              VariantChangeTypeEx(converted.Receive(), const_cast<VARIANT*>(&value), LOCALE_USER_DEFAULT, 0, VT_CY))) {
        throw rtl::VariantError(rtl::VariantError::kInvalidConversion);
      }
      return converted.Value().cyVal.int64 < RequiredVersion;
    }
    case VT_NULL: return true;
    default: throw rtl::VariantError(rtl::VariantError::kInvalidOperation);
  }
}

// The coordinate that the axis buttons choose, tested in the order X, Y, Z; null when none is down.
template <class Coordinate>
Coordinate* ChosenCoordinate(const TForm1& form, Coordinate& x, Coordinate& y, Coordinate& z) {
  if (form.XButton->Down()) return &x;
  if (form.YButton->Down()) return &y;
  if (form.ZButton->Down()) return &z;
  return nullptr;
}

// The last index of a count that the editor reports: the count less one, as a 32-bit integer. The count
// is taken as the number it is (a fraction included) and only the difference is narrowed.
int32_t LastIndex(const OleVariant& count) { return ToInt32(automation::ToDouble(count) - 1.0); }

// Lists the sectors to process and hands each index to `process` before asking for the next one:
// the editor's current sector alone when nothing is multi-selected, else every multi-selected sector
// in selection order. The last position is fixed before the first turn; a negative count lists nothing.
template <class PerSector>
void WalkSelection(PerSector&& process) {
  if (!rtl::Unequal(automation::ToDouble(EditorApp.Get("NMultiSelected", 0)), 0.0)) {
    int32_t sector = ToInt32(EditorApp.Get("CurSC"));
    process(sector);
    return;
  }
  const int32_t last = LastIndex(EditorApp.Get("NMultiSelected", 0));
  // A wider counter, so that a last position of INT32_MAX ends the loop instead of overflowing it.
  for (int64_t position = 0; position <= last; ++position) {
    int32_t sector = ToInt32(EditorApp.Get("GetSelectedSC", static_cast<int32_t>(position)));
    process(sector);
  }
}

// Points `reference` at the level's sector `index`, asking for the level afresh. The reference is
// emptied just before the sector is asked for, so a failed call leaves it empty rather than on the
// previous sector. The index goes by reference, as the editor expects, but on a copy: an editor that
// writes into it changes nothing the caller goes on to use.
void FetchSector(OleVariant& reference, int32_t index) {
  const OleVariant level = EditorApp.Get("Level");
  reference.Clear();
  reference = level.Get("GetSector", Ref(index));
}

}  // namespace

TForm1::TForm1()
    : ui::Form({.bounds = {200, 108, 218, 138},
                .caption = "Vorlane (ver.1)",
                .color = Maroon,
                .font = WindowFont(ui::Black),
                .icon = "MAINICON",
                .onCreate = ui::Handler(this, &TForm1::FormCreate)}) {
  UlmarLinkPic = Add<ui::Image>({.bounds = {110, 10, 90, 30},
                                 .bitmap = "LOGO",
                                 .hint = HomePageAddress,
                                 .cursor = ui::Cursor::HandPoint,
                                 .onDblClick = ui::Handler(this, &TForm1::UlmarLinkPicDblClick)});
  OffsetText = Add<ui::Label>({.bounds = {10, 60, 48, 13}, .caption = "OFFSET", .font = WindowFont(Yellow)});
  XButton = Add<ui::SpeedButton>(
      {.bounds = {10, 30, 21, 21}, .caption = "X", .hint = "Extend Along X-Axis", .groupIndex = 1});
  YButton = Add<ui::SpeedButton>(
      {.bounds = {40, 30, 21, 21}, .caption = "Y", .hint = "Extend Along Y-Axis", .groupIndex = 1});
  ZButton = Add<ui::SpeedButton>(
      {.bounds = {70, 30, 21, 21}, .caption = "Z", .hint = "Extend Along Z-Axis", .groupIndex = 1, .down = true});
  AxisText = Add<ui::Label>({.bounds = {10, 10, 80, 13}, .caption = "OFFSET AXIS", .font = WindowFont(Yellow)});
  AdjoinText = Add<ui::Label>({.bounds = {140, 54, 46, 13}, .caption = "ADJOIN", .font = WindowFont(Yellow)});
  CreateButton = Add<ui::Button>({.bounds = {115, 80, 71, 21},
                                  .caption = "CREATE",
                                  .hint = "Create Inverted Sectors",
                                  .tabOrder = 0,
                                  .font = WindowFont(ui::Color::System(ui::SystemColor::WindowText)),
                                  .onClick = ui::Handler(this, &TForm1::CreateButtonClick)});
  OffsetBox =
      Add<ui::Edit>({.bounds = {10, 80, 81, 21}, .text = "0.2", .hint = "Offset From Maximum Extents", .tabOrder = 1});
  AdjoinCheckBox = Add<ui::CheckBox>({.bounds = {118, 53, 17, 15},
                                      .caption = "AdjoinCheckBox",
                                      .hint = "Adjoin All New Sectors",
                                      .tabOrder = 2,
                                      .checked = true});
}

void TForm1::UlmarLinkPicDblClick(ui::Object*) { ui::App().OpenUrl(HomePageAddress); }

void TForm1::FormCreate(ui::Object*) {
  try {
    EditorApp = automation::AttachToServer("JED.App");
  } catch (const rtl::Exception&) {
    // Why the connection failed is not told: the user can only start the editor.
    ui::App().ShowMessage("START JED (v8.5+) BEFORE USE");
    ui::App().Terminate();
    return;
  }
  if (VersionBelowRequired(EditorApp.Get("Version"))) {
    ui::App().ShowMessage("REQUIRES JED VERSION 8.5 OR HIGHER");
    ui::App().Terminate();
  }
}

void TForm1::CreateButtonClick(ui::Object*) {
  if (CreateButton->Caption() == "WAIT") return;

  const std::optional<double> length = rtl::TextToFloat(OffsetBox->Text(), UserDecimalSeparator());
  if (!length) {
    ui::App().ShowMessage("INVALID EXTENSION LENGTH");
    OffsetBox->SetFocus();
    return;
  }
  OffsetValue = *length;
  if (!rtl::Greater(OffsetValue, 0.0)) {
    ui::App().ShowMessage("CANNOT HAVE ZERO OR NEGATIVE EXTENSION VALUE");
    OffsetBox->SetFocus();
    return;
  }

  // The caption is the busy flag; it goes back on every way out so that a failed run never locks
  // the command.
  CreateButton->SetCaption("WAIT");
  try {
    CalculateOffset();
    InvertSectors();
  } catch (...) {
    CreateButton->SetCaption("CREATE");
    throw;
  }
  CreateButton->SetCaption("CREATE");
}

void TForm1::CalculateOffset() {
  MaxExtent = 0.0;
  MinExtent = 0.0;
  WalkSelection([this](int32_t index) { PollVertices(index); });
}

void TForm1::PollVertices(int32_t index) {
  FetchSector(CurrentSector, index);
  double x = 0.0, y = 0.0, z = 0.0;
  const int32_t last = LastIndex(CurrentSector.Get("NVertices"));
  for (int64_t v = 0; v <= last; ++v) {
    CurrentSector.Call("GetVertex", static_cast<int32_t>(v), Ref(x), Ref(y), Ref(z));
    const double* c = ChosenCoordinate(*this, x, y, z);
    if (!c) continue;
    if (rtl::Greater(*c, MaxExtent)) MaxExtent = *c;
    if (rtl::Less(*c, MinExtent)) MinExtent = *c;
  }
}

void TForm1::InvertSectors() {
  WalkSelection([this](int32_t& sector) {
    FetchSector(CurrentSector, sector);
    const int32_t surfaces = ToInt32(CurrentSector.Get("NSurfaces"));
    double nx = 0.0, ny = 0.0, nz = 0.0;
    for (int32_t i = 0; i < surfaces; ++i) {
      CurrentSurface.Clear();
      CurrentSurface = CurrentSector.Get("GetSurface", i);
      CurrentSurface.Call("GetNormal", Ref(nx), Ref(ny), Ref(nz));
      const double* component = ChosenCoordinate(*this, nx, ny, nz);
      if (component && rtl::Unequal(*component, 0.0)) AddSector(*component);
    }
  });
}

void TForm1::AddSector(double NormalComponent) {
  // The far plane lies beyond the extent on the side the surface faces away from. It is found before
  // the sector is begun, so that a plane past the range of a double leaves the level as it was.
  const double farPlane = rtl::Less(NormalComponent, 0.0) ? rtl::CheckedSum(MaxExtent, OffsetValue)
                                                          : rtl::CheckedSum(MinExtent, -OffsetValue);

  const int32_t NewSectorIndex = ToInt32(EditorApp.Get("Level").Get("AddSector"));
  OleVariant NewSector;
  FetchSector(NewSector, NewSectorIndex);
  OleVariant NewSurface;

  const int32_t n = ToInt32(CurrentSurface.Get("NVertices"));
  int32_t v = 0;
  double x = 0.0, y = 0.0, z = 0.0;
  const auto fetchSourceVertex = [&](int32_t i) {
    v = ToInt32(CurrentSurface.Get("GetVertex", i));
    CurrentSector.Call("GetVertex", Ref(v), Ref(x), Ref(y), Ref(z));
  };

  // Near ring: the source vertices, as they are (new vertices 0 to n-1).
  for (int32_t i = 0; i < n; ++i) {
    fetchSourceVertex(i);
    NewSector.Call("AddVertex", Ref(x), Ref(y), Ref(z));
  }
  // Far ring: the same points on the far plane (new vertices n to 2n-1).
  for (int32_t i = 0; i < n; ++i) {
    fetchSourceVertex(i);
    if (double* c = ChosenCoordinate(*this, x, y, z)) *c = farPlane;
    NewSector.Call("AddVertex", Ref(x), Ref(y), Ref(z));
  }
  NewSector.Call("Update");

  int32_t t = 0;
  const auto beginSurface = [&] {
    t = ToInt32(NewSector.Get("AddSurface"));
    NewSurface.Clear();
    NewSurface = NewSector.Get("GetSurface", Ref(t));
  };

  // Near face: the source ring reversed.
  beginSurface();
  for (int32_t j = 0; j < n; ++j) NewSurface.Call("InsertVertex", j, n - 1 - j);
  NewSurface.Call("Update");

  // Side faces: each source edge k -> k+1 with its projection; the last one closes the ring.
  for (int32_t k = 0; k < n; ++k) {
    beginSurface();
    NewSurface.Call("InsertVertex", 0, k);
    if (k == n - 1) {
      NewSurface.Call("InsertVertex", 1, 0);
      // The count goes by reference on a copy, so that an editor writing into it cannot change the loops.
      int32_t count = n;
      NewSurface.Call("InsertVertex", 2, Ref(count));
    } else {
      NewSurface.Call("InsertVertex", 1, k + 1);
      NewSurface.Call("InsertVertex", 2, rtl::CheckedAdd(n, k + 1));
    }
    NewSurface.Call("InsertVertex", 3, rtl::CheckedAdd(n, k));
    NewSurface.Call("Update");
  }

  // Far face: the far ring in source order.
  beginSurface();
  for (int32_t l = 0; l < n; ++l) NewSurface.Call("InsertVertex", l, rtl::CheckedAdd(n, l));
  NewSurface.Call("Update");

  NewSector.Call("Update");

  EditorApp.Put("MapMode", 1);
  if (AdjoinCheckBox->Checked()) {
    const int32_t g = ToInt32(NewSector.Get("NSurfaces"));
    for (int32_t m = 0; m < g; ++m) {
      int32_t sector = NewSectorIndex;  // by reference on a copy, as the count above
      EditorApp.Call("SetCurSF", Ref(sector), m);
      EditorApp.Call("SendKey", 0, 65);
    }
  }
  EditorApp.Put("MapMode", 0);
  NewSector.Call("Update");
}

void ReleaseModuleState() {
  Form1 = nullptr;
  CurrentSurface.Clear();
  CurrentSector.Clear();
  EditorApp.Clear();
}
