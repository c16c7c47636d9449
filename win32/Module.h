#pragma once
// The program's own module.

#include <string>

namespace win32 {

// The full path of this program's file, however long. Throws rtl::Exception when the system cannot say.
std::wstring ModulePath();

}  // namespace win32
