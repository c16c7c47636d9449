#pragma once
// Names as automation compares them: member names, ProgIDs, registry keys and values.

#include <string_view>

namespace rtl {

// ASCII case-insensitive equality.
bool SameName(std::string_view a, std::string_view b);

}  // namespace rtl
