#pragma once
// The extension length typed into the window, judged twice: by an oracle built another way (a regular
// expression decides the form, and the C library's strtod, in the C locale, reads the value from a
// normalised copy of the text), and by the tool itself through its real CREATE handler. The seeded
// suite and the fuzzer hold the two against each other: same verdict, same message, same double stored.

#include <locale.h>

#include <cstdint>
#include <regex>
#include <string>

#include "Main.h"
#include "simulator/dispatch/Editor.h"

namespace reliability {

// What OffsetValue holds before a press, so that a press that stores nothing shows.
inline constexpr double kUntouched = 12345.678;

enum class Verdict { Invalid, NotPositive, Runs, Other };

struct Judgement {
  Verdict verdict = Verdict::Other;
  double value = kUntouched;  // OffsetValue after the press
  std::string shown;          // for Other: what the window showed
  // The same verdict and the same bits of the value.
  bool operator==(const Judgement& other) const;
};

std::string Describe(const Judgement& j);
// The text with its blanks, control characters and bytes beyond ASCII spelt out.
std::string Visible(const std::string& text);

class LengthOracle {
public:
  explicit LengthOracle(const std::string& separator);
  ~LengthOracle();
  LengthOracle(const LengthOracle&) = delete;
  LengthOracle& operator=(const LengthOracle&) = delete;

  Judgement Judge(const std::string& text) const;

private:
  std::regex form_;
  locale_t cLocale_;
};

// Types `text` into the window's edit box and presses CREATE, with `editor` connected and holding a
// sector with nothing in it as its current sector (so that a run that starts makes a few calls and builds
// nothing); the user's decimal separator is whatever the caller set.
Judgement ToolJudges(TForm1& form, simulator::Editor& editor, const std::string& text);

}  // namespace reliability
