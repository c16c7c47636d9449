/*
 * Judges a typed length twice, so that the two verdicts can be compared. LengthOracle::Judge works
 * from the text alone, with a regular expression and strtod_l, while ToolJudges types the text
 * into the form, presses CREATE and reads the outcome from the boxes shown, the call log and
 * OffsetValue. Both use kUntouched as the value of a refused text, so a tool that changes
 * OffsetValue while refusing does not compare equal.
 */
#include "tests/support/LengthOracle.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "ui/headless/Headless.h"

namespace reliability {

namespace {

std::string Quoted(const std::string& literal) {
  std::string quoted;
  // The backslash makes a separator such as \".\" match literally; a letter or digit would turn
  // into a different escape, so this suits punctuation only.
  for (const char c : literal) quoted += std::string("\\") + c;
  return quoted;
}

ui::headless::Box MessageBox(const char* text) { return {ui::backend::BoxKind::Message, "Vorlane", text}; }

}  // namespace

bool Judgement::operator==(const Judgement& other) const {
  // Comparing bits lets a NaN equal itself and tells -0 from 0. The shown text takes no part.
  return verdict == other.verdict && std::bit_cast<uint64_t>(value) == std::bit_cast<uint64_t>(other.value);
}

std::string Describe(const Judgement& j) {
  // Indexed by the verdict's numeric value, so the order must follow the enum's.
  static const char* const names[] = {"invalid", "not positive", "runs", "other"};
  char value[48];
  std::snprintf(value, sizeof value, "%.17g", j.value);
  return std::string(names[static_cast<int>(j.verdict)]) + " " + value + (j.shown.empty() ? "" : " [" + j.shown + "]");
}

std::string Visible(const std::string& text) {
  std::string out = "\"";
  // As a signed char, a byte from 0x80 up would be negative and print with more than two hex
  // digits.
  for (const unsigned char c : text) {
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else out += static_cast<char>(c);
  }
  return out + "\"";
}

LengthOracle::LengthOracle(const std::string& separator)
    : form_("^ *([+-]?)([0-9]*)(" + Quoted(separator) + "([0-9]*))?(?:[eE]([+-]?)([0-9]*))? *$"),
      cLocale_(newlocale(LC_ALL_MASK, "C", nullptr)) {}

LengthOracle::~LengthOracle() { freelocale(cLocale_); }

Judgement LengthOracle::Judge(const std::string& text) const {
  std::smatch part;
  // A number needs a digit or the separator before its exponent.
  if (!std::regex_match(text, part, form_) || (part[2].length() == 0 && !part[3].matched)) {
    return {Verdict::Invalid, kUntouched, {}};
  }
  // Empty parts are filled in so that strtod_l reads the whole text: with a comma as separator, \"
  // +1,5e2\" becomes \"+1.5e2\", and \",e\" becomes \"0.e0\", which is 0 and so not positive.
  const std::string normalised = part[1].str() + (part[2].length() ? part[2].str() : "0") + "." + part[4].str() + "e" +
                                 part[5].str() + (part[6].length() ? part[6].str() : "0");
  // strtod_l sets errno on a range error but does not clear it on success, so an old ERANGE would
  // mislead the test below.
  errno = 0;
  char* end = nullptr;
  const double value = strtod_l(normalised.c_str(), &end, cLocale_);
  if (end != normalised.c_str() + normalised.size()) return {Verdict::Other, value, "strtod stopped early"};
  // strtod reports both ends of the range; only the upper one is refused, the lower rounds.
  if (errno == ERANGE && std::isinf(value)) return {Verdict::Invalid, kUntouched, {}};
  // 1e-400 rounds to 0 and is therefore not positive, while 1e400 was already refused above as
  // invalid.
  return {value > 0 ? Verdict::Runs : Verdict::NotPositive, value, {}};
}

Judgement ToolJudges(TForm1& form, simulator::Editor& editor, const std::string& text) {
  OffsetValue = kUntouched;
  editor.Log().Clear();
  const std::vector<ui::headless::Box>& boxes = ui::headless::Boxes();
  // The list of boxes carries over between calls, so only those added after this count belong to
  // this click.
  const size_t before = boxes.size();
  form.OffsetBox->SetText(text);
  ui::headless::Click(*form.CreateButton);
  const std::vector<ui::headless::Box> shown(boxes.begin() + static_cast<ptrdiff_t>(before), boxes.end());
  // Silence alone is not a run: at least one call must have been logged. A run that makes calls
  // and then shows an error ends as Other.
  if (shown.empty() && !editor.Log().Calls().empty()) return {Verdict::Runs, OffsetValue, {}};
  if (shown == std::vector<ui::headless::Box>{MessageBox("INVALID EXTENSION LENGTH")})
    return {Verdict::Invalid, OffsetValue, {}};
  if (shown == std::vector<ui::headless::Box>{MessageBox("CANNOT HAVE ZERO OR NEGATIVE EXTENSION VALUE")})
    return {Verdict::NotPositive, OffsetValue, {}};
  return {Verdict::Other, OffsetValue, shown.empty() ? "nothing shown, no call made" : shown[0].text};
}

}  // namespace reliability
