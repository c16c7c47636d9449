/*
 * Draws bad answers for the editor to give and bounds the runs that receive them. The generators
 * take their decisions from the Choices passed in, so the same choices in the same order give the
 * same answers; adding a draw or reordering a menu changes what a given seed or input produces.
 * BoundTheRun and AnswerMayLengthenTheRun belong together: the first sets the budget, the second
 * tells which answers may excuse using it up.
 */
#include "tests/support/HostileValues.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <limits>

#include "rtl/Names.h"
#include "tests/support/Variants.h"

namespace reliability {

namespace {

using namespace testing_support;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

automation::OleVariant HostileValue(Choices& choose, const std::vector<automation::OleVariant>& objects) {
  switch (choose.Below(16)) {
    case 0:
      return I4Variant(choose.Pick<LONG>(
          {-1, 0, 1, 2, 3, 5, 1'000'000, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()}));
    case 1:
      // Several of these sit at the edges of a 32-bit integer: 2147483648.0 is one above the
      // largest, -2147483649.0 one below the smallest, and 2147483647.5 fits or not depending on
      // rounding.
      return R8Variant(choose.Pick<double>({0.4, 0.5, 1.5, -0.5, 2147483647.5, 2147483648.0, -2147483649.0, 4e9, 1e300,
                                            -1e300, kNaN, kInf, -kInf, 5e-324}));
    case 2: return I4Variant(static_cast<LONG>(static_cast<uint32_t>(choose.Bits())));
    case 3: return R8Variant(std::bit_cast<double>(choose.Bits()));
    case 4: return I2Variant(choose.Pick<SHORT>({-3, 0, 4, 32767}));
    case 5: return UI1Variant(choose.Pick<BYTE>({0, 6, 255}));
    case 6: return R4Variant(choose.Pick<float>({3.5f, -1.0f, 3e38f, std::numeric_limits<float>::quiet_NaN()}));
    case 7: return CyVariant(choose.Pick<LONGLONG>({25000, -10000, std::numeric_limits<LONGLONG>::max()}));
    case 8: return DateVariant(choose.Pick<double>({2.0, -1e10, kNaN}));
    case 9: return BoolVariant(choose.Chance(0.5));
    case 10:
      return TextVariant(choose.Pick<const char*>({"4", " 2 ", "1e3", "abc", "", "1,5", "-0", "99999999999", "nan"}));
    case 11: return {};
    case 12: return NullVariant();
    case 13: return ErrorVariant(choose.Pick<SCODE>({DISP_E_PARAMNOTFOUND, E_FAIL}));
    // Two of the sixteen draws land here. The list must not be empty, since Below(0) would wrap n
    // - 1 round to the largest size_t.
    default: return objects[choose.Below(objects.size())];
  }
}

std::vector<double> HostileOutputs(Choices& choose) {
  std::vector<double> outputs;
  // Zero to three values are drawn, so a call with three by-reference doubles may get fewer than
  // it has arguments.
  for (size_t count = choose.Below(4); count > 0; --count) {
    outputs.push_back(choose.Chance(0.3)
                          ? choose.Between(-10, 10)
                          : choose.Pick<double>({kNaN, kInf, -kInf, 1e308, -1e308, 0.0, -0.0, 5e-324, 1e-12}));
  }
  return outputs;
}

std::vector<int32_t> HostileIntegers(Choices& choose) {
  std::vector<int32_t> integers;
  for (size_t count = choose.Chance(0.7) ? 0 : 1 + choose.Below(2); count > 0; --count) {
    integers.push_back(
        choose.Pick<int32_t>({-1, 0, 1, 10, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}));
  }
  return integers;
}

simulator::Fault HostileFault(Choices& choose) {
  switch (choose.Below(6)) {
    case 0: return {E_FAIL, {}};
    case 1: return {E_OUTOFMEMORY, {}};
    case 2: return {static_cast<HRESULT>(0x8004DEADu), {}};
    // S_FALSE passes SUCCEEDED but is not S_OK, so the two ways of testing a result disagree on
    // it.
    case 3: return {S_FALSE, {}};
    default:
      return {DISP_E_EXCEPTION, choose.Pick<std::string>({"Refused", "", "  .\r\n", "Zugriff verweigert \xC3\xBC.",
                                                          std::string(500, 'x'), "tab\tinside"})};
  }
}

void BoundTheRun(simulator::Editor& editor, bool& brokenOff) {
  brokenOff = false;
  editor.SetCallBudget(kCallBudget);
  // The callback keeps a reference to the caller's flag, which must outlive any calls the editor
  // still counts. The limit is 3100: 1500 Invokes with a lookup each make 3000 calls, which leaves
  // 100 for winding up.
  editor.SetCallLimit(kCallLimit, [&brokenOff] {
    // The flag is set before the throw, so the caller learns of the break even if a handler on the
    // way swallows the exception.
    brokenOff = true;
    throw NoProgress{};
  });
}

bool AnswerMayLengthenTheRun(std::string_view member) {
  // A member missing here makes the replies fuzzer report a used-up budget as a finding, so one
  // that newly steers the length of a run has to be added.
  static constexpr std::string_view kSteering[] = {"NMultiSelected", "NVertices",  "NSurfaces", "GetNormal",
                                                   "GetSector",      "GetSurface", "AddSector"};
  return std::any_of(std::begin(kSteering), std::end(kSteering),
                     [&](std::string_view steering) { return rtl::SameName(member, steering); });
}

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string DescribeFault(const simulator::Fault& fault) {
  // Going through uint32_t prevents sign extension: E_FAIL prints as 0x80004005, not
  // 0xffffffff80004005.
  return Hex(static_cast<uint32_t>(fault.code)) + " \"" + fault.description.substr(0, 20) + "\"";
}

}  // namespace reliability
