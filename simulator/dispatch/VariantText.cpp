/*
 * Turns text such as "i2:5" into typed variants, and kind names into VARTYPEs and back.
 * ParseVariant splits the text at its first colon, picks a branch by the kind and reads the value
 * inside the fill callback that MakeVariant runs. Text it cannot use ends in a VariantTextError.
 * KindNamed and NameOfKind search a table that ParseVariant does not consult, so a new kind needs
 * both a table entry and a branch.
 */
#include "simulator/dispatch/VariantText.h"

#include <utility>

#include "automation/OleText.h"
#include "rtl/NumberText.h"

namespace simulator {

namespace {

template <typename T>
T Number(std::string_view text, const std::string& what) {
  T value{};
  // `what` completes the message: "i2:x" gives "x" is not a valid i2 value.
  if (!rtl::ReadNumber(text, value)) throw VariantTextError("\"" + std::string(text) + "\" is not a valid " + what);
  return value;
}

// Ten-thousandths from a decimal with at most four places: "0.85" → 8500.
int64_t Currency(const std::string& text) {
  if (const std::optional<int64_t> units = rtl::ReadCurrency(text)) return *units;
  // Reading has already failed here; this only chooses the message. "1.23456" has 7 - 1 - 1 = 5
  // characters after the point, so it is told about the four places.
  const size_t point = text.find('.');
  if (point != std::string::npos && text.size() - point - 1 > 4)
    throw VariantTextError("a cy value has at most four decimal places");
  throw VariantTextError("\"" + text + "\" is not a valid cy value");
}

constexpr std::pair<const char*, VARTYPE> kKinds[] = {{"r8", VT_R8},     {"r4", VT_R4},     {"cy", VT_CY},
                                                      {"i2", VT_I2},     {"i4", VT_I4},     {"ui1", VT_UI1},
                                                      {"date", VT_DATE}, {"bool", VT_BOOL}, {"str", VT_BSTR}};

}  // namespace

VARTYPE KindNamed(const std::string& name) {
  for (const auto& [known, kind] : kKinds)
    if (name == known) return kind;
  throw VariantTextError("unknown kind \"" + name + "\" (r8, r4, cy, i2, i4, ui1, date, bool, str)");
}

std::string NameOfKind(VARTYPE kind) {
  for (const auto& [name, known] : kKinds)
    if (kind == known) return name;
  // VT_NULL, for one, is not in the table and gives "vt 1".
  return "vt " + std::to_string(kind);
}

automation::OleVariant ParseVariant(const std::string& text) {
  // The two words count only as the whole text, so they are matched before the split.
  if (text == "null") return MakeVariant(VT_NULL, [](VARIANT&) {});
  if (text == "empty") return automation::OleVariant();
  // Only the first colon splits: "str:a:b" is the text "a:b", while "2.5" has no colon and is read
  // as r8.
  const auto colon = text.find(':');
  const std::string kind = colon == std::string::npos ? "r8" : text.substr(0, colon);
  const std::string value = colon == std::string::npos ? text : text.substr(colon + 1);
  const std::string what = kind + " value";
  if (kind == "r8") return MakeVariant(VT_R8, [&](VARIANT& v) { v.dblVal = Number<double>(value, what); });
  if (kind == "r4") return MakeVariant(VT_R4, [&](VARIANT& v) { v.fltVal = Number<float>(value, what); });
  if (kind == "date") return MakeVariant(VT_DATE, [&](VARIANT& v) { v.date = Number<double>(value, what); });
  if (kind == "i2") return MakeVariant(VT_I2, [&](VARIANT& v) { v.iVal = Number<int16_t>(value, what); });
  if (kind == "i4") return MakeVariant(VT_I4, [&](VARIANT& v) { v.lVal = Number<int32_t>(value, what); });
  if (kind == "ui1") return MakeVariant(VT_UI1, [&](VARIANT& v) { v.bVal = Number<uint8_t>(value, what); });
  if (kind == "cy") return MakeVariant(VT_CY, [&](VARIANT& v) { v.cyVal.int64 = Currency(value); });
  if (kind == "bool") {
    if (value != "true" && value != "false") throw VariantTextError("a bool value is true or false");
    // VARIANT_TRUE is -1, not 1, so a C++ bool must not be assigned directly.
    return MakeVariant(VT_BOOL, [&](VARIANT& v) { v.boolVal = value == "true" ? VARIANT_TRUE : VARIANT_FALSE; });
  }
  // SysAllocString copies the characters, so the temporary wide string may go once the call
  // returns.
  if (kind == "str")
    return MakeVariant(VT_BSTR,
                       [&](VARIANT& v) { v.bstrVal = SysAllocString(automation::OleFromUtf8(value).c_str()); });
  throw VariantTextError("unknown kind \"" + kind + "\" (r8, r4, cy, i2, i4, ui1, date, bool, str, null, empty)");
}

automation::OleVariant I4Variant(int32_t value) {
  return MakeVariant(VT_I4, [&](VARIANT& v) { v.lVal = value; });
}

automation::OleVariant R8Variant(double value) {
  return MakeVariant(VT_R8, [&](VARIANT& v) { v.dblVal = value; });
}

}  // namespace simulator
