#pragma once
// Where the reliability generators' choices come from: a seeded engine, so that the same seed always
// gives the same sequence and a case can be rerun from its seed alone, or the fuzzer's bytes.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>

namespace reliability {

class Choices {
public:
  virtual ~Choices() = default;
  // A whole number from 0 to n - 1.
  virtual size_t Below(size_t n) = 0;
  virtual bool Chance(double p) = 0;
  // A number from lo up to hi.
  virtual double Between(double lo, double hi) = 0;
  // 64 bits of any pattern.
  virtual uint64_t Bits() = 0;
  template <typename T>
  T Pick(std::initializer_list<T> choices) {
    return choices.begin()[Below(choices.size())];
  }
};

class SeededChoices : public Choices {
public:
  explicit SeededChoices(uint64_t seed) : rng_(seed) {}

  size_t Below(size_t n) override { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  bool Chance(double p) override { return std::bernoulli_distribution(p)(rng_); }
  double Between(double lo, double hi) override { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  uint64_t Bits() override { return rng_(); }

protected:
  std::mt19937_64& Engine() { return rng_; }

private:
  std::mt19937_64 rng_;
};

}  // namespace reliability
