#pragma once
// The one application object: its title, its forms, the message loop, the termination request, the
// message box and the default error report.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/Form.h"

namespace ui {

class Application {
public:
  Application() = default;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  ~Application();

  // The text of the program's taskbar entry and the caption of every message box and error box.
  void SetTitle(std::string title);
  const std::string& Title() const { return title_; }

  // Constructs a T (its constructor creates its controls), stores it in `ref`, runs its OnCreate
  // inside the error guard, and makes it the main form if it is the first form. The application
  // owns the form.
  template <class T>
  void CreateForm(T*& ref) {
    static_assert(std::is_base_of_v<Form, T>);
    auto form = std::make_unique<T>();
    ref = form.get();
    Adopt(std::move(form));
  }
  Form* MainForm() const { return mainForm_; }

  // Shows the main form, then serves messages until the loop reaches a termination request.
  void Run();
  // The termination request: a quit request in the queue. It closes nothing by itself; a request
  // made before Run lets Run show the main form and end at once.
  void Terminate();
  // Destroys every form and its controls (the main form included).
  void DestroyForms();

  // Modal message box: caption the title, the text, no icon, one OK button, centred on the screen.
  void ShowMessage(const std::string& text);
  // The default error report: caption the title, an error icon, one OK button, the error's text
  // by ErrorReportText.
  void ShowException(const std::exception& error);
  // Opens a web address in the user's browser; whether that works is not reported.
  void OpenUrl(const std::string& url);

  // Runs `action`; an exception that escapes it is shown by ShowException and goes no further.
  // Every handler the toolkit calls runs through here.
  void Guard(const std::function<void()>& action) noexcept;
  // Runs `handler` (when set) with `sender` through the guard.
  void Fire(const NotifyEvent& handler, Object* sender) noexcept;

private:
  void Adopt(std::unique_ptr<Form> form);

  std::string title_;
  std::vector<std::unique_ptr<Form>> forms_;
  Form* mainForm_ = nullptr;
};

Application& App();

}  // namespace ui
