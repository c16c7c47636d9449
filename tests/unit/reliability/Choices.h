#pragma once
// Random choices drawn from one seed, for the generators of the reliability suite: the same seed
// always gives the same sequence, so that a case can be rerun from its seed alone.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>

namespace reliability {

class SeededChoices {
protected:
  explicit SeededChoices(uint64_t seed) : rng_(seed) {}

  std::mt19937_64& Engine() { return rng_; }
  // A whole number from 0 to n - 1.
  size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  template <typename T>
  T Pick(std::initializer_list<T> choices) {
    return choices.begin()[Below(choices.size())];
  }

private:
  std::mt19937_64 rng_;
};

}  // namespace reliability
