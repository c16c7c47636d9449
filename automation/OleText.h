#pragma once
// Conversions between the tool's UTF-8 text and COM's UTF-16 strings.

#include <string>
#include <string_view>

#include "platform/com.h"

namespace automation {

using OleString = std::basic_string<OLECHAR>;
using OleStringView = std::basic_string_view<OLECHAR>;

// Invalid sequences become U+FFFD.
OleString OleFromUtf8(std::string_view utf8);
std::string Utf8FromOle(OleStringView ole);
// A BSTR's whole length, embedded nulls included; a null BSTR is empty.
std::string Utf8FromBstr(BSTR bstr);

}  // namespace automation
