#pragma once
// Our strings are UTF-8; Win32 speaks UTF-16.

#include <string>
#include <string_view>

namespace win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace win32
