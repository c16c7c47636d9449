#pragma once
// The recordings of tests/recordings (VORLANE_RECORDINGS), in the order of their names.

#include <algorithm>
#include <filesystem>
#include <vector>

namespace recorder {

inline std::vector<std::filesystem::path> CommittedRecordings() {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(VORLANE_RECORDINGS))
    if (entry.path().extension() == ".jsonl") found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace recorder
