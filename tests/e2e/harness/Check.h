#pragma once
// What a scenario asserts. A check that fails prints one line naming what was looked at, what was
// expected and what was found, and the run goes on, so that one run reports every difference at once.
// Whatever makes the rest of a scenario meaningless (a window that never appears, a process that does
// not end) is thrown as Fatal instead. What a scenario was given and cannot use (a level that does not
// load, a selection of sectors the level lacks) is thrown as BadInput before it starts anything: the
// driver then exits 2, as for a bad command line.

#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace e2e {

struct Fatal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct BadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Checks {
public:
  // Records a failed check unless ok; returns ok so that a caller can skip checks that depend on it.
  bool That(bool ok, const std::string& what);

  template <class T, class U>
  bool Equal(const std::string& what, const T& actual, const U& expected) {
    if (actual == expected) return true;
    std::ostringstream line;
    line << what << ": expected " << Show(expected) << ", got " << Show(actual);
    return That(false, line.str());
  }

  // Prints a line of information that is not a check (figures a person may want to see).
  void Note(const std::string& text);

  int Failures() const { return failures_; }

private:
  template <class T>
  static std::string Show(const T& value) {
    std::ostringstream out;
    if constexpr (std::is_convertible_v<T, std::string>) {
      out << '"' << std::string(value) << '"';
    } else {
      out << value;
    }
    return out.str();
  }

  int failures_ = 0;
};

}  // namespace e2e
