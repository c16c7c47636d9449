// The window procedure into an object: what reaches the object, and what becomes of an exception it
// lets escape. Needs a display (under Wine, run under Xvfb), as every window does.

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "win32/Handles.h"
#include "win32/WindowClass.h"
#include "win32/WindowProcedure.h"

namespace {

constexpr UINT kAnswer = WM_APP + 1;  // the probe answers 42
constexpr const wchar_t* kClassName = L"VorlaneWindowProcedureTest";

// The object behind the window: it answers kAnswer, refuses WM_SETTEXT by throwing when told to, and
// keeps what reached it.
struct Probe {
  bool Handle(HWND window, UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (message == WM_NCCREATE) created = window;
    if (message == WM_SETTEXT && refuseText) throw std::runtime_error("no text today");
    if (message != kAnswer) return false;
    result = 42;
    return true;
  }
  void Failed(const std::exception& error) noexcept { failures.emplace_back(error.what()); }

  HWND created = nullptr;
  bool refuseText = false;
  std::vector<std::string> failures;
};

class WindowProcedure : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(win32::RegisterWindowClass({kClassName, &win32::WindowProcedure<Probe>}))
        << "error " << GetLastError() << ", also when a test before registered the class";
    window_.Reset(
        CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), &probe_));
    ASSERT_TRUE(window_) << "no window (error " << GetLastError() << "): is there a display?";
  }

  HWND Window() const { return window_.Get(); }

  Probe probe_;
  win32::UniqueWindow window_;
};

TEST_F(WindowProcedure, ForwardsEveryMessageFromTheFirstUntilTheOwnerLetsGo) {
  EXPECT_EQ(probe_.created, Window()) << "WM_NCCREATE, the first message, reached the object";
  EXPECT_EQ(SendMessageW(Window(), kAnswer, 0, 0), 42);
  SetWindowLongPtrW(Window(), GWLP_USERDATA, 0);
  EXPECT_EQ(SendMessageW(Window(), kAnswer, 0, 0), 0) << "the default procedure's answer";
}

TEST_F(WindowProcedure, AnEscapingExceptionIsReportedAndTheMessageGetsTheDefaultHandling) {
  probe_.refuseText = true;
  EXPECT_EQ(SendMessageW(Window(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"shown anyway")), TRUE);
  EXPECT_EQ(probe_.failures, std::vector<std::string>{"no text today"});
  wchar_t text[32] = {};
  GetWindowTextW(Window(), text, 32);
  EXPECT_STREQ(text, L"shown anyway") << "the default procedure set the text";
  EXPECT_EQ(SendMessageW(Window(), kAnswer, 0, 0), 42) << "the window goes on";
}

}  // namespace
