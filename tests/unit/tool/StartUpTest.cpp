// The main window's start state, its logo, the connection to the editor with the version check, and
// the start-up sequence with its shutdown order.

#include <cctype>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>
#ifdef _WIN32
#include <thread>
#endif

#include "Vorlane.h"
#include "WindowPlaces.h"
#include "automation/DispatchText.h"
#include "tests/support/ToolFixture.h"

namespace tooltest {
namespace {

using ui::headless::Box;

// Font colours that the rows below expect where a control does not use the form's black: yellow
// for the three labels, and a system colour rather than a fixed RGB value for CREATE.
constexpr ui::Color Yellow = ui::Color::Rgb(255, 255, 0);
constexpr ui::Color WindowText = ui::Color::System(ui::SystemColor::WindowText);

// What one control must look like in a window that has just been made. The control is given as a
// function of the form, not as a pointer, because the table is built once while each test has a
// window of its own.
struct ControlRow {
  const char* name;
  std::function<ui::Control*(TForm1&)> control;
  ui::ControlKind kind;
  ui::Bounds bounds;
  std::string text;
  std::string hint;
  int tabOrder;  // -1: not focusable
  ui::Color fontColor;
};

// Creation order is the order of these rows.
const std::vector<ControlRow>& ControlTable() {
  using K = ui::ControlKind;
  // Built on the first call and shared from then on. A control added to the form needs a row at
  // its place in the creation order, since the test below compares the number of controls as well
  // as each position.
  static const std::vector<ControlRow> rows = {
      {"UlmarLinkPic",
       [](TForm1& f) { return f.UlmarLinkPic; },
       K::Image,
       {110, 10, 90, 30},
       "",
       "https://vorlane.example.org/",
       -1,
       ui::Black},
      {"OffsetText", [](TForm1& f) { return f.OffsetText; }, K::Label, {10, 60, 48, 13}, "OFFSET", "", -1, Yellow},
      {"XButton",
       [](TForm1& f) { return f.XButton; },
       K::SpeedButton,
       {10, 30, 21, 21},
       "X",
       "Extend Along X-Axis",
       -1,
       ui::Black},
      {"YButton",
       [](TForm1& f) { return f.YButton; },
       K::SpeedButton,
       {40, 30, 21, 21},
       "Y",
       "Extend Along Y-Axis",
       -1,
       ui::Black},
      {"ZButton",
       [](TForm1& f) { return f.ZButton; },
       K::SpeedButton,
       {70, 30, 21, 21},
       "Z",
       "Extend Along Z-Axis",
       -1,
       ui::Black},
      {"AxisText", [](TForm1& f) { return f.AxisText; }, K::Label, {10, 10, 80, 13}, "OFFSET AXIS", "", -1, Yellow},
      {"AdjoinText", [](TForm1& f) { return f.AdjoinText; }, K::Label, {140, 54, 46, 13}, "ADJOIN", "", -1, Yellow},
      {"CreateButton",
       [](TForm1& f) { return f.CreateButton; },
       K::Button,
       {115, 80, 71, 21},
       "CREATE",
       "Create Inverted Sectors",
       0,
       WindowText},
      {"OffsetBox",
       [](TForm1& f) { return f.OffsetBox; },
       K::Edit,
       {10, 80, 81, 21},
       "0.2",
       "Offset From Maximum Extents",
       1,
       ui::Black},
      {"AdjoinCheckBox",
       [](TForm1& f) { return f.AdjoinCheckBox; },
       K::CheckBox,
       {118, 53, 17, 15},
       "AdjoinCheckBox",
       "Adjoin All New Sectors",
       2,
       ui::Black},
  };
  return rows;
}

using StartState = ToolTest;

TEST_F(StartState, WindowAndEveryControlAsDescribed) {
  TForm1& form = Window();

  EXPECT_EQ(form.Caption(), "Vorlane (ver.1)");
  // The literal position and the constant from the build are checked separately, so moving the
  // window in the form's description means changing this line too.
  EXPECT_EQ(form.BoundsRect(), (ui::Bounds{200, 108, 218, 138}));
  // What edsim's and jedrec's windows keep clear of, read from the form's description by the build.
  const window_places::ToolWindow& place = window_places::kToolWindow;
  EXPECT_EQ(form.BoundsRect(), (ui::Bounds{place.left, place.top, place.width, place.height}));
  EXPECT_EQ(form.BackgroundColor(), ui::Color::Rgb(128, 0, 0));
  EXPECT_EQ(form.FormFont(), (ui::Font{.face = "MS Sans Serif", .height = 11, .bold = true, .color = ui::Black}));
  EXPECT_EQ(form.Icon(), "MAINICON");

  const auto& rows = ControlTable();
  // Stops the test on a mismatch, because the loop uses the row's index on the form's own list and
  // would run past its end if a control were missing.
  ASSERT_EQ(form.Controls().size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const ControlRow& row = rows[i];
    SCOPED_TRACE(row.name);
    ui::Control* control = row.control(form);
    // Compares addresses, so two controls that look alike but were created in swapped order still
    // fail.
    EXPECT_EQ(form.Controls()[i].get(), control) << "created out of order";
    EXPECT_EQ(control->Kind(), row.kind);
    EXPECT_EQ(control->BoundsRect(), row.bounds);
    EXPECT_EQ(control->Text(), row.text);
    EXPECT_EQ(control->Hint(), row.hint);
    EXPECT_EQ(control->TabOrder(), row.tabOrder);
    // The font after inheritance: face, height and weight are the same for every control, and only
    // the colour varies by row.
    const ui::Font& font = control->EffectiveFont();
    EXPECT_EQ(font.face, "MS Sans Serif");
    EXPECT_EQ(font.height, 11);
    EXPECT_TRUE(font.bold);
    EXPECT_EQ(font.color, row.fontColor);
  }

  // Z is down and adjoining is on from the start, so CREATE can be clicked without choosing
  // anything first. AFailedVersionReadIsReportedAndTheWindowWorks relies on this when it expects
  // sectors from the top and bottom faces.
  EXPECT_FALSE(form.XButton->Down());
  EXPECT_FALSE(form.YButton->Down());
  EXPECT_TRUE(form.ZButton->Down());
  EXPECT_TRUE(form.AdjoinCheckBox->Checked());
  EXPECT_EQ(form.UlmarLinkPic->Bitmap(), "LOGO");
  EXPECT_EQ(form.UlmarLinkPic->MouseCursor(), ui::Cursor::HandPoint);
  // Only the controls with a tab order of 0 or more, in that order; the rows marked -1 must not
  // appear here.
  EXPECT_EQ(form.TabSequence(),
            (std::vector<ui::FocusControl*>{form.CreateButton, form.OffsetBox, form.AdjoinCheckBox}));
}

TEST_F(StartState, AxisButtonsAreOneRadioGroup) {
  TForm1& form = Window();
  // Joins the letters of all the buttons that are down, so two pressed at once would show as "XY"
  // and none as an empty string, where a check of a single button could miss either.
  const auto downButtons = [&] {
    std::string down;
    if (form.XButton->Down()) down += "X";
    if (form.YButton->Down()) down += "Y";
    if (form.ZButton->Down()) down += "Z";
    return down;
  };
  // Z is already down here, as Y is at the last click: clicking a pressed button must leave it
  // pressed, so that there is always an axis for CREATE.
  ui::headless::Click(*form.ZButton);
  EXPECT_EQ(downButtons(), "Z");
  ui::headless::Click(*form.XButton);
  EXPECT_EQ(downButtons(), "X");
  ui::headless::Click(*form.YButton);
  EXPECT_EQ(downButtons(), "Y");
  ui::headless::Click(*form.YButton);
  EXPECT_EQ(downButtons(), "Y");
  EXPECT_EQ(ui::headless::Focused(form), nullptr) << "a toggle button took the focus";
}

TEST_F(StartState, LogoOpensTheHomePageOnDoubleClickOnly) {
  simulator::Editor editor;
  TForm1& form = ConnectedWindow(editor);
  // The single click comes first, while the list of opened addresses is still empty; after the
  // double click the list must hold exactly one entry.
  ui::headless::Click(*form.UlmarLinkPic);
  EXPECT_TRUE(ui::headless::OpenedUrls().empty());
  ui::headless::DoubleClick(*form.UlmarLinkPic);
  EXPECT_EQ(ui::headless::OpenedUrls(), std::vector<std::string>{"https://vorlane.example.org/"});
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(editor.Log().Invokes().empty()) << "the logo asked the editor something";
}

// --- Connection and version check ---------------------------------------------------------------------

using Connection = ToolTest;

#ifndef _WIN32
// Natively the stand-ins' registration table plays the registry, so every failure can be staged.
TEST_F(Connection, EveryFailureToAttachGivesOneBoxAndATerminationRequest) {
  const CLSID clsid = simulator::kEditorClassId;
  // Each stage registers a different obstacle under the editor's name: nothing at all, a server
  // whose start returns an error, and an object that starts but has no IDispatch. The tool must
  // answer all three in the same way.
  const std::vector<std::pair<const char*, std::function<void()>>> failures = {
      {"not registered", [] {}},
      {"server fails to start", [&] { standin::RegisterFailingServer(u"JED.App", clsid, CO_E_SERVER_EXEC_FAILURE); }},
      {"object refuses IDispatch", [&] { standin::RegisterServerWithoutDispatch(u"JED.App", clsid); }},
  };
  for (const auto& [label, stage] : failures) {
    // Asking for Version without a connection would add an error report to the one box.
    SCOPED_TRACE(label);
    // Every row needs a fresh start, or the box and the quit request of the row before would be
    // counted again. The registrations are cleared before stage() runs, since clearing them
    // afterwards would remove what it has just set up.
    ui::headless::Reset();
    ui::App().SetTitle("Vorlane");
    standin::ClearRegistrations();
    stage();

    // The tool tries to attach while the form is being created, so the box and the quit request
    // can be checked right away, without running a message loop.
    ui::App().CreateForm(Form1);

    EXPECT_EQ(Boxes(), std::vector<Box>{Message("START JED (v8.5+) BEFORE USE")});
    EXPECT_TRUE(ui::headless::QuitPending());
    EXPECT_TRUE(EditorApp.IsEmpty());
  }
}
#endif

// Runs means no box and no request to quit, TooOld one message and a request to quit, and Error
// one error report with the window left open.
enum class Outcome { Runs, TooOld, Error };

// The version is a function so that the variant is made inside the running test and not with the
// table, which is already needed when the tests are registered. Only Error rows fill in errorText,
// and rows that name no separator are read with a full stop.
struct VersionCase {
  const char* label;
  std::function<OleVariant()> version;
  Outcome outcome;
  std::string errorText = {};
  std::string decimalSeparator = ".";
};

const std::vector<VersionCase>& VersionCases() {
  static const std::vector<VersionCase> cases = {
      {"currency 0.85", [] { return CyVariant(8500); }, Outcome::Runs},
      {"currency 0.8499", [] { return CyVariant(8499); }, Outcome::TooOld},
      {"integer 1", [] { return I4Variant(1); }, Outcome::Runs},
      {"integer 0", [] { return I4Variant(0); }, Outcome::TooOld},
      {"integer -1", [] { return I4Variant(-1); }, Outcome::TooOld},
      {"16-bit integer 1", [] { return I2Variant(1); }, Outcome::Runs},
      {"byte 1", [] { return UI1Variant(1); }, Outcome::Runs},
      {"byte 0", [] { return UI1Variant(0); }, Outcome::TooOld},
      {"double 0.86", [] { return R8Variant(0.86); }, Outcome::Runs},
      {"double 8.5", [] { return R8Variant(8.5); }, Outcome::Runs},
      {"double 0.85", [] { return R8Variant(0.85); }, Outcome::TooOld},
      {"double 0.8499", [] { return R8Variant(0.8499); }, Outcome::TooOld},
      {"double just above 0.85", [] { return R8Variant(0.8500000000000001); }, Outcome::Runs},
      {"single 0.85", [] { return R4Variant(0.85f); }, Outcome::Runs},
      {"single 0.8499", [] { return R4Variant(0.8499f); }, Outcome::TooOld},
      {"date 0.86", [] { return DateVariant(0.86); }, Outcome::Runs},
      {"date 0.85", [] { return DateVariant(0.85); }, Outcome::TooOld},
      {"text 0.85", [] { return TextVariant("0.85"); }, Outcome::Runs},
      {"text 0.8499", [] { return TextVariant("0.8499"); }, Outcome::TooOld},
      // The other mark is the thousands separator: 85.
      {"text 0,85 with the full stop separator, read as 85", [] { return TextVariant("0,85"); }, Outcome::Runs},
      {"text 0,85 with the comma separator", [] { return TextVariant("0,85"); }, Outcome::Runs, {}, ","},
      {"text 0,8499 with the comma separator", [] { return TextVariant("0,8499"); }, Outcome::TooOld, {}, ","},
      {"text 0.85 with the comma separator, read as 85", [] { return TextVariant("0.85"); }, Outcome::Runs, {}, ","},
      {"null", [] { return NullVariant(); }, Outcome::TooOld},
      {"true", [] { return BoolVariant(true); }, Outcome::TooOld},
      {"false", [] { return BoolVariant(false); }, Outcome::TooOld},
      {"text that is no number", [] { return TextVariant("8.5 beta"); }, Outcome::Error,
       "Invalid variant type conversion."},
      {"empty", [] { return OleVariant(); }, Outcome::Error, "Invalid variant operation."},
      {"error value", [] { return ErrorVariant(DISP_E_PARAMNOTFOUND); }, Outcome::Error, "Invalid variant operation."},
      {"double NaN", [] { return R8Variant(std::numeric_limits<double>::quiet_NaN()); }, Outcome::Error,
       "Invalid floating point operation."},
  };
  return cases;
}

// The parameter is an index into VersionCases(), from which both the test body and the name
// generator look up their row.
class VersionCheck : public ToolTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(VersionCheck, ByKindOfValue) {
  const VersionCase& row = VersionCases()[GetParam()];
  SCOPED_TRACE(row.label);
  // Must be in place before the form is created, because that is when a text version is converted:
  // "0,85" gives 85 with the full stop as separator and 0.85 with the comma. Where the separator
  // cannot be set, the row is skipped, as its expected outcome would not hold.
  const WithDecimalSeparator locale(row.decimalSeparator);
  if (!locale.Applies()) GTEST_SKIP() << "written for the decimal separator " << row.decimalSeparator;
  simulator::Editor editor;
  editor.SetVersion(row.version());
  RegisterEditor(editor);

  ui::App().CreateForm(Form1);

  // The whole log is compared, so the version must be read exactly once and nothing else may be
  // asked of the editor during start-up.
  EXPECT_EQ(editor.Log().Invokes(),
            std::vector<std::string>{"MG app.Version -> " + automation::DescribeVariant(editor.Version().Value())});
  EXPECT_FALSE(EditorApp.IsEmpty()) << "the connection is kept whatever the version";
  switch (row.outcome) {
    case Outcome::Runs:
      EXPECT_TRUE(Boxes().empty());
      EXPECT_FALSE(ui::headless::QuitPending());
      break;
    case Outcome::TooOld:
      EXPECT_EQ(Boxes(), std::vector<Box>{Message("REQUIRES JED VERSION 8.5 OR HIGHER")});
      EXPECT_TRUE(ui::headless::QuitPending());
      break;
    case Outcome::Error:
      EXPECT_EQ(Boxes(), std::vector<Box>{ErrorReport(row.errorText)});
      EXPECT_FALSE(ui::headless::QuitPending());
      break;
  }
}

// The end of the range is exclusive, so the indices run from 0 to the last row and a new row is
// picked up without a change here.
INSTANTIATE_TEST_SUITE_P(EveryKind, VersionCheck, ::testing::Range<size_t>(0, VersionCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them to be unique, so labels must still differ after
                           // the replacement: "integer 1" becomes integer_1 and "integer -1"
                           // becomes integer__1. The cast is there because isalnum is undefined
                           // for negative char values.
                           for (const char c : std::string(VersionCases()[info.param].label)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

TEST_F(Connection, AFailedVersionReadIsReportedAndTheWindowWorks) {
  simulator::Editor editor;
  // Gives CREATE something to work on later: one box, made the current sector, with nothing
  // selected.
  simulator::AddBox(editor.GetLevel(), {0, 0, 0}, {1, 1, 1});
  editor.GetDocument().currentSector = 0;
  // Only the first read of Version fails. The space and line break at the end of the description
  // must be gone from the report expected below.
  editor.Faults().FailCall("Version", 1, {DISP_E_EXCEPTION, "Version is not available now. \r\n"});
  RegisterEditor(editor);

  ui::App().CreateForm(Form1);
  EXPECT_EQ(Boxes(), std::vector<Box>{ErrorReport("Version is not available now.")});
  EXPECT_FALSE(ui::headless::QuitPending());

  ui::headless::Click(*Form1->CreateButton);
  // Still the one box from start-up, so CREATE added no error of its own. The count below is the
  // original box plus two new sectors, 1 + 2 = 3.
  EXPECT_EQ(Boxes().size(), 1u) << Boxes().back().text;
  EXPECT_EQ(editor.GetLevel().SectorCount(), 3) << "the top and bottom faces give one sector each";
}

// --- The start-up sequence ---------------------------------------------------------------------------
// Natively, where the stand-ins tell how deep COM is initialised.
#ifndef _WIN32

class StartUp : public ToolTest {
protected:
  // The state at the moment an editor's last reference goes. The defaulted comparison lets a test
  // check the whole list at once, including its order.
  struct Release {
    std::string what;
    int comDepth;
    bool windowAlive;
    friend bool operator==(const Release&, const Release&) = default;
  };
  // The state has to be noted inside the callback, because by the time RunVorlane returns COM is
  // closed again. The callback keeps a pointer to the fixture, which outlives the editors since
  // they are local to the test body.
  void WatchLastRelease(simulator::Editor& editor, const std::string& what) {
    editor.OnLastRelease([this, what] {
      releases_.push_back({what, standin::CoInitializeDepth(), ui::App().MainForm() != nullptr});
    });
  }
  std::vector<Release> releases_;
};

TEST_F(StartUp, ReleasesInOrderAfterTheWindowAndBeforeCom) {
  // Three editors, so that each reference's last release can be told apart.
  simulator::Editor app, sectorOwner, surfaceOwner;
  simulator::AddBox(sectorOwner.GetLevel(), {0, 0, 0}, {1, 1, 1});
  simulator::AddBox(surfaceOwner.GetLevel(), {0, 0, 0}, {1, 1, 1});
  RegisterEditor(app);
  WatchLastRelease(app, "EditorApp");
  WatchLastRelease(sectorOwner, "CurrentSector");
  WatchLastRelease(surfaceOwner, "CurrentSurface");
  // The fixture may already have initialised COM, so depths are compared with this value and not
  // with zero.
  const int depthBefore = standin::CoInitializeDepth();

  bool focusOnCreate = false;
  // Posted before RunVorlane, so its message loop runs this once the window is up. It notes the
  // focus first, then fills the two globals as if the tool had been used, and closes the window,
  // which ends the loop.
  ui::headless::Post([&] {
    focusOnCreate = ui::headless::Focused(*Form1) == Form1->CreateButton;
    // A variable and not a literal, because Ref passes the argument by reference.
    int32_t zero = 0;
    CurrentSector = sectorOwner.Application().Get("Level").Get("GetSector", automation::Ref(zero));
    CurrentSurface =
        surfaceOwner.Application().Get("Level").Get("GetSector", automation::Ref(zero)).Get("GetSurface", 0);
    ui::headless::CloseWindow(*Form1);
  });
  const int exitCode = RunVorlane();

  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(focusOnCreate) << "the first activation did not focus CREATE";
  EXPECT_EQ(ui::App().Title(), "Vorlane");
  EXPECT_EQ(ui::headless::LastLoopEnd(), ui::headless::LoopEnd::QuitRequest);
  // RunVorlane adds one level of its own. If the depth was 1 before, each release must see 2, and
  // it must be 1 again afterwards; a reference released after COM was closed would show the lower
  // number.
  const int comOpen = depthBefore + 1;
  EXPECT_EQ(releases_,
            (std::vector<Release>{
                {"CurrentSurface", comOpen, false}, {"CurrentSector", comOpen, false}, {"EditorApp", comOpen, false}}));
  EXPECT_EQ(standin::CoInitializeDepth(), depthBefore);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(StartUp, WithoutTheEditorEndsAfterOneBoxWithExitCodeZero) {
  const int depthBefore = standin::CoInitializeDepth();
  // No editor is registered here, so creating the form already asks to quit and the loop ends
  // without a window being closed by hand. The depth check shows that COM is closed on this path
  // too.
  const int exitCode = RunVorlane();
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(Boxes(), std::vector<Box>{Message("START JED (v8.5+) BEFORE USE")});
  EXPECT_EQ(ui::headless::LastLoopEnd(), ui::headless::LoopEnd::QuitRequest);
  EXPECT_EQ(standin::CoInitializeDepth(), depthBefore);
}

TEST_F(StartUp, TooOldAnEditorEndsAfterOneBoxWithExitCodeZero) {
  simulator::Editor editor;
  // The double nearest to 0.85, which is just under the limit, as in the version table.
  editor.SetVersion(R8Variant(0.85));
  RegisterEditor(editor);
  EXPECT_EQ(RunVorlane(), 0);
  EXPECT_EQ(Boxes(), std::vector<Box>{Message("REQUIRES JED VERSION 8.5 OR HIGHER")});
  EXPECT_EQ(ui::headless::LastLoopEnd(), ui::headless::LoopEnd::QuitRequest);
  // The connection was made before the version was refused, so this checks that its references are
  // all released by the time RunVorlane returns.
  EXPECT_EQ(editor.LiveObjects(), 0);
}

#else

// A thread in the multithreaded apartment cannot enter a single-threaded one; the tool then runs without
// one, and must not take the thread out of the apartment it was in.
TEST_F(ToolTest, StartUpLeavesAnApartmentItCouldNotEnterAlone) {
  // A thread of its own, since an apartment belongs to a thread and the test runner's must not be
  // changed.
  std::thread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(RunVorlane(), 0);
    // S_FALSE means that COM was already initialised on this thread. Had the tool called
    // CoUninitialize after its own failed attempt, the count would have dropped to zero and this
    // call would return S_OK.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE) << "no longer in the multithreaded apartment";
    // One for each of the two successful calls above, as S_FALSE counts as a success that has to
    // be balanced as well.
    CoUninitialize();
    CoUninitialize();
  }).join();
  // Read only after join, when the other thread can no longer add a box.
  EXPECT_EQ(Boxes(), std::vector<Box>{Message("START JED (v8.5+) BEFORE USE")});
}

#endif  // !_WIN32

}  // namespace
}  // namespace tooltest
