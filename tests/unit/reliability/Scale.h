#pragma once
// How much work the reliability suite does: the CI size unless VORLANE_RELIABILITY_SCALE is "soak".
// A seeded case is rerun alone by giving its seed in VORLANE_RELIABILITY_SEED.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace reliability {

// `ci` or `soak`, by the environment; an unknown scale is an error rather than a silent CI run.
template <typename T>
T BySize(T ci, T soak) {
  const char* scale = std::getenv("VORLANE_RELIABILITY_SCALE");
  if (!scale || std::string(scale).empty() || std::string(scale) == "ci") return ci;
  if (std::string(scale) == "soak") return soak;
  throw std::invalid_argument(std::string("VORLANE_RELIABILITY_SCALE must be ci or soak, not ") + scale);
}

inline std::optional<uint64_t> SeedToRerun() {
  const char* seed = std::getenv("VORLANE_RELIABILITY_SEED");
  if (!seed || !*seed) return std::nullopt;
  return std::stoull(seed, nullptr, 0);
}

// The seed of case `index` of a run, spread so that neighbouring cases share no structure (SplitMix64).
inline uint64_t CaseSeed(uint64_t base, uint64_t index) {
  uint64_t z = base + (index + 1) * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// How many shards a seeded test is split into, so that CTest runs them side by side.
inline constexpr int kShards = 6;

}  // namespace reliability
