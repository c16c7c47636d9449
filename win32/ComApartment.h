#pragma once
// The calling thread in a single-threaded COM apartment for one scope. Portable: off Windows it enters the
// stand-ins' apartment.

#include "platform/com.h"

namespace win32 {

class ComApartment {
public:
  ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  // Only an apartment that was entered is left.
  ~ComApartment();

  // What CoInitialize answered: S_OK, S_FALSE when the thread was in the apartment already, or a failure.
  HRESULT Result() const { return result_; }

private:
  HRESULT result_;
};

}  // namespace win32
