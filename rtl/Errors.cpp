/*
 * Hands each error's text on to the Exception base, which alone stores it; the default texts are
 * given in the header's declarations.
 */
#include "rtl/Errors.h"

#include <utility>

namespace rtl {

VariantError::VariantError(std::string message) : Exception(std::move(message)) {}
InvalidOperation::InvalidOperation(std::string message) : Exception(std::move(message)) {}
FloatOverflow::FloatOverflow(std::string message) : Exception(std::move(message)) {}
ConvertError::ConvertError(std::string message) : Exception(std::move(message)) {}
IntOverflow::IntOverflow(std::string message) : Exception(std::move(message)) {}

}  // namespace rtl
