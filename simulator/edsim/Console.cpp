/*
 * Sends edsim's messages to the process's standard handles. On Windows, Attach may first install
 * console handles, which Write then finds through GetStdHandle; Write's result tells Fail whether
 * a message box is needed, while Print and Warn ignore it. Elsewhere the text goes straight to
 * fwrite.
 */
#include "simulator/edsim/Console.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>

#include <string>

#include "win32/Utf16.h"
#endif

namespace simulator::console {

#ifdef _WIN32

namespace {

HANDLE StandardHandle(DWORD which) {
  // GetStdHandle gives null when there is no handle and INVALID_HANDLE_VALUE when it fails;
  // callers need to test only for null.
  const HANDLE handle = GetStdHandle(which);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// Whether the text could be written somewhere.
bool Write(DWORD which, std::string_view utf8) {
  const HANDLE handle = StandardHandle(which);
  if (!handle) return false;
  std::string text;
  for (const char c : utf8) {
    // Callers pass bare "\n": text that already held "\r\n" would come out as "\r\r\n".
    if (c == '\n') text += '\r';
    text += c;
  }
  DWORD mode = 0;
  DWORD written = 0;
  // GetConsoleMode succeeds only on a console, which tells it from a file or pipe; the mode itself
  // is not used.
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = win32::Widen(text);
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  }
  return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

void Attach() {
  const DWORD streams[] = {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  bool missing = false;
  for (const DWORD which : streams) missing = missing || !StandardHandle(which);
  // Without a parent console the attach fails and the handles stay as they are.
  if (!missing || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  for (const DWORD which : streams) {
    if (StandardHandle(which)) continue;  // redirected: it stays where it was sent
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) SetStdHandle(which, console);  // kept for the process's life
  }
}

void Print(std::string_view utf8) { Write(STD_OUTPUT_HANDLE, utf8); }

void Warn(std::string_view utf8) { Write(STD_ERROR_HANDLE, utf8); }

void Fail(std::string_view utf8) {
  if (Write(STD_ERROR_HANDLE, utf8)) return;
  while (!utf8.empty() && utf8.back() == '\n') utf8.remove_suffix(1);
  MessageBoxW(nullptr, win32::Widen(utf8).c_str(), L"edsim", MB_OK | MB_ICONERROR);
}

#else

void Attach() {}

void Print(std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stdout); }

void Warn(std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stderr); }

void Fail(std::string_view utf8) { Warn(utf8); }

#endif

}  // namespace simulator::console
