#include "win32/Module.h"

#include <windows.h>

#include "rtl/Exception.h"

namespace win32 {

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) throw rtl::Exception("Cannot find the path of this program");
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(2 * path.size());  // the path was cut short: a long one
  }
}

}  // namespace win32
