#include "simulator/edsim/Options.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "automation/OleText.h"
#include "simulator/LevelFile.h"

namespace simulator {

const char* const kUsage =
    "usage: edsim /register | /unregister | --quit\n"
    "       edsim [LEVEL.json] [--select 0,1,2] [--current N] [--version VALUE]\n"
    "             [--save-on-exit FILE] [--svg FILE]\n";

namespace {

template <typename T>
T Number(std::string_view text, const std::string& what) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    throw OptionsError(what + ": \"" + std::string(text) + "\" is not a valid number");
  return value;
}

// Ten-thousandths from a decimal with at most four places: "0.85" → 8500.
int64_t Currency(std::string_view text, const std::string& what) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  const auto point = text.find('.');
  std::string digits(text.substr(0, point));
  std::string fraction(point == std::string_view::npos ? "" : text.substr(point + 1));
  if (fraction.size() > 4) throw OptionsError(what + ": currency has at most four decimal places");
  fraction.resize(4, '0');
  const auto units = Number<int64_t>((digits.empty() ? "0" : digits) + fraction, what);
  return negative ? -units : units;
}

automation::OleVariant Make(VARTYPE kind, auto fill) {
  VARIANT raw;
  VariantInit(&raw);
  raw.vt = kind;
  fill(raw);
  return automation::OleVariant::Adopt(raw);
}

std::string Next(std::span<const std::string> args, size_t& i) {
  if (i + 1 >= args.size()) throw OptionsError(args[i] + " needs a value");
  return args[++i];
}

}  // namespace

automation::OleVariant ParseVersion(const std::string& text) {
  const std::string what = "--version";
  if (text == "null") return Make(VT_NULL, [](VARIANT&) {});
  if (text == "empty") return automation::OleVariant();
  const auto colon = text.find(':');
  const std::string kind = colon == std::string::npos ? "r8" : text.substr(0, colon);
  const std::string value = colon == std::string::npos ? text : text.substr(colon + 1);
  if (kind == "r8") return Make(VT_R8, [&](VARIANT& v) { v.dblVal = Number<double>(value, what); });
  if (kind == "r4") return Make(VT_R4, [&](VARIANT& v) { v.fltVal = Number<float>(value, what); });
  if (kind == "date") return Make(VT_DATE, [&](VARIANT& v) { v.date = Number<double>(value, what); });
  if (kind == "i2") return Make(VT_I2, [&](VARIANT& v) { v.iVal = Number<int16_t>(value, what); });
  if (kind == "i4") return Make(VT_I4, [&](VARIANT& v) { v.lVal = Number<int32_t>(value, what); });
  if (kind == "ui1") return Make(VT_UI1, [&](VARIANT& v) { v.bVal = Number<uint8_t>(value, what); });
  if (kind == "cy") return Make(VT_CY, [&](VARIANT& v) { v.cyVal.int64 = Currency(value, what); });
  if (kind == "bool") {
    if (value != "true" && value != "false") throw OptionsError(what + ": bool is true or false");
    return Make(VT_BOOL, [&](VARIANT& v) { v.boolVal = value == "true" ? VARIANT_TRUE : VARIANT_FALSE; });
  }
  if (kind == "str")
    return Make(VT_BSTR, [&](VARIANT& v) { v.bstrVal = SysAllocString(automation::OleFromUtf8(value).c_str()); });
  throw OptionsError(what + ": unknown kind \"" + kind + "\" (r8, r4, cy, i2, i4, ui1, date, bool, str, null, empty)");
}

Options ParseOptions(std::span<const std::string> args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "/register" || arg == "--register") {
      options.command = Options::Command::Register;
    } else if (arg == "/unregister" || arg == "--unregister") {
      options.command = Options::Command::Unregister;
    } else if (arg == "--quit") {
      options.command = Options::Command::Quit;
    } else if (arg == "-Embedding" || arg == "/Embedding") {
      options.embedding = true;
    } else if (arg == "--select") {
      std::vector<int32_t> sectors;
      const std::string list = Next(args, i);
      for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        sectors.push_back(Number<int32_t>(std::string_view(list).substr(start, comma - start), "--select"));
        start = comma + 1;
      }
      options.select = std::move(sectors);
    } else if (arg == "--current") {
      options.current = Number<int32_t>(Next(args, i), "--current");
    } else if (arg == "--version") {
      options.version = Next(args, i);
      ParseVersion(*options.version);  // refuse a bad value now, not when a client asks
    } else if (arg == "--save-on-exit") {
      options.saveOnExit = Next(args, i);
    } else if (arg == "--svg") {
      options.svg = Next(args, i);
    } else if (!arg.empty() && arg[0] != '-' && options.level.empty()) {
      options.level = arg;
    } else {
      throw OptionsError("unknown argument \"" + arg + "\"");
    }
  }
  if (options.command != Options::Command::Run && args.size() != 1)
    throw OptionsError(args[0] + " takes no other arguments");
  return options;
}

void ApplySelection(const Options& options, Document& document) {
  if (options.select) document.selection = *options.select;
  if (options.current) {
    document.currentSector = *options.current;
    const bool inRange = *options.current >= 0 && *options.current < document.level.SectorCount();
    document.currentSurface = inRange && !document.level.GetSector(*options.current).surfaces.empty() ? 0 : -1;
  }
  try {
    CheckDocument(document, "the command line");
  } catch (const LevelFileError& e) {
    throw OptionsError(e.Message());
  }
}

}  // namespace simulator
