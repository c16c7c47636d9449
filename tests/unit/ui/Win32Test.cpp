// The Win32 backend's real windows, inspected as an outside program would: classes, styles, places,
// tooltips, and what clicks and keys do. Needs a display (run under Xvfb).

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <deque>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "SampleForm.h"
#include "ui/Toolkit.h"
#include "ui/win32/WindowClasses.h"
#include "win32/Handles.h"

namespace {

using sample::SampleForm;

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

// Walks the direct children in z-order. The tests count on this being the order in which the
// controls were created, because child i is paired with Controls()[i].
std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

ui::Bounds PlaceOf(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  // A RECT is laid out as two POINTs, so both corners are mapped from the screen into the parent's
  // client area in one call; the result can then be compared with a control's bounds.
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Callback for EnumThreadWindows: stores the first tooltip window through found and ends the walk
// by returning FALSE. With no match nothing is written, so the caller has to start from a null
// handle.
BOOL CALLBACK FindTooltip(HWND window, LPARAM found) {
  if (ClassOf(window) != TOOLTIPS_CLASSW) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// Message boxes are dialogs, and "#32770" is the system's window class for dialogs. Works as
// FindTooltip does, but passes over hidden windows.
BOOL CALLBACK FindMessageBox(HWND window, LPARAM found) {
  if (ClassOf(window) != L"#32770" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

LONG StyleOf(HWND hwnd) { return GetWindowLongW(hwnd, GWL_STYLE); }

// Gives the start and the end of the selection, not a length: {0, 3} covers "0.2", and a bare
// caret has both equal.
std::pair<DWORD, DWORD> EditSelection(HWND edit) {
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

// Posts a press and release of the left button at a point of the window, as a click or the second
// click of a double click.
void PostClick(HWND window, UINT press = WM_LBUTTONDOWN, int x = 5, int y = 5) {
  // Posted messages wait until the loop fetches them, so nothing has happened yet when this
  // returns; the effect has to be checked in a later step. The point is in the window's client
  // coordinates.
  PostMessageW(window, press, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Steps run one per timer tick inside the application's message loop; messages a step posts are
// served before the next step, since timers come last in the queue. After the last step the loop
// is asked to end.
std::deque<std::function<void()>> steps;

void CALLBACK NextStep(HWND, UINT, UINT_PTR, DWORD) {
  if (steps.empty()) {
    ui::App().Terminate();
    return;
  }
  // The step leaves the queue before it runs. A step may open a message box, whose own loop goes
  // on dispatching timer ticks and so enters this function again; that inner call must find the
  // next step, not the one still running.
  auto step = std::move(steps.front());
  steps.pop_front();
  step();
}

class Win32Toolkit : public testing::Test {
protected:
  void SetUp() override {
    ui::App().SetTitle("Vorlane");
    ui::App().CreateForm(form);
    // The window is looked up through the system rather than taken from the toolkit. A failed
    // ASSERT in SetUp keeps the test body from running with a null window or a child list that
    // does not match the controls.
    hwnd = FindWindowW(ui::win32::FormClassName, L"Sample");
    ASSERT_NE(hwnd, nullptr);
    children = Children(hwnd);
    ASSERT_EQ(children.size(), form->Controls().size());
  }
  void TearDown() override {
    // The forms go first, so that messages left over from destroying their windows are drained as
    // well. A WM_QUIT that stayed in the queue would end the next test's loop before its script
    // had run.
    ui::App().DestroyForms();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }  // a quit request left by a test
  }
  // Relies on children and Controls() having the same order; returns null for a control that is
  // not on the form.
  HWND Child(const ui::Control* control) const {
    for (std::size_t i = 0; i < children.size(); ++i)
      if (form->Controls()[i].get() == control) return children[i];
    return nullptr;
  }
  // Runs the loop (which shows the form) through `script`; false when the loop ended before it.
  static bool Run(std::deque<std::function<void()>> script) {
    steps = std::move(script);
    // Without a window the timer belongs to the thread, and its ticks reach NextStep when a
    // message loop dispatches them. SetTimer picks the id, which KillTimer needs.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &NextStep);
    ui::App().Run();
    KillTimer(nullptr, timer);
    // Read before the clear: steps still waiting mean that something else ended the loop. Clearing
    // them drops lambdas that refer to the test's variables.
    const bool completed = steps.empty();
    steps.clear();
    return completed;
  }

  SampleForm* form = nullptr;
  HWND hwnd = nullptr;
  std::vector<HWND> children;
};

TEST_F(Win32Toolkit, FormIsAHiddenSizeableTopLevelWindowAtItsBoundsUntilRun) {
  EXPECT_EQ(ClassOf(hwnd), L"VorlaneForm");
  EXPECT_EQ(StyleOf(hwnd) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_EQ(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  // The outer rectangle equals the form's design bounds whatever the display's density, since the
  // window itself is not scaled.
  EXPECT_EQ(rect.left, 200);
  EXPECT_EQ(rect.top, 108);
  EXPECT_EQ(rect.right - rect.left, 218);
  EXPECT_EQ(rect.bottom - rect.top, 138);
  EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0) << "the icon resource is in this program";
}

TEST_F(Win32Toolkit, TheTaskbarEntryIsAnApplicationWindowCaptionedWithTheTitle) {
  HWND application = GetWindow(hwnd, GW_OWNER);
  ASSERT_NE(application, nullptr) << "an owned form has no taskbar entry of its own";
  EXPECT_EQ(ClassOf(application), ui::win32::ApplicationClassName);
  wchar_t text[32] = {};
  GetWindowTextW(application, text, 32);
  EXPECT_STREQ(text, L"Vorlane");
  ui::App().SetTitle("Renamed");
  GetWindowTextW(application, text, 32);
  EXPECT_STREQ(text, L"Renamed");
  ui::App().SetTitle("Vorlane");
  EXPECT_FALSE(IsWindowVisible(application)) << "no entry before the main form shows";
  RECT rect{};
  GetWindowRect(application, &rect);
  // A visible window without size has a taskbar entry but nothing to see on the screen.
  EXPECT_EQ(rect.right - rect.left, 0);
  EXPECT_EQ(rect.bottom - rect.top, 0);
  EXPECT_TRUE(Run({[&] { EXPECT_TRUE(IsWindowVisible(application)); }}));
  form->Close();
  EXPECT_FALSE(IsWindowVisible(application)) << "the entry goes with the main form";
}

TEST_F(Win32Toolkit, MinimisingTheMainFormMinimisesTheApplicationAndRestoringShowsItAgain) {
  HWND application = GetWindow(hwnd, GW_OWNER);
  EXPECT_TRUE(Run({
      [&] {
        // Sent, not posted, so the change is complete when the call returns and can be checked in
        // the same step. The form is hidden rather than turned into an icon; the application
        // window is what gets minimised.
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        EXPECT_TRUE(IsIconic(application));
        EXPECT_FALSE(IsWindowVisible(hwnd));
        SendMessageW(application, WM_SYSCOMMAND, SC_RESTORE, 0);
        EXPECT_FALSE(IsIconic(application));
        EXPECT_TRUE(IsWindowVisible(hwnd));
        EXPECT_FALSE(IsIconic(hwnd));
      },
      [&] {
        EXPECT_EQ(GetActiveWindow(), hwnd);
        EXPECT_EQ(GetFocus(), Child(form->Go)) << "the focus is where it was";
      },
  }));
}

TEST_F(Win32Toolkit, ControlsAreStandardWindowsInCreationOrder) {
  struct Row {
    const ui::Control* control;
    const wchar_t* className;
    LONG typeMask, type;  // the BS_ / SS_ type bits
    bool tabStop;
    ui::Bounds place;
    const wchar_t* text;
  };
  // Laid out for 96 pixels per inch and text 13 pixels high; the windows sit at the display's density.
  const ui::Scaling& density = form->Density();
  // An edit box's height comes from the text height and not from the design height 21, so its row
  // cannot use ControlBounds.
  const int editHeight = ui::EditHeight(density.TextHeight());
  // Button and static types are numbered values, not single bits, so they are compared under a
  // mask; the Edit row has no type to compare and uses 0. Caption's place comes from the toolkit
  // because a label takes the size of its text. BS_RADIOBUTTON and BS_CHECKBOX, unlike the
  // automatic kinds, leave it to the program to change the check mark.
  const Row rows[] = {
      {form->Picture, L"Static", SS_TYPEMASK, SS_OWNERDRAW, false, density.ControlBounds({110, 10, 90, 30}), L""},
      {form->Go, L"Button", BS_TYPEMASK, BS_PUSHBUTTON, true, density.ControlBounds({115, 80, 71, 21}), L"GO"},
      {form->Caption, L"Static", SS_TYPEMASK, SS_LEFT, false, form->Caption->BoundsRect(), L"OFFSET"},
      {form->X, L"Button", BS_TYPEMASK, BS_RADIOBUTTON, false, density.ControlBounds({10, 30, 21, 21}), L"X"},
      {form->Y, L"Button", BS_TYPEMASK, BS_RADIOBUTTON, false, density.ControlBounds({40, 30, 21, 21}), L"Y"},
      {form->Z, L"Button", BS_TYPEMASK, BS_RADIOBUTTON, false, density.ControlBounds({70, 30, 21, 21}), L"Z"},
      {form->Box,
       L"Edit",
       0,
       0,
       true,
       {density.Length(10), density.Length(80), density.Length(81), editHeight},
       L"0.2"},
      {form->Check, L"Button", BS_TYPEMASK, BS_CHECKBOX, true, density.ControlBounds({118, 53, 17, 15}), L"Check"},
  };
  ASSERT_EQ(std::size(rows), children.size());
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Row& row = rows[i];
    HWND child = children[i];
    SCOPED_TRACE(testing::Message() << "child " << i);
    EXPECT_EQ(child, Child(row.control));
    EXPECT_EQ(ClassOf(child), row.className);
    EXPECT_EQ(StyleOf(child) & row.typeMask, row.type);
    EXPECT_EQ((StyleOf(child) & WS_TABSTOP) != 0, row.tabStop);
    EXPECT_EQ(GetDlgCtrlID(child), ui::win32::FirstControlId + static_cast<int>(i));
    EXPECT_EQ(PlaceOf(child), row.place);
    wchar_t text[64] = {};
    SendMessageW(child, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, row.text);
  }
  EXPECT_TRUE(StyleOf(Child(form->X)) & BS_PUSHLIKE);
  EXPECT_FALSE(StyleOf(Child(form->Z)) & WS_TABSTOP) << "not even while down";
  EXPECT_TRUE(StyleOf(Child(form->Picture)) & SS_NOTIFY) << "needed for its tooltip and double click";
  EXPECT_TRUE(GetWindowLongW(Child(form->Box), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  EXPECT_EQ(SendMessageW(Child(form->Box), EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
  EXPECT_EQ(SendMessageW(Child(form->Z), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(Child(form->X), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(Child(form->Check), BM_GETCHECK, 0, 0), BST_CHECKED);
}

// What the font a window draws with measures, by the system's own measure.
struct Measured {
  int ppi;
  int fontHeight;  // character height
  SIZE extent;     // of the window's text
};

Measured Measure(HWND window, const wchar_t* text) {
  const win32::WindowDc windowDc(window);
  const HDC dc = windowDc.Get();
  // The window's own font is selected because a fresh device context starts with a default font
  // and would measure something else. Declared after the context, this object is destroyed before
  // it.
  const win32::SelectedObject font(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  Measured measured{GetDeviceCaps(dc, LOGPIXELSY), metrics.tmHeight - metrics.tmInternalLeading, {}};
  GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &measured.extent);
  return measured;
}

TEST_F(Win32Toolkit, TheDensityIsTheDisplaysAndTheFontsFollowIt) {
  const Measured box = Measure(Child(form->Box), L"0.2");
  EXPECT_EQ(form->Density().PixelsPerInch(), box.ppi);
  EXPECT_EQ(form->Density().TextHeight(), box.extent.cy) << "measured on the form's font";
  EXPECT_EQ(form->FormFont().height, ui::MulDiv(11, box.ppi, 96));
  EXPECT_EQ(form->Caption->EffectiveFont().height, form->Density().Length(11));
  if (box.ppi == 96) {
    EXPECT_EQ(form->Density().TextHeight(), 13) << "the laid-out font is 13 pixels high";
  }
}

TEST_F(Win32Toolkit, LabelsSizeThemselvesToTheirText) {
  HWND label = Child(form->Caption);
  // The label's size is whatever its text measures; only its corner is scaled, from {10, 60}. The
  // width 48 is compared loosely and only at the design text height, where the laid-out number
  // applies.
  const SIZE extent = Measure(label, L"OFFSET").extent;
  EXPECT_EQ(PlaceOf(label), (ui::Bounds{form->Density().Length(10), form->Density().Length(60), extent.cx, extent.cy}));
  if (form->Density().TextHeight() == ui::DesignTextHeight) {
    EXPECT_NEAR(extent.cx, 48, 2) << "about the laid-out width";
  }
}

TEST_F(Win32Toolkit, TooltipsHoldOneToolPerControlWithAHint) {
  HWND tooltip = nullptr;
  // A tooltip is a top-level popup, so it is not among the form's children and has to be looked
  // for among the thread's windows.
  EnumThreadWindows(GetCurrentThreadId(), &FindTooltip, reinterpret_cast<LPARAM>(&tooltip));
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(GetWindow(tooltip, GW_OWNER), hwnd);
  EXPECT_TRUE(StyleOf(tooltip) & TTS_ALWAYSTIP);
  std::vector<HWND> tools;
  std::vector<std::wstring> texts;
  const auto count = SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    wchar_t text[80] = {};
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.lpszText = text;
    ASSERT_TRUE(SendMessageW(tooltip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_EQ(tool.uFlags & TTF_IDISHWND, TTF_IDISHWND);
    tools.push_back(reinterpret_cast<HWND>(tool.uId));
    texts.push_back(text);
  }
  // Caption is absent because it has no hint: seven tools for eight controls, in creation order.
  EXPECT_EQ(tools, (std::vector<HWND>{Child(form->Picture), Child(form->Go), Child(form->X), Child(form->Y),
                                      Child(form->Z), Child(form->Box), Child(form->Check)}));
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"home page", L"Go", L"x", L"y", L"z", L"length", L"check"}));
}

TEST_F(Win32Toolkit, FirstActivationFocusesTheFirstControlInTabOrderAndTabWalksTheOrder) {
  HWND go = Child(form->Go), box = Child(form->Box), check = Child(form->Check);
  EXPECT_TRUE(Run({
      [&] {
        EXPECT_TRUE(IsWindowVisible(hwnd));
        EXPECT_EQ(GetFocus(), go);
        // Posted keys pass through the application's message loop, as real ones do; a sent message
        // would go straight to the window procedure. The effect is checked in the next step.
        PostMessageW(go, WM_KEYDOWN, VK_TAB, 0);
      },
      [&] {
        EXPECT_EQ(GetFocus(), box);
        EXPECT_EQ(EditSelection(box), (std::pair<DWORD, DWORD>{0, 3})) << "tabbing in selects the whole text";
        PostMessageW(box, WM_KEYDOWN, VK_TAB, 0);
      },
      [&] {
        EXPECT_EQ(GetFocus(), check);
        PostMessageW(check, WM_KEYDOWN, VK_TAB, 0);
      },
      [&] {
        EXPECT_EQ(GetFocus(), go) << "Tab wraps around";
        PostMessageW(go, WM_KEYDOWN, VK_RETURN, 0);
      },
      [&] {
        EXPECT_EQ(form->Count("go"), 1) << "Enter clicks the focused button";
        PostMessageW(go, WM_KEYDOWN, VK_TAB, 0);
        // Both keys are served in this order before the next step: Tab moves the focus to Box, and
        // Enter then arrives there.
        PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
      },
      [&] { EXPECT_EQ(form->Count("go"), 1) << "no default button"; },
  }));
}

TEST_F(Win32Toolkit, ClickingTheEditFocusesItWithoutSelectingButTheProgramSelectsAll) {
  HWND box = Child(form->Box);
  EXPECT_TRUE(Run({
      [&] { PostClick(box, WM_LBUTTONDOWN, 70); },
      [&] {
        EXPECT_EQ(GetFocus(), box);
        const auto [start, end] = EditSelection(box);
        EXPECT_EQ(start, end) << "a click places the caret";
        form->Go->SetFocus();
        form->Box->SetFocus();
        EXPECT_EQ(EditSelection(box), (std::pair<DWORD, DWORD>{0, 3}));
      },
  }));
}

TEST_F(Win32Toolkit, SpeedButtonsActAtOnceAndNeverTakeTheFocus) {
  HWND x = Child(form->X), z = Child(form->Z), go = Child(form->Go);
  EXPECT_TRUE(Run({
      [&] {
        ASSERT_EQ(GetFocus(), go);
        // BM_CLICK acts as a press and release of the mouse button; sent, it returns after the
        // click has been handled, so the state can be checked at once.
        SendMessageW(x, BM_CLICK, 0, 0);
        EXPECT_TRUE(form->X->Down());
        EXPECT_FALSE(form->Z->Down());
        EXPECT_EQ(SendMessageW(x, BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(SendMessageW(z, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        SendMessageW(x, BM_CLICK, 0, 0);
        EXPECT_TRUE(form->X->Down()) << "pressing the down button leaves it down";
        EXPECT_EQ(GetFocus(), go);
      },
  }));
}

TEST_F(Win32Toolkit, ButtonAndCheckBoxClicksReachTheForm) {
  HWND go = Child(form->Go), check = Child(form->Check), box = Child(form->Box);
  EXPECT_TRUE(Run({
      [&] {
        SendMessageW(go, BM_CLICK, 0, 0);
        SendMessageW(check, BM_CLICK, 0, 0);
        SetWindowTextW(box, L"1.5");
      },
      [&] {
        EXPECT_EQ(form->Count("go"), 1);
        EXPECT_FALSE(form->Check->Checked());
        EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_EQ(form->Box->Text(), "1.5") << "the edit box's text follows the window";
        form->Go->SetCaption("WAIT");
        wchar_t text[16] = {};
        GetWindowTextW(go, text, 16);
        EXPECT_STREQ(text, L"WAIT");
      },
  }));
}

TEST_F(Win32Toolkit, APictureAnswersADoubleClickNotAClickAndShowsAPointingHand) {
  HWND picture = Child(form->Picture);
  EXPECT_TRUE(Run({
      [&] { PostClick(picture); },
      [&] {
        EXPECT_EQ(form->Count("picture"), 0);
        PostClick(picture, WM_LBUTTONDBLCLK);
      },
      [&] {
        EXPECT_EQ(form->Count("picture"), 1);
        // A nonzero answer tells the system that the cursor has been dealt with, so it does not
        // put back the class cursor. System cursors are shared, so loading the hand again gives
        // the same handle to compare.
        EXPECT_TRUE(
            SendMessageW(picture, WM_SETCURSOR, reinterpret_cast<WPARAM>(picture), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
      },
  }));
}

// What a person sees of a message box of this thread.
struct BoxView {
  std::wstring caption;
  std::wstring text;
  bool icon = false;
  int buttons = 0;
  POINT centre{};
  // Starts true, so the check for a disabled owner fails if no box was looked at.
  bool ownerEnabled = true;
};

BoxView Look(HWND box, HWND form) {
  BoxView view;
  wchar_t text[256] = {};
  GetWindowTextW(box, text, 256);
  view.caption = text;
  for (HWND child : Children(box)) {
    if (!IsWindowVisible(child)) continue;
    const std::wstring cls = ClassOf(child);
    if (cls == L"Button") ++view.buttons;
    if (cls != L"Static") continue;
    // An SS_ICON static counts as the icon only if it holds one; another static gives the message
    // if it has text. Hidden children were passed over above.
    if ((StyleOf(child) & SS_TYPEMASK) == SS_ICON) {
      view.icon = view.icon || SendMessageW(child, STM_GETICON, 0, 0) != 0;
    } else if (GetWindowTextW(child, text, 256) > 0) {
      view.text = text;
    }
  }
  RECT rect{};
  GetWindowRect(box, &rect);
  view.centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  view.ownerEnabled = IsWindowEnabled(form);
  return view;
}

// Reads the message box this thread shows and presses its OK; null `box` when there is none.
BoxView ReadAndDismissBox(HWND form, HWND& box) {
  box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindMessageBox, reinterpret_cast<LPARAM>(&box));
  if (!box) return {};
  const BoxView view = Look(box, form);
  // Posted, so the box is still open when this returns; its own loop then reads the command and
  // closes it. The view has to be taken before that.
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  return view;
}

TEST_F(Win32Toolkit, BoxesAreTaskModalCentredOnTheScreenAndGiveTheActivationBack) {
  struct Row {
    const char* label;
    std::function<void()> show;
    const wchar_t* text;
    bool icon;
  };
  const Row rows[] = {
      {"message", [] { ui::App().ShowMessage("INVALID EXTENSION LENGTH"); }, L"INVALID EXTENSION LENGTH", false},
      {"error report", [] { ui::App().ShowException(std::runtime_error("Call failed")); }, L"Call failed.", true},
  };
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    HWND box = nullptr;
    BoxView view;
    // The first step blocks inside the box. The box's loop dispatches the timer, so the second
    // step runs nested in the first and presses OK; the first then returns, and the third finds
    // the box gone.
    EXPECT_TRUE(Run({
        row.show,  // returns once the next step has pressed OK
        [&] {
          view = ReadAndDismissBox(hwnd, box);
          ASSERT_NE(box, nullptr);
        },
        [&] {
          EXPECT_FALSE(IsWindow(box));
          EXPECT_EQ(GetForegroundWindow(), hwnd);
          EXPECT_EQ(GetFocus(), Child(form->Go)) << "the focus is where it was";
        },
    }));
    EXPECT_EQ(view.caption, L"Vorlane");
    EXPECT_EQ(view.text, row.text);
    EXPECT_EQ(view.icon, row.icon);
    EXPECT_EQ(view.buttons, 1);
    EXPECT_FALSE(view.ownerEnabled) << "the program's windows wait for the box";
    EXPECT_NEAR(view.centre.x, (work.left + work.right) / 2, 1);
    EXPECT_NEAR(view.centre.y, (work.top + work.bottom) / 2, 1);
  }
}

TEST_F(Win32Toolkit, AnErrorInAClickHandlerIsReportedAndTheProgramGoesOn) {
  HWND go = Child(form->Go);
  HWND box = nullptr;
  BoxView view;
  EXPECT_TRUE(Run({
      [&] {
        form->onGo = [] { throw std::runtime_error("Boom"); };
        PostMessageW(go, BM_CLICK, 0, 0);  // its error box runs the next step
      },
      [&] {
        view = ReadAndDismissBox(hwnd, box);
        ASSERT_NE(box, nullptr);
      },
      [&] {
        // An empty callback is skipped by the form's handler. The count reaches 2 because the
        // click that threw was recorded before it threw.
        form->onGo = nullptr;
        SendMessageW(go, BM_CLICK, 0, 0);
        EXPECT_EQ(form->Count("go"), 2) << "the next click runs normally";
      },
  }));
  EXPECT_EQ(view.text, L"Boom.");
  EXPECT_TRUE(view.icon);
}

TEST_F(Win32Toolkit, ScrollBarsAppearWhenTheClientAreaGetsSmallerThanTheControls) {
  HWND go = Child(form->Go), x = Child(form->X);
  const ui::Bounds goPlace = form->Go->BoundsRect(), xPlace = form->X->BoundsRect();
  // The window keeps its 218 by 138 pixels while the controls grow with the density. With text 16
  // Picture would end at 135 + 111 = 246, so bars could be there from the start.
  if (form->Density().TextHeight() == ui::DesignTextHeight) {
    EXPECT_EQ(StyleOf(hwnd) & (WS_HSCROLL | WS_VSCROLL), 0) << "the laid-out window shows every control";
  }
  SetWindowPos(hwnd, nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(StyleOf(hwnd) & (WS_HSCROLL | WS_VSCROLL), WS_HSCROLL | WS_VSCROLL);
  EXPECT_EQ(PlaceOf(go), goPlace) << "controls keep their places";
  // SB_LINEDOWN has the same value as SB_LINERIGHT: one line to the right, which moves the
  // controls 8 pixels left in the client area.
  SendMessageW(hwnd, WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(PlaceOf(go).left, goPlace.left - 8) << "scrolling moves the controls as a whole";
  EXPECT_EQ(PlaceOf(x).left, xPlace.left - 8);
  EXPECT_EQ(PlaceOf(x).top, xPlace.top);
  // Large enough in both directions, so the bars go and the offset of 8 has to return to 0, or the
  // controls would stay displaced.
  SetWindowPos(hwnd, nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(StyleOf(hwnd) & (WS_HSCROLL | WS_VSCROLL), 0);
  EXPECT_EQ(PlaceOf(go), goPlace) << "without bars nothing stays scrolled";
}

TEST_F(Win32Toolkit, ClosingTheWindowHidesItAndEndsTheLoop) {
  // Run returns false because closing ends the loop with the second step still waiting; that step
  // fails the test if it is reached.
  EXPECT_FALSE(
      Run({[&] { PostMessageW(hwnd, WM_CLOSE, 0, 0); }, [] { ADD_FAILURE() << "the loop went on after closing"; }}));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_TRUE(IsWindow(hwnd)) << "the window is destroyed with the form, not by closing";
}

TEST_F(Win32Toolkit, AQuitRequestBeforeRunShowsTheWindowAndEndsTheLoop) {
  ui::App().Terminate();
  // Run shows the form before its loop reads the request that is already waiting. No script or
  // timer is needed, since that request ends the loop.
  ui::App().Run();
  EXPECT_TRUE(IsWindowVisible(hwnd));
}

}  // namespace
