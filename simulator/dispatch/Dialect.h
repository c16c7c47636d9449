#pragma once
// Where another editor may answer otherwise than edsim does by default, so that tests can stand in for
// it: members whose result comes in another kind ({"NVertices", VT_BSTR} answers counts as text, "8"),
// converted from the model's answer as VariantChangeTypeEx converts it, and the length of the normals
// GetNormal answers (1: unit normals). Member names compare without regard to ASCII case.

#include <map>
#include <string>

#include "platform/com.h"

namespace simulator {

struct Dialect {
  std::map<std::string, VARTYPE> resultKinds;
  double normalLength = 1.0;
};

}  // namespace simulator
