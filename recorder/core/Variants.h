#pragma once
// Between a variant and a recorded Value: reading what a variant holds (through a reference), and
// giving a recorded value back into a result or a caller's by-reference variable.

#include <cstdint>
#include <functional>
#include <optional>

#include "automation/ComPtr.h"
#include "platform/com.h"
#include "recorder/core/Recording.h"
#include "rtl/Exception.h"

namespace recorder {

// A recorded value that cannot be given back (a kind the recording does not hold the value of).
class ValueError : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

// The number of an object in the recording; none for an object the recording does not know.
using NumberOf = std::function<std::optional<uint32_t>(IDispatch*)>;
// The object a recorded number stands for, with a reference for the caller.
using ObjectFor = std::function<automation::ComPtr<IDispatch>(uint32_t)>;

// The value the variant holds, read through VT_BYREF.
Value ValueOf(const VARIANT& variant, const NumberOf& numberOf);

// Fills an empty (VariantInit) variant with the value.
void Store(const Value& value, VARIANT& target, const ObjectFor& objectFor);

// Writes the value into the variable a by-reference argument points at, which holds a value of the same
// kind: a string or an object it held is released first.
void StoreThrough(const Value& value, const VARIANT& byRef, const ObjectFor& objectFor);

}  // namespace recorder
