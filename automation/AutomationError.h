#pragma once
// The error of a failed automation step: attaching to a server or calling one of its members.

#include <string>

#include "platform/com.h"
#include "rtl/Exception.h"

namespace automation {

class AutomationError : public rtl::Exception {
public:
  AutomationError(std::string message, HRESULT code);
  // The HRESULT of the step that failed; E_NOINTERFACE when the target held no automation object.
  HRESULT Code() const noexcept { return code_; }

private:
  HRESULT code_;
};

// The text for a failed HRESULT: the system's message for it, without trailing control characters,
// blanks and full stops; "OLE error %.8x" (lower-case hex) when the system has none.
std::string ErrorText(HRESULT code);

// `text` without its trailing control characters, blanks and full stops.
std::string TrimMessageEnd(std::string text);

#ifdef _WIN32
// Why the last failed Win32 call failed (GetLastError), as ErrorText words it.
std::string LastErrorText();
#endif

}  // namespace automation
