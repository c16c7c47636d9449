#include "win32/SessionClaim.h"

#include <algorithm>
#include <string>

#include "rtl/Exception.h"
#include "win32/Utf16.h"

namespace win32 {

namespace {

// Room for a path of any length Windows takes, and a few words.
constexpr DWORD kCharacters = 34000;

// A view of the claim's text, unmapped when it goes.
class View {
public:
  View(HANDLE mapping, DWORD access) : text_(static_cast<wchar_t*>(MapViewOfFile(mapping, access, 0, 0, 0))) {}
  ~View() {
    if (text_) UnmapViewOfFile(text_);
  }
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  wchar_t* Text() const { return text_; }

private:
  wchar_t* text_;
};

}  // namespace

SessionClaim::SessionClaim(const std::wstring& name)
    : mapping_(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kCharacters * sizeof(wchar_t),
                                  name.c_str())) {
  // The mapping is made zeroed, so an empty text until its holder writes.
  const DWORD error = GetLastError();
  held_ = error != ERROR_ALREADY_EXISTS;
  if (!mapping_) throw rtl::Exception("Cannot claim " + Narrow(name) + " (system error " + std::to_string(error) + ")");
}

std::wstring SessionClaim::Text() const {
  const View view(mapping_.Get(), FILE_MAP_READ);
  if (!view.Text()) return {};
  return std::wstring(view.Text(), std::find(view.Text(), view.Text() + kCharacters, L'\0'));
}

void SessionClaim::Write(const std::wstring& text) {
  const View view(mapping_.Get(), FILE_MAP_WRITE);
  if (!view.Text()) return;
  const size_t length = std::min<size_t>(text.size(), kCharacters - 1);
  std::copy_n(text.begin(), length, view.Text());
  view.Text()[length] = L'\0';
}

}  // namespace win32
