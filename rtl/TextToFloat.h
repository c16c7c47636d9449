#pragma once
// Text-to-number conversion for lengths typed by the user.

#include <optional>
#include <string_view>

namespace rtl {

// Accepts, in this order: spaces; an optional + or - directly before the number; decimal digits with
// an optional decimal separator and more digits (at least one digit or the separator; a lone separator
// reads as 0); an optional exponent, E or e with an optional sign and digits that may be missing
// (exponent 0); spaces; the end. Only the space character counts as a blank.
// Returns the double nearest to the number, or nothing when the text is not of that form or the number
// is too large in magnitude for a double. A number too small in magnitude for a double reads as zero,
// keeping its sign. `decimalSeparator` is UTF-8 and must not be empty.
std::optional<double> TextToFloat(std::string_view text, std::string_view decimalSeparator);

}  // namespace rtl
