// Writes the generated sample levels into a folder: make_sample_levels docs/examples
// (the tests check that the committed files are what this writes).

#include <cstdio>
#include <string>

#include "simulator/model/LevelFile.h"
#include "simulator/model/SampleLevels.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_levels FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  try {
    simulator::SaveLevelFile(folder + "/box.json", simulator::BoxLevel());
    simulator::SaveLevelFile(folder + "/sloped.json", simulator::SlopedLevel());
    simulator::SaveLevelFile(folder + "/large.json", simulator::LargeLevel());
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "make_sample_levels: %s\n", e.Message().c_str());
    return 1;
  }
  return 0;
}
