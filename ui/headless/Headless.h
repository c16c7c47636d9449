#pragma once
// The in-memory backend's test interface. Link vorlane_ui_headless; forms and controls then live in
// memory, and a test works them as a user would and reads what the user would see.
//
// Rules this backend follows, like the real one:
//   - a message box is modal: the call returns once it is dismissed, here at once with OK; every box
//     is recorded in order;
//   - a termination request is a flag, reached by Run once no posted action is left before it;
//   - every handler runs inside the application's error guard;
//   - the first time a form is shown, the focus goes to the first control in tab order;
//   - an edit box selects its whole text when it gets the focus from the keyboard or the program,
//     not from a mouse click.
// There is no real font: every font measures the one text height set by SetDensity, and labels keep
// their laid-out size.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Application.h"
#include "ui/Backend.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/Layout.h"

namespace ui::headless {

struct Box {
  backend::BoxKind kind;
  std::string caption;
  std::string text;
  friend bool operator==(const Box&, const Box&) = default;
};
std::ostream& operator<<(std::ostream& out, const Box& box);

// Destroys every form of the application, clears its title, and forgets every box, address, posted
// action, quit request, box observer and density setting. Call it between tests.
void Reset();

// The display density for forms created from now on: pixels per inch, and the text height that the
// form's font measures at it (96 and 13 until set).
void SetDensity(int pixelsPerInch, int textHeight);

// --- What the user does --------------------------------------------------------------------------
// A mouse click: a button or check box takes the focus and then acts, a speed button acts without
// taking the focus, an edit box takes the focus (caret at the end, nothing selected), a label or a
// picture does nothing.
void Click(Control& control);
void DoubleClick(Image& image);
// Keys go to the main form: Tab (or Shift+Tab) moves the focus in tab order.
void PressTab(bool shift = false);
// The space bar clicks the focused button or check box.
void PressSpace();
// Enter clicks the focused push button, and does nothing elsewhere (there is no default button).
void PressEnter();
// Types into the main form's focused edit box: the typed text replaces the selection. Throws std::logic_error
// when the focus is not on an edit box.
void Type(std::string_view text);
// The close box of the form's window.
void CloseWindow(Form& form);
// Sets the size of the form's client area, as a user dragging the frame would.
void ResizeClient(Form& form, Size client);
// Posts an action to the message queue; Run performs posted actions in order, each as one message.
void Post(std::function<void()> action);
// Called with each box while it is up (inside the modal call), before it is dismissed.
void OnBox(std::function<void(const Box&)> observer);

// --- What the user sees --------------------------------------------------------------------------
const std::vector<Box>& Boxes();
const std::vector<std::string>& OpenedUrls();
bool QuitPending();
enum class LoopEnd { NotRun, QuitRequest, NothingLeft };
// How the last Run ended: at a quit request, or because no posted action was left (in memory
// nobody would ever send another).
LoopEnd LastLoopEnd();
// The control with the keyboard focus on `form`, or null.
Control* Focused(const Form& form);

struct Selection {
  int start = 0;
  int length = 0;
  friend bool operator==(const Selection&, const Selection&) = default;
};
std::ostream& operator<<(std::ostream& out, const Selection& selection);
// Positions in bytes of the edit box's text.
Selection EditSelection(const Edit& edit);

// A form's client area starts as its outer size less this frame and caption.
inline constexpr Size FrameThickness{8, 27};
Size ClientSize(const Form& form);
ScrollBarsNeeded ScrollBars(const Form& form);
// The scroll bars' thickness this backend assumes.
inline constexpr Size ScrollBarThickness{17, 17};

}  // namespace ui::headless
