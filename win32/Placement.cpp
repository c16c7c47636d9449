#include "win32/Placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "WindowPlaces.h"

namespace win32 {

namespace {

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

int64_t Overlap(const RECT& a, const RECT& b) {
  const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// How far apart two rectangles lie, across and down together; 0 when they touch or overlap.
int64_t Distance(const RECT& a, const RECT& b) {
  const int64_t across = std::max<int64_t>({0, int64_t{a.left} - b.right, int64_t{b.left} - a.right});
  const int64_t down = std::max<int64_t>({0, int64_t{a.top} - b.bottom, int64_t{b.top} - a.bottom});
  return across + down;
}

// A window of that size in the room given, as near the anchor as the room lets it stand.
RECT Within(const RECT& room, LONG width, LONG height, const RECT& anchor) {
  const LONG left = std::clamp(anchor.left, room.left, std::max(room.left, room.right - width));
  const LONG top = std::clamp(anchor.top, room.top, std::max(room.top, room.bottom - height));
  return {left, top, left + width, top + height};
}

// The edges of the area and of what lies in it, across (left and right) or down (top and bottom).
std::vector<LONG> Edges(const RECT& area, const std::vector<RECT>& keepClear, bool across) {
  std::vector<LONG> edges{across ? area.left : area.top, across ? area.right : area.bottom};
  for (const RECT& r : keepClear) {
    for (const LONG edge : {across ? r.left : r.top, across ? r.right : r.bottom}) {
      if (edge > edges[0] && edge < edges[1]) edges.push_back(edge);
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
}

}  // namespace

RECT PlaceClearOf(const RECT& area, const std::vector<RECT>& keepClear, SIZE wanted, SIZE smallest) {
  const RECT anchor = keepClear.empty() ? area : keepClear.front();
  const std::vector<LONG> xs = Edges(area, keepClear, true), ys = Edges(area, keepClear, false);
  // Every room between the edges that nothing kept clear lies in holds a candidate: the larger the
  // window it leaves, the better, and of equal ones the nearer the anchor.
  std::optional<RECT> best;
  int64_t bestArea = 0, bestDistance = 0;
  for (size_t l = 0; l < xs.size(); ++l) {
    for (size_t r = l + 1; r < xs.size(); ++r) {
      for (size_t t = 0; t < ys.size(); ++t) {
        for (size_t b = t + 1; b < ys.size(); ++b) {
          const RECT room{xs[l], ys[t], xs[r], ys[b]};
          if (std::any_of(keepClear.begin(), keepClear.end(), [&](const RECT& k) { return Overlap(room, k) > 0; }))
            break;  // a taller room from this top covers it as well
          const LONG width = std::min(wanted.cx, Width(room)), height = std::min(wanted.cy, Height(room));
          if (width < smallest.cx || height < smallest.cy) continue;
          const RECT place = Within(room, width, height, anchor);
          const int64_t size = int64_t{width} * height, distance = Distance(place, anchor);
          if (!best || size > bestArea || (size == bestArea && distance < bestDistance)) {
            best = place;
            bestArea = size;
            bestDistance = distance;
          }
        }
      }
    }
  }
  if (best) return *best;
  // No room is large enough: the window as large as wanted, where it covers least, beside an edge.
  const LONG width = std::min(wanted.cx, Width(area)), height = std::min(wanted.cy, Height(area));
  RECT least = Within(area, width, height, anchor);
  int64_t leastCovered = std::numeric_limits<int64_t>::max();
  for (const LONG x : xs) {
    for (const LONG left : {x, x - width}) {
      for (const LONG y : ys) {
        for (const LONG top : {y, y - height}) {
          const RECT place = Within(area, width, height, {left, top, left, top});
          int64_t covered = 0;
          for (const RECT& k : keepClear) covered += Overlap(place, k);
          if (covered < leastCovered) {
            least = place;
            leastCovered = covered;
          }
        }
      }
    }
  }
  return least;
}

RECT ToolWindowRect() {
  const window_places::ToolWindow& tool = window_places::kToolWindow;
  return {tool.left, tool.top, tool.left + tool.width, tool.top + tool.height};
}

std::vector<RECT> TrialWindows() {
  std::vector<RECT> windows{ToolWindowRect()};
  for (HWND edsim = nullptr; (edsim = FindWindowExW(nullptr, edsim, window_places::kEdsimWindowClass, nullptr));) {
    RECT place;
    if (IsWindowVisible(edsim) && !IsIconic(edsim) && GetWindowRect(edsim, &place)) windows.push_back(place);
  }
  return windows;
}

RECT PlaceOnScreenClearOf(const std::vector<RECT>& keepClear, SIZE wanted, SIZE smallest) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  const RECT first = keepClear.empty() ? RECT{} : keepClear.front();
  if (!GetMonitorInfoW(MonitorFromRect(&first, MONITOR_DEFAULTTOPRIMARY), &monitor))
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &monitor.rcWork, 0);
  return PlaceClearOf(monitor.rcWork, keepClear, wanted, smallest);
}

}  // namespace win32
