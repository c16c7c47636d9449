/*
 * One pair of templates serves both widths, which differ only in how many bytes their bits take.
 * Values that are not NaN go through rtl's number text, while a NaN takes its own path because its
 * sign and payload must survive. Reading undoes writing and refuses hex that spells something
 * other than a NaN.
 */
#include "recorder/core/ExactNumber.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <type_traits>

#include "rtl/NumberText.h"

namespace recorder {

namespace {

constexpr std::string_view kNanPrefix = "nan:0x";

template <typename Real>
using Bits = std::conditional_t<sizeof(Real) == 8, uint64_t, uint32_t>;

template <typename Real>
std::string Exact(Real value) {
  if (!std::isnan(value)) {
    if constexpr (sizeof(Real) == 8) return rtl::FormatDouble(value);
    return rtl::FormatSingle(value);
  }
  const auto bits = std::bit_cast<Bits<Real>>(value);
  // The bits are compared because a NaN never equals itself under ==.
  if (bits == std::bit_cast<Bits<Real>>(std::numeric_limits<Real>::quiet_NaN())) return "nan";
  char hex[24];
  // Zero padding makes this 16 digits for a double and 8 for a single; Read insists on that
  // length.
  std::snprintf(hex, sizeof hex, "%0*llx", static_cast<int>(2 * sizeof(Real)), static_cast<unsigned long long>(bits));
  return std::string(kNanPrefix) + hex;
}

template <typename Real>
bool Read(std::string_view text, Real& value) {
  if (text == "nan") {
    value = std::numeric_limits<Real>::quiet_NaN();
    return true;
  }
  if (!text.starts_with(kNanPrefix)) return rtl::ReadNumber(text, value);
  text.remove_prefix(kNanPrefix.size());
  Bits<Real> bits = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bits, 16);
  if (text.size() != 2 * sizeof(Real) || error != std::errc() || end != text.data() + text.size()) return false;
  value = std::bit_cast<Real>(bits);
  // 3ff0000000000000 is well-formed hex but spells 1.0, so it is refused here.
  return std::isnan(value);
}

}  // namespace

std::string ExactText(double value) { return Exact(value); }
std::string ExactText(float value) { return Exact(value); }
bool ReadExact(std::string_view text, double& value) { return Read(text, value); }
bool ReadExact(std::string_view text, float& value) { return Read(text, value); }

}  // namespace recorder
