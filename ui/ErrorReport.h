#pragma once
// The text of the default error report.

#include <string>
#include <string_view>

namespace ui {

// The error's message with a full stop appended when its last character sorts after '.' by character
// code (bytes compared unsigned, so a message ending in a non-ASCII letter gets one too). An empty
// message stays empty: there is no last character to judge.
std::string ErrorReportText(std::string_view message);

}  // namespace ui
