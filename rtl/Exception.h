#pragma once
// The one base class of every error the tool raises but does not expect. The toolkit catches it around
// every handler and shows its message in the default error report.

#include <exception>
#include <string>
#include <utility>

namespace rtl {

class Exception : public std::exception {
public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
};

}  // namespace rtl
