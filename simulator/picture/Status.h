#pragma once
// The status line under the views.

#include <cstdint>
#include <optional>
#include <string>

#include "simulator/model/Document.h"

namespace simulator::layout {

// The counts, each with how the views mark it.
std::string StatusText(const Document& document, std::optional<int32_t> mapMode, int32_t inside, int32_t labelsLeftOut);

}  // namespace simulator::layout
