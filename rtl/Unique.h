#pragma once
// One owning template for every handle kind: a handle plus a traits class that says what "none" is, how
// to free it and, optionally, how to duplicate it (which makes the owner copyable).
//
//   struct Traits {
//     using Type = ...;                       // the raw handle
//     static Type Invalid() noexcept;         // the value that owns nothing
//     static void Free(Type) noexcept;        // called only for values other than Invalid()
//     static Type Duplicate(Type);            // optional: a second owning copy
//   };

#include <concepts>
#include <type_traits>
#include <utility>

namespace rtl {

template <typename Traits>
concept DuplicableHandle = requires(typename Traits::Type h) {
  { Traits::Duplicate(h) } -> std::same_as<typename Traits::Type>;
};

template <typename Traits>
class Unique {
public:
  using Type = typename Traits::Type;

  Unique() noexcept = default;
  explicit Unique(Type adopted) noexcept : value_(adopted) {}
  Unique(Unique&& other) noexcept : value_(other.Release()) {}
  Unique(const Unique& other) requires DuplicableHandle<Traits>
      : value_(other ? Traits::Duplicate(other.value_) : Traits::Invalid()) {}
  ~Unique() { Reset(); }

  Unique& operator=(Unique&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  Unique& operator=(const Unique& other) requires DuplicableHandle<Traits> {
    if (this != &other) Reset(other ? Traits::Duplicate(other.value_) : Traits::Invalid());
    return *this;
  }

  Type Get() const noexcept { return value_; }
  explicit operator bool() const noexcept { return value_ != Traits::Invalid(); }

  auto operator->() const noexcept requires std::is_pointer_v<Type> && std::is_class_v<std::remove_pointer_t<Type>> {
    return value_;
  }

  // Gives up ownership without freeing.
  [[nodiscard]] Type Release() noexcept { return std::exchange(value_, Traits::Invalid()); }

  void Reset(Type adopted = Traits::Invalid()) noexcept {
    Type old = std::exchange(value_, adopted);
    if (old != Traits::Invalid()) Traits::Free(old);
  }

  // For out-parameters: frees what is held first, so receiving into a used owner cannot leak.
  Type* Put() noexcept {
    Reset();
    return &value_;
  }

private:
  Type value_ = Traits::Invalid();
};

// Traits of a handle that is null when it owns nothing and is freed by one call, which makes each such
// handle kind one line: using Key = UniqueHandle<HKEY, RegCloseKey>;
template <typename T, auto FreeFunction>
struct FreedBy {
  using Type = T;
  static Type Invalid() noexcept { return nullptr; }
  static void Free(Type handle) noexcept { FreeFunction(handle); }
};

template <typename T, auto FreeFunction>
using UniqueHandle = Unique<FreedBy<T, FreeFunction>>;

}  // namespace rtl
