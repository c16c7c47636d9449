#pragma once
// Owners of COM interface pointers and BSTRs, on the one owning template.

#include "platform/com.h"
#include "rtl/Unique.h"

namespace automation {

template <typename T>
struct ComTraits {
  using Type = T*;
  static Type Invalid() noexcept { return nullptr; }
  static void Free(Type p) noexcept { p->Release(); }
  static Type Duplicate(Type p) noexcept {
    p->AddRef();
    return p;
  }
};

// An owned COM interface pointer; copying adds a reference.
template <typename T>
using ComPtr = rtl::Unique<ComTraits<T>>;

// An owned BSTR; move-only.
using Bstr = rtl::UniqueHandle<BSTR, SysFreeString>;

// Takes one more reference to `p` (which may be null) and owns it.
template <typename T>
ComPtr<T> AddRefTo(T* p) noexcept {
  if (p) p->AddRef();
  return ComPtr<T>(p);
}

}  // namespace automation
