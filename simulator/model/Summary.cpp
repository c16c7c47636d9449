/*
 * Describes a document as lines of text without changing it: one heading line, then a line for
 * each sector shown, built up from its counts and the marks that apply to it.
 */
#include "simulator/model/Summary.h"

#include <algorithm>

#include "rtl/NumberText.h"

namespace simulator {

std::vector<std::string> Summarize(const Document& document, int32_t mapMode, int32_t maxSectors) {
  const Level& level = document.level;
  std::string head = "MapMode " + std::to_string(mapMode) + "; current sector " +
                     std::to_string(document.currentSector) + ", surface " + std::to_string(document.currentSurface) +
                     "; selected:";
  for (int32_t s : document.selection) head += " " + std::to_string(s);
  if (document.selection.empty()) head += " none";
  std::vector<std::string> lines{head};
  // With 300 sectors and a limit of 20, sectors 0 to 19 get a line and the last line says 280
  // more. The heading and that last line do not count towards the limit.
  const int32_t shown = std::min(level.SectorCount(), maxSectors);
  for (int32_t s = 0; s < shown; ++s) {
    const Sector& sector = level.GetSector(s);
    const auto adjoined = std::count_if(sector.surfaces.begin(), sector.surfaces.end(),
                                        [](const Surface& f) { return f.adjoin.has_value(); });
    std::string line = "sector " + std::to_string(s) + ": " +
                       rtl::Counted(sector.vertices.size(), "vertex", "vertices") + ", " +
                       rtl::Counted(sector.surfaces.size(), "surface", "surfaces");
    if (adjoined) line += ", " + std::to_string(adjoined) + " adjoined";
    if (std::find(document.selection.begin(), document.selection.end(), s) != document.selection.end())
      line += ", selected";
    if (s == document.currentSector) line += ", current";
    // Indices follow the order of adding, so those from SectorsBeforeEdit() on came after loading.
    if (s >= level.SectorsBeforeEdit()) line += ", new";
    lines.push_back(line);
  }
  if (shown < level.SectorCount())
    lines.push_back("... and " + std::to_string(level.SectorCount() - shown) + " more sectors");
  return lines;
}

}  // namespace simulator
