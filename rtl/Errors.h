#pragma once
// The kinds of error the tool raises. Each carries the text the user sees in the default error report.

#include <string>

#include "rtl/Exception.h"

namespace rtl {

// A variant that cannot take part in an operation or a conversion.
class VariantError : public Exception {
public:
  static constexpr const char* kInvalidOperation = "Invalid variant operation";
  static constexpr const char* kInvalidConversion = "Invalid variant type conversion";

  explicit VariantError(std::string message = kInvalidOperation);
};

// A floating-point operation on a value that is not a number.
class InvalidOperation : public Exception {
public:
  explicit InvalidOperation(std::string message = "Invalid floating point operation");
};

// A floating-point result too large for a double.
class FloatOverflow : public Exception {
public:
  explicit FloatOverflow(std::string message = "Floating point overflow");
};

// A text that does not convert to the number asked for.
class ConvertError : public Exception {
public:
  explicit ConvertError(std::string message);
};

// An integer result outside the range of its type.
class IntOverflow : public Exception {
public:
  explicit IntOverflow(std::string message = "Integer overflow");
};

}  // namespace rtl
