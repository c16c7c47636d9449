#pragma once
// What the stand-ins share among themselves and do not offer to tests.

#include <string>

#include "platform/com.h"

namespace standin {

// The decimal and thousands separators of `lcid`; false for a locale the stand-ins do not know.
bool NumberSeparators(LCID lcid, std::u16string& decimal, std::u16string& thousand);

// The kinds of value a variant may hold here, and the kinds of variant: those values, references to
// them (but not to nothing), and references to a variant.
bool IsKnownBaseType(VARTYPE base);
bool IsValidType(VARTYPE vt);

}  // namespace standin
