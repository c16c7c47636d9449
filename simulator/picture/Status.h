#pragma once
// The status line under the views.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "simulator/model/Document.h"
#include "simulator/picture/Scene.h"

namespace simulator::layout {

// The counts, each with how the views mark it.
std::string StatusText(const Document& document, std::optional<int32_t> mapMode, int32_t inside, int32_t labelsLeftOut);

// The view's name, how far it is magnified (with that decimal separator), and which sectors it shows.
std::string ViewText(const std::string& viewName, double zoom, Shown shown, std::string_view decimal);

}  // namespace simulator::layout
