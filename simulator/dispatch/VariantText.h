#pragma once
// Variants from text, for edsim's --version and for tests that stage answers; and the plain kinds.

#include <cstdint>
#include <string>

#include "automation/OleVariant.h"
#include "rtl/Exception.h"

namespace simulator {

class VariantTextError : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// A variant from "[kind:]value": kinds r8 (the default for a bare number), r4, cy (exact to four decimal
// places), i2, i4, ui1, date, bool (true or false), str (the rest of the text as it stands); and the
// words null and empty. Numbers are read with a full stop whatever the locale; r8 and r4 also take nan,
// inf and -inf.
automation::OleVariant ParseVariant(const std::string& text);

// The plain kinds by those names (r8, r4, cy, i2, i4, ui1, date, bool, str); throws VariantTextError for
// another name.
VARTYPE KindNamed(const std::string& name);
// The name of a kind of that list; "vt N" for another.
std::string NameOfKind(VARTYPE kind);

// A variant of the kind, its value set by fill(VARIANT&).
template <typename Fill>
automation::OleVariant MakeVariant(VARTYPE kind, Fill fill) {
  VARIANT raw;
  VariantInit(&raw);
  raw.vt = kind;
  fill(raw);
  return automation::OleVariant::Adopt(raw);
}

automation::OleVariant I4Variant(int32_t value);
automation::OleVariant R8Variant(double value);

}  // namespace simulator
