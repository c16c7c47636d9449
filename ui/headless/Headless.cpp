/*
 * Runs forms without a display: the peers keep focus, visibility and selections in memory, and one
 * shared State records boxes, opened addresses, posted actions and the quit request. Simulated
 * input finds its target through the form's peer, moves the focus where the control takes it, and
 * then calls the control's own Click or TextEdited, so handlers run as part of the input call.
 * Posted actions wait in a queue until RunLoop takes them. Key input needs a main form, whereas
 * clicks work on the control they are given.
 */
#include "ui/headless/Headless.h"

#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace ui::headless {

namespace {

// How the focus arrived, which decides what an edit box has selected afterwards.
enum class FocusCause { KeyboardOrProgram, Mouse };

class FormPeer;

// The in-memory side of one control. Focus is not stored here: the form's peer holds the single
// focused control, so two controls of a form can't both report having it.
class ControlPeer final : public backend::ControlPeer {
public:
  ControlPeer(FormPeer& form, Control& control) : form_(form), control_(control) {}

  void TextChanged() override { selection = {}; }  // a program's text puts the caret at the start
  void StateChanged() override {}
  void BoundsChanged() override {}
  void Focus() override;
  bool HasFocus() const override;

  Selection selection;

private:
  FormPeer& form_;
  Control& control_;
};

class FormPeer final : public backend::FormPeer {
public:
  // Reads the form's bounds during Form's constructor, which sets them before it creates the peer.
  // Outer bounds of 218 x 138 leave a client area of 210 x 111.
  explicit FormPeer(Form& form)
      : form_(form),
        client_{form.BoundsRect().width - FrameThickness.width, form.BoundsRect().height - FrameThickness.height} {}

  std::unique_ptr<backend::ControlPeer> CreateControl(Control& control) override {
    return std::make_unique<ControlPeer>(*this, control);
  }
  void CaptionChanged() override {}
  void Show() override {
    visible_ = true;
    // Hide leaves this flag set, so showing the form again keeps the focus where it was.
    if (activated_) return;
    activated_ = true;
    if (FocusControl* first = form_.NextInTabOrder(nullptr, false)) GiveFocus(*first, FocusCause::KeyboardOrProgram);
  }
  void Hide() override { visible_ = false; }
  bool Visible() const override { return visible_; }

  // Moves the focus and, for an edit box, resets its selection, even if the box already had the
  // focus. With the text "abc" a mouse click gives start 3, length 0, and the keyboard or program
  // gives start 0, length 3. An edit box that loses the focus keeps its selection.
  void GiveFocus(Control& control, FocusCause cause) {
    focused_ = &control;
    if (control.Kind() != ControlKind::Edit) return;
    const int length = static_cast<int>(control.Text().size());
    static_cast<ControlPeer&>(control.Peer()).selection =
        cause == FocusCause::Mouse ? Selection{length, 0} : Selection{0, length};
  }
  Control* Focused() const { return focused_; }
  Size Client() const { return client_; }
  void SetClient(Size client) { client_ = client; }

private:
  Form& form_;
  Size client_;
  Control* focused_ = nullptr;
  bool visible_ = false;
  bool activated_ = false;
};

void ControlPeer::Focus() { form_.GiveFocus(control_, FocusCause::KeyboardOrProgram); }

bool ControlPeer::HasFocus() const { return form_.Focused() == &control_; }

// Everything a test can set or read that belongs to no single form. Reset assigns a fresh State,
// so the initial values here are also the values after a reset.
struct State {
  int pixelsPerInch = DesignPixelsPerInch;
  int textHeight = DesignTextHeight;
  std::vector<Box> boxes;
  std::vector<std::string> urls;
  std::deque<std::function<void()>> posted;
  bool quitRequested = false;
  LoopEnd lastLoopEnd = LoopEnd::NotRun;
  std::function<void(const Box&)> boxObserver;
};

State& Current() {
  static State state;
  return state;
}

class Backend final : public backend::Backend {
public:
  void SetTitle(const std::string&) override {}
  int PixelsPerInch() override { return Current().pixelsPerInch; }
  int TextHeight(const Font&) override { return Current().textHeight; }
  std::optional<Size> MeasureText(const Font&, const std::string&) override { return std::nullopt; }
  std::unique_ptr<backend::FormPeer> CreateForm(Form& form) override { return std::make_unique<FormPeer>(form); }

  void RunLoop() override {
    State& state = Current();
    for (;;) {
      // Posted actions come before the quit request, so an action that asks to quit and then posts
      // another still sees that other one run.
      if (!state.posted.empty()) {
        // Taken off the queue before it runs, because the action may itself post actions or enter
        // the loop again.
        auto action = std::move(state.posted.front());
        state.posted.pop_front();
        App().Guard(action);
      } else if (state.quitRequested) {
        // Cleared on the way out, so the next run doesn't end at a request already served.
        state.quitRequested = false;
        state.lastLoopEnd = LoopEnd::QuitRequest;
        return;
      } else {
        state.lastLoopEnd = LoopEnd::NothingLeft;
        return;
      }
    }
  }
  void PostQuit() override { Current().quitRequested = true; }

  void ShowBox(backend::BoxKind kind, const std::string& caption, const std::string& text) override {
    State& state = Current();
    state.boxes.push_back({kind, caption, text});
    // Calls a copy, since the observer may replace itself through OnBox while it is running.
    if (auto observer = state.boxObserver) observer(state.boxes.back());
  }
  void OpenUrl(const std::string& url) override { Current().urls.push_back(url); }
};

FormPeer& PeerOf(const Form& form) { return static_cast<FormPeer&>(form.Peer()); }

// The form that receives keys. Throws std::logic_error when the application has none, so each key
// function fails that way before it does anything else.
Form& MainForm() {
  Form* form = App().MainForm();
  if (!form) throw std::logic_error("no main form to send keys to");
  return *form;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << (box.kind == backend::BoxKind::Error ? "error report" : "message box") << " \"" << box.caption
             << "\": \"" << box.text << '"';
}

std::ostream& operator<<(std::ostream& out, const Selection& selection) {
  return out << "selection from " << selection.start << ", length " << selection.length;
}

// The forms go first, while the state is still in place; whatever their destruction records is
// then wiped with the rest.
void Reset() {
  App().DestroyForms();
  App().SetTitle({});
  Current() = State{};
}

void SetDensity(int pixelsPerInch, int textHeight) {
  Current().pixelsPerInch = pixelsPerInch;
  Current().textHeight = textHeight;
}

void Click(Control& control) {
  FormPeer& form = PeerOf(control.Owner());
  switch (control.Kind()) {
    case ControlKind::Button:
      // The focus moves before the click is delivered, so a handler that asks already finds it on
      // this control.
      form.GiveFocus(control, FocusCause::Mouse);
      static_cast<Button&>(control).Click();
      break;
    case ControlKind::CheckBox:
      form.GiveFocus(control, FocusCause::Mouse);
      static_cast<CheckBox&>(control).Click();
      break;
    case ControlKind::SpeedButton: static_cast<SpeedButton&>(control).Click(); break;
    case ControlKind::Edit: form.GiveFocus(control, FocusCause::Mouse); break;
    case ControlKind::Label:
    case ControlKind::Image: break;
  }
}

void DoubleClick(Image& image) { image.DblClick(); }

void PressTab(bool shift) {
  Form& form = MainForm();
  // With nothing focused, Tab goes to the first control and Shift+Tab to the last; with nothing
  // focusable, the focus stays as it is.
  if (FocusControl* next = form.NextInTabOrder(PeerOf(form).Focused(), shift))
    PeerOf(form).GiveFocus(*next, FocusCause::KeyboardOrProgram);
}

void PressSpace() {
  Control* focused = PeerOf(MainForm()).Focused();
  if (!focused) return;
  if (focused->Kind() == ControlKind::Button) static_cast<Button*>(focused)->Click();
  if (focused->Kind() == ControlKind::CheckBox) static_cast<CheckBox*>(focused)->Click();
}

void PressEnter() {
  Control* focused = PeerOf(MainForm()).Focused();
  if (focused && focused->Kind() == ControlKind::Button) static_cast<Button*>(focused)->Click();
}

void Type(std::string_view text) {
  Control* focused = PeerOf(MainForm()).Focused();
  if (!focused || focused->Kind() != ControlKind::Edit) throw std::logic_error("typing needs the focus on an edit box");
  auto& edit = static_cast<Edit&>(*focused);
  Selection& selection = static_cast<ControlPeer&>(edit.Peer()).selection;
  std::string edited = edit.Text();
  // Typing "X" into "abcd" with start 1 and length 2 gives "aXd" and leaves the caret at 2. With
  // length 0 the text is simply inserted.
  edited.replace(static_cast<std::size_t>(selection.start), static_cast<std::size_t>(selection.length), text);
  // Stored before TextEdited is called, so a selection changed during that call is not overwritten
  // afterwards.
  selection = {selection.start + static_cast<int>(text.size()), 0};
  edit.TextEdited(std::move(edited));
}

void CloseWindow(Form& form) { form.Close(); }

void ResizeClient(Form& form, Size client) { PeerOf(form).SetClient(client); }

void Post(std::function<void()> action) { Current().posted.push_back(std::move(action)); }

void OnBox(std::function<void(const Box&)> observer) { Current().boxObserver = std::move(observer); }

const std::vector<Box>& Boxes() { return Current().boxes; }

const std::vector<std::string>& OpenedUrls() { return Current().urls; }

bool QuitPending() { return Current().quitRequested; }

LoopEnd LastLoopEnd() { return Current().lastLoopEnd; }

Control* Focused(const Form& form) { return PeerOf(form).Focused(); }

Selection EditSelection(const Edit& edit) { return static_cast<ControlPeer&>(edit.Peer()).selection; }

Size ClientSize(const Form& form) { return PeerOf(form).Client(); }

// Worked out anew on each call from the current client size. A control reaching 186 x 101 fits a
// client area of 210 x 111, but at 180 x 111 it needs the horizontal bar, which leaves 94 of
// height and so brings in the vertical one too.
ScrollBarsNeeded ScrollBars(const Form& form) {
  return NeededScrollBars(ClientSize(form), form.ControlsExtent(), ScrollBarThickness);
}

}  // namespace ui::headless

namespace ui::backend {

// The accessor through which Form and the other shared code reach this backend.
Backend& Current() {
  // Never destroyed: forms may outlive every other static.
  static auto* backend = new headless::Backend;
  return *backend;
}

}  // namespace ui::backend
