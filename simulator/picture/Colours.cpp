/*
 * Turns sector numbers into colours, and outlines in a picture into numbers such that near ones
 * differ. Colour arithmetic works on packed red, green and blue bytes, with results rounded and
 * clamped on the way back. ColourNumbers hands out small numbers greedily in outline order, and
 * NewSectorColour looks each up in a palette built at the first call. KeptColourNumbers reuses an
 * earlier answer when the same question, bit for bit in its corners, comes again.
 */
#include "simulator/picture/Colours.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "simulator/picture/Kept.h"

namespace simulator::layout {

namespace {

int Channel(Rgb rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xff); }
Rgb FromChannels(double r, double g, double b) {
  // Within 0 to 255 and to the nearest, halves up, as std::lround would round it (which some runtimes do
  // in software, slowly for every face of a picture).
  const auto channel = [](double v) {
    // Written as v > 0 so that a NaN also ends up as 0 before the cast to an integer.
    const double within = v > 0 ? std::min(v, 255.0) : 0.0;
    const auto whole = static_cast<Rgb>(within);
    return whole + (within - whole >= 0.5 ? 1 : 0);
  };
  return channel(r) << 16 | channel(g) << 8 | channel(b);
}

// A colour's proportions of red, green and blue: what shading leaves as it is.
std::pair<double, double> Chromaticity(Rgb rgb) {
  // The added 1 keeps black from dividing by zero.
  const double sum = Channel(rgb, 16) + Channel(rgb, 8) + Channel(rgb, 0) + 1.0;
  return {Channel(rgb, 16) / sum, Channel(rgb, 8) / sum};
}

}  // namespace

Rgb Shaded(Rgb rgb, double brightness) {
  return FromChannels(Channel(rgb, 16) * brightness, Channel(rgb, 8) * brightness, Channel(rgb, 0) * brightness);
}

// Moves each channel the given part of its way to 255: 0 leaves the colour, 1 gives white, and 100
// at 0.5 becomes 178.
Rgb Paler(Rgb rgb, double part) {
  const auto towards = [&](int shift) { return Channel(rgb, shift) + (255 - Channel(rgb, shift)) * part; };
  return FromChannels(towards(16), towards(8), towards(0));
}

Rgb OutlineColour(Rgb rgb) { return Shaded(rgb, 0.5); }

Rgb NewSectorColour(size_t number) {
  static const std::vector<Rgb> colours = [] {
    std::vector<Rgb> candidates;
    for (int degrees = 0; degrees < 360; degrees += 5)
      for (const auto& [saturation, value] : {std::pair{0.85, 0.9}, std::pair{0.5, 0.95}}) {
        const double hue = degrees / 60.0, chroma = value * saturation;
        // At 90 degrees with 0.85 and 0.9, hue is 1.5, chroma 0.765, x 0.3825 and m 0.135; row 1
        // then gives 0.5175, 0.9, 0.135.
        const double x = chroma * (1 - std::abs(std::fmod(hue, 2.0) - 1)), m = value - chroma;
        const double rgb[6][3] = {{chroma, x, 0}, {x, chroma, 0}, {0, chroma, x},
                                  {0, x, chroma}, {x, 0, chroma}, {chroma, 0, x}};
        const double* c = rgb[static_cast<int>(hue) % 6];
        candidates.push_back(FromChannels((c[0] + m) * 255, (c[1] + m) * 255, (c[2] + m) * 255));
      }
    std::vector<Rgb> picked(look::kNewSectors.begin(), look::kNewSectors.end());
    // Each round adds the candidate whose nearest picked colour is farthest in chromaticity, so
    // that shading does not make two alike. Earlier entries stay put as the palette grows.
    while (picked.size() < kNewSectorColours) {
      Rgb best = candidates[0];
      double farthest = -1;
      for (const Rgb candidate : candidates) {
        const auto [r, g] = Chromaticity(candidate);
        double nearest = 1e9;
        for (const Rgb other : picked) {
          const auto [otherR, otherG] = Chromaticity(other);
          nearest = std::min(nearest, std::hypot(r - otherR, g - otherG));
        }
        // Strictly greater, so the first of equally distant candidates wins and the order stays
        // fixed.
        if (nearest > farthest) {
          farthest = nearest;
          best = candidate;
        }
      }
      picked.push_back(best);
    }
    return picked;
  }();
  // Numbers past the palette wrap round, so far-apart numbers can share a colour.
  return colours[number % kNewSectorColours];
}

// An outline without corners keeps 0 and blocks no number for others.
std::vector<size_t> ColourNumbers(const std::vector<ConvexOutline>& outlines, const Rect2& area, double margin) {
  std::vector<size_t> numbers(outlines.size(), 0);
  BoxGrid placed(area, std::max(std::max(area.width, area.height) / 64, 4.0));
  std::vector<size_t> filed;  // the outline of each box in `placed`
  std::vector<bool> taken;
  for (size_t i = 0; i < outlines.size(); ++i) {
    if (outlines[i].Corners().empty()) continue;
    taken.assign(taken.size(), false);
    const Rect2 box = BoundsOf(outlines[i].Corners());
    for (const int32_t number : placed.Near(box, margin)) {
      // Skipped outlines get no box, so box numbers and outline indices can differ; filed must
      // grow in step with placed.
      const size_t neighbour = filed[static_cast<size_t>(number)];
      if (!outlines[i].Near(outlines[neighbour], margin)) continue;
      if (numbers[neighbour] >= taken.size()) taken.resize(numbers[neighbour] + 1, false);
      taken[numbers[neighbour]] = true;
    }
    // The lowest free number: neighbours with 0 and 2 give 1. With none free, find returns the
    // end, which is the next new number.
    numbers[i] = static_cast<size_t>(std::find(taken.begin(), taken.end(), false) - taken.begin());
    placed.Insert(box);
    filed.push_back(i);
  }
  return numbers;
}

bool ColouringOf::Same(const ColouringOf& other) const {
  // Ends are compared first because memcmp reads this question's corner count from both arrays.
  return ends == other.ends && area.left == other.area.left && area.top == other.area.top &&
         area.width == other.area.width && area.height == other.area.height && margin == other.margin &&
         (corners.empty() || std::memcmp(corners.data(), other.corners.data(), corners.size() * sizeof(Point2)) == 0);
}

std::shared_ptr<const std::vector<size_t>> KeptColourNumbers(const ColouringOf& question) {
  // The one in use and the one before, as the depth trees.
  static Kept<ColouringOf, std::vector<size_t>> kept(2);
  return kept.Of(
      question, [](const ColouringOf& a, const ColouringOf& b) { return a.Same(b); },
      [](const ColouringOf& asked) {
        std::vector<ConvexOutline> outlines;
        outlines.reserve(asked.ends.size());
        for (size_t i = 0; i < asked.ends.size(); ++i) {
          // Outline i runs from the previous end to its own: ends 4, 4, 7 give corners 0 to 3,
          // none, and 4 to 6.
          const auto first = asked.corners.begin() + static_cast<std::ptrdiff_t>(i ? asked.ends[i - 1] : 0);
          outlines.emplace_back(
              std::vector<Point2>(first, asked.corners.begin() + static_cast<std::ptrdiff_t>(asked.ends[i])));
        }
        return ColourNumbers(outlines, asked.area, asked.margin);
      });
}

}  // namespace simulator::layout
