/*
 * Words a failed HRESULT for display and carries the code in an exception: the system's message is
 * fetched as UTF-16, converted to UTF-8 and trimmed, with a numeric text when nothing is left.
 */
#include "automation/AutomationError.h"

#include <array>
#include <cstdio>
#include <utility>

#include "automation/OleText.h"

namespace automation {

AutomationError::AutomationError(std::string message, HRESULT code) : rtl::Exception(std::move(message)), code_(code) {}

std::string TrimMessageEnd(std::string text) {
  // Taken as unsigned, UTF-8 bytes from 0x80 up stay above 0x20; as negative signed chars they
  // would be cut.
  auto cut = [](unsigned char c) { return c <= 0x20 || c == 0x7F || c == '.'; };
  while (!text.empty() && cut(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

std::string ErrorText(HRESULT code) {
  std::array<OLECHAR, 512> buffer{};
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(code), 0,
                     buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
  std::string text = TrimMessageEnd(Utf8FromOle(OleStringView(buffer.data(), length)));
  if (!text.empty()) return text;
  char fallback[32];
  std::snprintf(fallback, sizeof fallback, "OLE error %.8x", static_cast<unsigned>(static_cast<DWORD>(code)));
  return fallback;
}

#ifdef _WIN32
std::string LastErrorText() { return ErrorText(HRESULT_FROM_WIN32(GetLastError())); }
#endif

}  // namespace automation
