#pragma once
// The user's regional settings: the tool reads a length by them, and edsim's window and the tests show
// numbers by them.

#include <string>

namespace automation {

// The decimal separator of the user's regional settings, in UTF-8, asked afresh at every call; "." when
// none is set.
std::string UserDecimalSeparator();

}  // namespace automation
