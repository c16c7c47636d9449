/*
 * Exercises the toolkit's behaviour through the headless backend: tests post messages, click and
 * type, then read back the focus, the boxes shown, the addresses opened and any pending quit
 * request. Application and backend state are shared by the whole process, so the fixture resets
 * the backend before and after each test. A test creates the form first and, where the focus or
 * visibility matters, shows it by running the message loop, which returns to the test once the
 * posted messages are served.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "SampleForm.h"
#include "rtl/Exception.h"
#include "ui/Toolkit.h"
#include "ui/headless/Headless.h"

namespace {

namespace headless = ui::headless;
using headless::Box;
using ui::backend::BoxKind;

using sample::BoldFont;
using sample::SampleForm;
using sample::YellowFont;

class Toolkit : public testing::Test {
protected:
  void SetUp() override {
    headless::Reset();
    ui::App().SetTitle("Vorlane");
  }
  void TearDown() override {
    // The callback is static and outlives the form, while tests give it lambdas that refer to
    // their own local variables; left in place it would run in the next test with those gone.
    SampleForm::onCreate = nullptr;
    headless::Reset();
  }
  // CreateForm takes the pointer by reference and sets it before OnCreate runs, so a handler can
  // already use form.
  SampleForm& Create() {
    ui::App().CreateForm(form);
    return *form;
  }
  // Shows the form as Run does before it serves messages.
  static void Show() {
    // The empty message gives the loop something to serve before it returns.
    headless::Post([] {});
    ui::App().Run();
  }
  SampleForm& CreateAndShow() {
    Create();
    Show();
    return *form;
  }

  SampleForm* form = nullptr;
};

TEST_F(Toolkit, CreateFormRunsOnCreateOnceAfterEveryControlAndBeforeTheWindowIsShown) {
  SampleForm* seenByHandler = nullptr;
  // form is read when the handler runs, not when the lambda is made, so a pointer set too late
  // would show up as null here.
  SampleForm::onCreate = [&] { seenByHandler = form; };
  Create();
  EXPECT_EQ(form->events, std::vector<std::string>{"create"});
  EXPECT_EQ(form->createSender, form);
  EXPECT_EQ(seenByHandler, form) << "the reference is set before OnCreate runs";
  EXPECT_EQ(form->controlsAtCreate, 8u);
  EXPECT_FALSE(form->visibleAtCreate);
  EXPECT_EQ(ui::App().MainForm(), form);
  EXPECT_FALSE(form->Visible());
}

TEST_F(Toolkit, StartStateFollowsTheDescriptors) {
  Create();
  EXPECT_TRUE(form->Z->Down());
  EXPECT_FALSE(form->X->Down());
  EXPECT_FALSE(form->Y->Down());
  EXPECT_EQ(form->Box->Text(), "0.2");
  EXPECT_TRUE(form->Check->Checked());
  EXPECT_EQ(form->Go->Caption(), "GO");
  EXPECT_EQ(form->Caption->BoundsRect(), (ui::Bounds{10, 60, 48, 13}));
  EXPECT_EQ(form->Caption->EffectiveFont(), YellowFont);
  EXPECT_EQ(form->Check->EffectiveFont(), BoldFont) << "controls without a font take the form's";
  EXPECT_EQ(form->Picture->Hint(), "home page");
  EXPECT_EQ(form->Caption->Hint(), "");
}

TEST_F(Toolkit, RadioGroupKeepsExactlyOneButtonDown) {
  Create();
  // Spells out the buttons that are down: two would read "XZ" and none would read "", so one
  // comparison covers the whole group.
  auto downs = [&] {
    return std::string(form->X->Down() ? "X" : "") + (form->Y->Down() ? "Y" : "") + (form->Z->Down() ? "Z" : "");
  };
  headless::Click(*form->X);
  EXPECT_EQ(downs(), "X");
  headless::Click(*form->X);
  EXPECT_EQ(downs(), "X") << "pressing the down button leaves it down";
  headless::Click(*form->Y);
  EXPECT_EQ(downs(), "Y");
  form->Y->SetDown(false);
  EXPECT_EQ(downs(), "Y") << "a group is never left without a button down";
  form->Z->SetDown(true);
  EXPECT_EQ(downs(), "Z");
}

class GroupsForm : public ui::Form {
public:
  GroupsForm() : ui::Form({.bounds = {0, 0, 200, 100}}) {
    // A1 and A2 both ask to be down in group 1, and the one added later keeps it. Loose has no
    // group, so its request is dropped.
    A1 = Add<ui::SpeedButton>({.caption = "A1", .groupIndex = 1, .down = true});
    B1 = Add<ui::SpeedButton>({.caption = "B1", .groupIndex = 2, .down = true});
    A2 = Add<ui::SpeedButton>({.caption = "A2", .groupIndex = 1, .down = true});
    Loose = Add<ui::SpeedButton>({.caption = "Loose", .down = true});
  }
  ui::SpeedButton *A1, *B1, *A2, *Loose;
};

TEST_F(Toolkit, GroupsAreIndependentAndALaterDownButtonWinsItsGroup) {
  GroupsForm* groups = nullptr;
  ui::App().CreateForm(groups);
  EXPECT_FALSE(groups->A1->Down());
  EXPECT_TRUE(groups->A2->Down());
  EXPECT_TRUE(groups->B1->Down());
  EXPECT_FALSE(groups->Loose->Down()) << "a button outside any group does not stay down";
  headless::Click(*groups->A1);
  EXPECT_TRUE(groups->A1->Down());
  EXPECT_FALSE(groups->A2->Down());
  EXPECT_TRUE(groups->B1->Down());
  headless::Click(*groups->Loose);
  EXPECT_FALSE(groups->Loose->Down());
}

TEST_F(Toolkit, FirstShowFocusesTheFirstControlInTabOrderAndTabWalksTheTabOrder) {
  Create();
  EXPECT_EQ(headless::Focused(*form), nullptr);
  Show();
  ASSERT_EQ(headless::Focused(*form), form->Go);
  EXPECT_TRUE(form->Go->Focused());
  headless::PressTab();
  EXPECT_EQ(headless::Focused(*form), form->Box);
  headless::PressTab();
  EXPECT_EQ(headless::Focused(*form), form->Check);
  headless::PressTab();
  EXPECT_EQ(headless::Focused(*form), form->Go) << "Tab wraps around";
  // Walks backwards, here from the first control round to the last.
  headless::PressTab(true);
  EXPECT_EQ(headless::Focused(*form), form->Check);
}

TEST_F(Toolkit, SpeedButtonsLabelsAndPicturesNeverTakeTheFocus) {
  CreateAndShow();
  headless::Click(*form->X);
  headless::Click(*form->Caption);
  headless::Click(*form->Picture);
  EXPECT_EQ(headless::Focused(*form), form->Go);
  EXPECT_TRUE(form->events == std::vector<std::string>({"create"})) << "a single click on the picture does nothing";
}

TEST_F(Toolkit, EditSelectsAllOnKeyboardAndProgramFocusButNotOnAClick) {
  CreateAndShow();
  headless::PressTab();
  EXPECT_EQ(headless::EditSelection(*form->Box), (headless::Selection{0, 3})) << "tabbed in";
  // Selection holds a start and a length: {0, 3} is all of "0.2" and {3, 0} is a caret after it.
  // Clicking Check first takes the focus away, so that the click on Box is what brings it back.
  headless::Click(*form->Check);
  headless::Click(*form->Box);
  EXPECT_EQ(headless::EditSelection(*form->Box), (headless::Selection{3, 0})) << "clicked";
  headless::Click(*form->Go);
  form->Box->SetFocus();
  EXPECT_EQ(headless::Focused(*form), form->Box);
  EXPECT_EQ(headless::EditSelection(*form->Box), (headless::Selection{0, 3})) << "focused by the program";
}

TEST_F(Toolkit, TypingReplacesTheSelection) {
  CreateAndShow();
  headless::PressTab();
  headless::Type("1.5");
  EXPECT_EQ(form->Box->Text(), "1.5");
  // The click leaves the caret at the end with nothing selected, so "0" is appended to "1.5".
  headless::Click(*form->Box);
  headless::Type("0");
  EXPECT_EQ(form->Box->Text(), "1.50");
  form->Box->SetText("7");
  EXPECT_EQ(form->Box->Text(), "7");
  headless::PressTab();
  // The focus has moved on to Check, which takes no text; the headless backend throws rather than
  // dropping the characters.
  EXPECT_THROW(headless::Type("x"), std::logic_error);
}

TEST_F(Toolkit, SpaceClicksTheFocusedButtonOrCheckBoxAndEnterOnlyTheFocusedButton) {
  CreateAndShow();
  headless::PressSpace();
  headless::PressEnter();
  EXPECT_EQ(form->Count("go"), 2);
  headless::PressTab();
  headless::PressEnter();
  EXPECT_EQ(form->Count("go"), 2) << "no default button";
  headless::PressTab();
  // Check starts checked, so Space clears it and the click after that sets it again.
  headless::PressSpace();
  EXPECT_FALSE(form->Check->Checked());
  headless::Click(*form->Check);
  EXPECT_TRUE(form->Check->Checked());
}

TEST_F(Toolkit, AnErrorInAHandlerIsReportedOnceAndTheProgramGoesOn) {
  Create();
  struct Row {
    const char* label;
    std::function<void()> raise;
    const char* shown;
  };
  // Each row throws a different kind of object. A full stop is added only where the last character
  // calls for one, so "disk full!" stays as it is; an object that is not a std::exception carries
  // no text and gets a fixed one.
  const Row rows[] = {
      {"toolkit error", [] { throw rtl::Exception("Integer overflow"); }, "Integer overflow."},
      {"standard error", [] { throw std::runtime_error("disk full!"); }, "disk full!"},
      {"not a std::exception", [] { throw 42; }, "Unknown error."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const auto before = headless::Boxes().size();
    form->onGo = row.raise;
    headless::Click(*form->Go);
    ASSERT_EQ(headless::Boxes().size(), before + 1);
    EXPECT_EQ(headless::Boxes().back(), (Box{BoxKind::Error, "Vorlane", row.shown}));
  }
  form->onGo = nullptr;
  headless::Click(*form->Go);
  EXPECT_EQ(headless::Boxes().size(), 3u) << "the next click runs normally";
  // Three clicks that threw and one that did not.
  EXPECT_EQ(form->Count("go"), 4);
}

TEST_F(Toolkit, AnErrorInOnCreateIsReportedAndCreationContinues) {
  SampleForm::onCreate = [] { throw rtl::Exception("Invalid variant operation"); };
  Create();
  EXPECT_EQ(headless::Boxes(), std::vector<Box>({{BoxKind::Error, "Vorlane", "Invalid variant operation."}}));
  EXPECT_EQ(ui::App().MainForm(), form);
  EXPECT_FALSE(headless::QuitPending());
  headless::Click(*form->Go);
  EXPECT_EQ(form->events.back(), "go");
}

TEST_F(Toolkit, AQuitRequestedDuringCreationLetsRunShowTheWindowAndEnd) {
  SampleForm::onCreate = [] {
    ui::App().ShowMessage("START FIRST");
    ui::App().Terminate();
  };
  // Starts true so that the check below fails if the box hook is never called.
  bool quitPendingDuringBox = true;
  headless::OnBox([&](const Box&) { quitPendingDuringBox = headless::QuitPending(); });
  Create();
  EXPECT_FALSE(quitPendingDuringBox) << "the request follows the dismissed box";
  EXPECT_EQ(headless::Boxes(), std::vector<Box>({{BoxKind::Message, "Vorlane", "START FIRST"}}));
  EXPECT_TRUE(headless::QuitPending());
  EXPECT_FALSE(form->Visible());
  // Run shows the window before it acts on the pending request, and ending the loop uses the
  // request up.
  ui::App().Run();
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(headless::LastLoopEnd(), headless::LoopEnd::QuitRequest);
  EXPECT_FALSE(headless::QuitPending());
}

TEST_F(Toolkit, TerminateClosesNothingAndTheLoopReachesItAfterThePostedMessages) {
  Create();
  std::vector<std::string> served;
  headless::Post([&] {
    served.push_back("first");
    // The request does not overtake what is already queued: the second message was posted before
    // the loop began, so it is still served.
    ui::App().Terminate();
  });
  headless::Post([&] { served.push_back("second"); });
  ui::App().Run();
  EXPECT_EQ(served, std::vector<std::string>({"first", "second"}));
  EXPECT_EQ(headless::LastLoopEnd(), headless::LoopEnd::QuitRequest);
  EXPECT_TRUE(form->Visible()) << "the request closed nothing";
}

TEST_F(Toolkit, ClosingTheMainWindowIsATerminationRequest) {
  CreateAndShow();
  EXPECT_FALSE(headless::QuitPending());
  headless::CloseWindow(*form);
  EXPECT_TRUE(headless::QuitPending());
  EXPECT_FALSE(form->Visible());
  ui::App().Run();
  EXPECT_EQ(headless::LastLoopEnd(), headless::LoopEnd::QuitRequest);
}

TEST_F(Toolkit, ClosingAnotherFormRequestsNothing) {
  Create();
  GroupsForm* other = nullptr;
  ui::App().CreateForm(other);
  // The first form created stays the main one, and the closing of another form does not end the
  // program.
  EXPECT_EQ(ui::App().MainForm(), form);
  other->Close();
  EXPECT_FALSE(headless::QuitPending());
}

TEST_F(Toolkit, MessageBoxesAndOpenedAddressesAreRecordedInOrder) {
  Create();
  form->onPicture = [] { ui::App().OpenUrl("https://example.org/"); };
  ui::App().ShowMessage("INVALID EXTENSION LENGTH");
  ui::App().ShowException(rtl::Exception("Call failed"));
  headless::DoubleClick(*form->Picture);
  // Only the error report goes through the full stop rule; the plain message is shown as given.
  EXPECT_EQ(headless::Boxes(), std::vector<Box>({{BoxKind::Message, "Vorlane", "INVALID EXTENSION LENGTH"},
                                                 {BoxKind::Error, "Vorlane", "Call failed."}}));
  EXPECT_EQ(headless::OpenedUrls(), std::vector<std::string>{"https://example.org/"});
}

TEST_F(Toolkit, ButtonCaptionCanBeChangedByTheProgram) {
  Create();
  form->onGo = [&] {
    form->Go->SetCaption("WAIT");
    EXPECT_EQ(form->Go->Caption(), "WAIT");
  };
  headless::Click(*form->Go);
  form->Go->SetCaption("GO");
  EXPECT_EQ(form->Go->Caption(), "GO");
}

TEST_F(Toolkit, DensityScalesControlsAndFontsButNotTheWindow) {
  headless::SetDensity(120, 16);
  Create();
  EXPECT_EQ(form->BoundsRect(), (ui::Bounds{200, 108, 218, 138}));
  // The form's font follows the ppi: 11 * 120 / 96 is 13.75, so 14. Caption's own font follows the
  // text height: 11 * 16 / 13 is 13.54, which also rounds to 14.
  EXPECT_EQ(form->FormFont().height, 14);
  EXPECT_EQ(form->Check->EffectiveFont().height, 14) << "takes the form's font";
  EXPECT_EQ(form->Caption->EffectiveFont().height, 14) << "own font, scaled by 16/13";
  EXPECT_EQ(form->Caption->BoundsRect(), (ui::Bounds{12, 74, 59, 16}));
  // 115 * 16 / 13 is 141.5 and 71 * 16 / 13 is 87.4, giving 142 and 87. Each position and length
  // is rounded by itself.
  EXPECT_EQ(form->Go->BoundsRect(), (ui::Bounds{142, 98, 87, 26}));
  // Scaling the design height 21 would give 26; the text height 16 plus 8 gives 24 instead.
  EXPECT_EQ(form->Box->BoundsRect(), (ui::Bounds{12, 98, 100, 24})) << "the edit box's height follows its font";
}

TEST_F(Toolkit, EditHeightAtTheDesignDensityIsTheLaidOutOne) {
  Create();
  EXPECT_EQ(form->Box->BoundsRect(), (ui::Bounds{10, 80, 81, 21}));
}

TEST_F(Toolkit, ScrollBarsAppearWhenTheClientAreaIsSmallerThanTheControls) {
  Create();
  // Picture reaches furthest right, 110 + 90 = 200, and Go and Box furthest down, 80 + 21 = 101.
  EXPECT_EQ(form->ControlsExtent(), (ui::Size{200, 101}));
  EXPECT_EQ(headless::ScrollBars(*form), (ui::ScrollBarsNeeded{false, false}));
  headless::ResizeClient(*form, {120, 60});
  EXPECT_EQ(headless::ScrollBars(*form), (ui::ScrollBarsNeeded{true, true}));
  EXPECT_EQ(form->Go->BoundsRect(), (ui::Bounds{115, 80, 71, 21})) << "controls keep their places";
}

}  // namespace
