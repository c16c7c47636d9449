// edsim's level reader: whatever the bytes, reading them either fails with a clear error that names the
// source, or gives a level that saves and reads back equal, to the bit, and saves again to the same text;
// and bytes that read do not read once cut short before any of the brackets and braces they end with.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "simulator/model/LevelFile.h"
#include "tests/fuzz/Finding.h"

namespace {

constexpr const char* kSource = "fuzzed.json";

bool SameBits(const simulator::Vec3& a, const simulator::Vec3& b) {
  return std::bit_cast<uint64_t>(a.x) == std::bit_cast<uint64_t>(b.x) &&
         std::bit_cast<uint64_t>(a.y) == std::bit_cast<uint64_t>(b.y) &&
         std::bit_cast<uint64_t>(a.z) == std::bit_cast<uint64_t>(b.z);
}

// Where two documents differ, or "" when they hold the same level, selection and current surface.
std::string Difference(const simulator::Document& a, const simulator::Document& b) {
  if (a.selection != b.selection) return "the selection";
  if (a.currentSector != b.currentSector || a.currentSurface != b.currentSurface)
    return "the current sector or surface";
  if (a.level.SectorCount() != b.level.SectorCount()) return "the number of sectors";
  for (int32_t s = 0; s < a.level.SectorCount(); ++s) {
    const simulator::Sector& x = a.level.GetSector(s);
    const simulator::Sector& y = b.level.GetSector(s);
    const std::string at = "sector " + std::to_string(s) + ": ";
    if (x.vertices.size() != y.vertices.size()) return at + "the number of vertices";
    for (size_t v = 0; v < x.vertices.size(); ++v)
      if (!SameBits(x.vertices[v], y.vertices[v])) return at + "vertex " + std::to_string(v);
    if (x.surfaces.size() != y.surfaces.size()) return at + "the number of surfaces";
    for (size_t f = 0; f < x.surfaces.size(); ++f) {
      if (x.surfaces[f].vertices != y.surfaces[f].vertices) return at + "the vertices of surface " + std::to_string(f);
      if (x.surfaces[f].adjoin != y.surfaces[f].adjoin) return at + "the adjoin of surface " + std::to_string(f);
    }
  }
  return "";
}

// Cuts the text before each of the closing brackets and braces at its end, in turn; none of those may read.
void ExpectCutsRefused(std::string_view text) {
  for (size_t end = text.size(); end > 0; --end) {
    const char last = text[end - 1];
    if (last == ' ' || last == '\t' || last == '\r' || last == '\n') continue;
    if (last != ']' && last != '}') return;
    try {
      simulator::ParseLevel(text.substr(0, end - 1), kSource);
    } catch (const simulator::LevelFileError&) {
      continue;
    }
    fuzz::Finding("the text ending before its closing " + std::string(1, last) + " at " + std::to_string(end - 1) +
                  " reads as if whole");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  simulator::Document read;
  try {
    read = simulator::ParseLevel(text, kSource);
  } catch (const simulator::LevelFileError& e) {
    if (!e.Message().starts_with(std::string(kSource) + ": ") ||
        e.Message().size() <= std::string_view(kSource).size() + 2)
      fuzz::Finding("an error that does not say what is wrong where: \"" + e.Message() + "\"");
    return 0;
  }
  ExpectCutsRefused(text);
  const std::string saved = simulator::FormatLevel(read);
  simulator::Document again;
  try {
    again = simulator::ParseLevel(saved, "saved.json");
  } catch (const simulator::LevelFileError& e) {
    fuzz::Finding("the saved level does not read back: " + e.Message() + "\n" + saved);
  }
  if (const std::string difference = Difference(read, again); !difference.empty())
    fuzz::Finding("the level read back differs in " + difference + "\n" + saved);
  if (simulator::FormatLevel(again) != saved) fuzz::Finding("the level read back saves to another text\n" + saved);
  return 0;
}
