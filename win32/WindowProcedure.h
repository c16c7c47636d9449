#pragma once
// A window procedure into an object: the object comes as CreateWindowEx's last argument, is picked up
// in WM_NCCREATE and stays in the window's user data; every message is forwarded to it, inside a shield
// that lets no exception unwind through the system's code.

#include <windows.h>

#include <exception>

namespace win32 {

// Runs `body`; an exception that escapes it goes to `report`, and the result is then a value-initialised
// one (0, false).
template <class Body, class Report>
auto Shielded(Body&& body, Report&& report) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const std::exception& error) {
    report(error);
  }
  return {};
}

// The window procedure of a class whose windows are made with an Owner* as CreateWindowEx's last
// argument. Owner provides
//   bool Handle(HWND, UINT message, WPARAM, LPARAM, LRESULT& result);  // false: the default procedure's
//   void Failed(const std::exception&) noexcept;                       // an exception Handle let escape
// A message that fails goes to the default procedure, as one the owner does not handle. Until
// WM_NCCREATE, and once the owner clears the user data, every message goes there.
template <class Owner>
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  LRESULT result = 0;
  if (owner && Shielded([&] { return owner->Handle(window, message, wParam, lParam, result); },
                        [&](const std::exception& error) { owner->Failed(error); }))
    return result;
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace win32
