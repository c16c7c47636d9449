#pragma once
// The text a failure without a server description must show. Natively the stand-ins hold Windows' own
// texts, so the expectation is written out; on Windows the system's message table decides, and Wine's
// differs from Windows' (it has none for most COM codes), so the expectation follows the system.

#include <string>

#include "automation/AutomationError.h"

namespace testing_support {

inline std::string SystemText([[maybe_unused]] HRESULT code, [[maybe_unused]] std::string windowsText) {
#ifdef _WIN32
  return automation::ErrorText(code);
#else
  return windowsText;
#endif
}

}  // namespace testing_support
