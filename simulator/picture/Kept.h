#pragma once
// A few results of a costly function, each kept with the input it was made from, so that the same input
// again costs a comparison: when a new one is kept, the one used longest ago gives way. Safe to use from
// several threads.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace simulator::layout {

template <typename Input, typename Result>
class Kept {
public:
  explicit Kept(size_t most) : most_(most) {}

  // The result kept for an input that `same` takes for this one, else make(input), kept in place of the
  // one used longest ago.
  template <typename Same, typename Make>
  std::shared_ptr<const Result> Of(const Input& input, Same same, Make make) {
    {
      const std::lock_guard lock(mutex_);
      for (auto entry = kept_.begin(); entry != kept_.end(); ++entry)
        if (same(entry->first, input)) {
          std::rotate(kept_.begin(), entry, entry + 1);
          return kept_.front().second;
        }
    }
    auto made = std::make_shared<const Result>(make(input));  // outside the lock: others may find theirs meanwhile
    const std::lock_guard lock(mutex_);
    if (kept_.size() == most_) kept_.pop_back();
    kept_.emplace(kept_.begin(), input, made);
    return made;
  }

private:
  std::mutex mutex_;
  const size_t most_;
  std::vector<std::pair<Input, std::shared_ptr<const Result>>> kept_;  // the one used last first
};

}  // namespace simulator::layout
