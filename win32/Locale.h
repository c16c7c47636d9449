#pragma once
// The user's regional settings, as edsim's window and the end-to-end driver show numbers by them.

#include <string>

namespace win32 {

// The decimal separator of the user's regional settings, in UTF-8, asked afresh at every call; "." when
// it cannot be read.
std::string UserDecimalSeparator();

}  // namespace win32
