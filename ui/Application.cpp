/*
 * Owns the program's forms and title and hands the message loop and the boxes to the current
 * backend. Forms are adopted first; Run then shows the main one and serves messages. Event
 * handlers go through Fire and Guard, which turn an escaping exception into an error box.
 */
#include "ui/Application.h"

#include <utility>

#include "ui/Backend.h"
#include "ui/ErrorReport.h"

namespace ui {

namespace {

// What the report says for an exception that is not a std::exception.
class UnknownError : public std::exception {
public:
  const char* what() const noexcept override { return "Unknown error"; }
};

}  // namespace

Application& App() {
  static Application application;
  return application;
}

Application::~Application() = default;

void Application::SetTitle(std::string title) {
  title_ = std::move(title);
  backend::Current().SetTitle(title_);
}

// The reference is taken before the move empties `form`. OnCreate runs before mainForm_ is set, so
// during the first form's OnCreate MainForm() is still null, and a form created in there would
// become the main form.
void Application::Adopt(std::unique_ptr<Form> form) {
  Form& created = *form;
  forms_.push_back(std::move(form));
  Fire(created.OnCreate, &created);
  if (!mainForm_) mainForm_ = &created;
}

void Application::Run() {
  if (mainForm_) mainForm_->Peer().Show();
  backend::Current().RunLoop();
}

void Application::Terminate() { backend::Current().PostQuit(); }

// Clears mainForm_ first so that it never dangles, then destroys the forms newest first.
void Application::DestroyForms() {
  mainForm_ = nullptr;
  while (!forms_.empty()) forms_.pop_back();
}

void Application::ShowMessage(const std::string& text) {
  backend::Current().ShowBox(backend::BoxKind::Message, title_, text);
}

void Application::ShowException(const std::exception& error) {
  backend::Current().ShowBox(backend::BoxKind::Error, title_, ErrorReportText(error.what()));
}

void Application::OpenUrl(const std::string& url) { backend::Current().OpenUrl(url); }

// Being noexcept, it ends the program if showing the error throws as well.
void Application::Guard(const std::function<void()>& action) noexcept {
  try {
    action();
  } catch (const std::exception& error) {
    ShowException(error);
  } catch (...) {
    ShowException(UnknownError());
  }
}

void Application::Fire(const NotifyEvent& handler, Object* sender) noexcept {
  if (handler) Guard([&] { handler(sender); });
}

}  // namespace ui
