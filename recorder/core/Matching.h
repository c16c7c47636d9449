#pragma once
// Whether a call a client makes is the call the recording holds next: the same object, member, lookup,
// flags, named arguments and arguments (kind, passing and the value each took in, doubles to the bit).
// Whether a result variant was passed is not compared: across processes the proxy always passes one.

#include <optional>
#include <string>

#include "recorder/core/Recording.h"

namespace recorder {

// What differs, in a few words ("the member", "argument 2"), or none when `came` is the call expected.
// A call that came without an Invoke yet (a lookup) is held against the expected call's lookup alone.
std::optional<std::string> Difference(const Call& expected, const Call& came);

}  // namespace recorder
