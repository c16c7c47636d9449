/*
 * Puts the numbers of a layout into words for the text under the views. StatusText makes two lines
 * from the document and the counts the layout hands in, and ViewText makes the one line that a
 * scene may add as a third. Neither breaks long lines, and neither changes what it is given.
 */
#include "simulator/picture/Status.h"

#include <cstdio>

#include "rtl/NumberText.h"

namespace simulator::layout {

std::string StatusText(const Document& document, std::optional<int32_t> mapMode, int32_t inside,
                       int32_t labelsLeftOut) {
  const Level& level = document.level;
  size_t adjoined = 0;
  // Counts surfaces and not joins: two surfaces that each carry an adjoin count as two.
  for (int32_t s = 0; s < level.SectorCount(); ++s)
    for (const Surface& surface : level.GetSector(s).surfaces) adjoined += surface.adjoin.has_value();
  // These are the sectors from before the edit, so the new ones are the rest: 12 sectors with 10
  // before the edit give 2 new and 10 as loaded.
  const int32_t made = level.SectorsBeforeEdit();
  std::string text = rtl::Counted(static_cast<size_t>(level.SectorCount()), "sector", "sectors") + ": " +
                     std::to_string(level.SectorCount() - made) + " new (in colour), " + std::to_string(made) +
                     " as loaded (pale); " + std::to_string(document.selection.size()) + " selected (heavy outline); " +
                     (document.currentSector >= 0 ? "current " + std::to_string(document.currentSector) + " (red)"
                                                  : std::string("no current sector"));
  text +=
      "\n" + rtl::Counted(adjoined, "adjoined surface", "adjoined surfaces") + " (blue hatching); hidden edges dashed";
  if (inside > 0)
    text += " (" + rtl::Counted(static_cast<size_t>(inside), "new sector", "new sectors") + " inside others)";
  text += labelsLeftOut > 0 ? "; " + rtl::Counted(static_cast<size_t>(labelsLeftOut), "number", "numbers") + " left out"
                            : std::string("; all numbers shown");
  // The editor's mode in words: adjoin mode while a client adjoins (MapMode 1), nothing in the ordinary one.
  if (mapMode && *mapMode != 0) text += *mapMode == 1 ? "; adjoin mode" : "; map mode " + std::to_string(*mapMode);
  return text;
}

std::string ViewText(const std::string& viewName, double zoom, Shown shown, std::string_view decimal) {
  std::string text = viewName;
  // A zoom of exactly 1 goes unmentioned. Others keep three significant digits, so 1.25 stays 1.25
  // and 12.345 becomes 12.3.
  if (zoom != 1.0) {
    char magnified[32];
    std::snprintf(magnified, sizeof magnified, "%.3g", zoom);
    text += ", zoomed " + rtl::InDecimalStyle(magnified, decimal) + "×";
  }
  switch (shown) {
    case Shown::All: return text + "; every sector shown";
    case Shown::Loaded: return text + "; the level as loaded (the new sectors hidden)";
    case Shown::New: return text + "; the new sectors alone (the selection outlined)";
  }
  // Reached only by a value outside the three enumerators.
  return text;
}

}  // namespace simulator::layout
