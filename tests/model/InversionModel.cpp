/*
 * Parses a level file into plain sectors and surfaces, then works out by arithmetic which prisms a
 * run should add. ExpectedPrisms first takes the extent of the selected sectors along the axis,
 * then asks NormalComponent which way each surface faces and builds a prism from its corners.
 * Sector, surface and vertex numbers first go through at(), so one out of range, negative ones
 * included, throws std::out_of_range.
 */
#include "tests/model/InversionModel.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace model {

namespace {

// JSON has no literal for a number that is not finite: level files spell those as strings.
double Coordinate(const nlohmann::json& value) {
  if (!value.is_string()) return value.get<double>();
  const auto& text = value.get_ref<const std::string&>();
  if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (text == "Infinity") return std::numeric_limits<double>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
  throw std::invalid_argument("a coordinate reads \"" + text + "\", which is not a number");
}

}  // namespace

Level LevelFromText(std::string_view json) {
  const nlohmann::json file = nlohmann::json::parse(json);
  Level level;
  for (const auto& sector : file.at("sectors")) {
    Sector& s = level.sectors.emplace_back();
    for (const auto& v : sector.at("vertices"))
      s.vertices.push_back({Coordinate(v.at(0)), Coordinate(v.at(1)), Coordinate(v.at(2))});
    for (const auto& surface : sector.at("surfaces")) {
      Surface& f = s.surfaces.emplace_back();
      f.vertices = surface.at("vertices").get<std::vector<int>>();
      // The contains test comes first because operator[] on a const json object is undefined for
      // an absent key.
      if (surface.contains("adjoin")) f.adjoin = surface["adjoin"].get<SurfaceRef>();
      if (surface.contains("normal")) {
        const auto& n = surface["normal"];
        f.normal = Vertex{Coordinate(n.at(0)), Coordinate(n.at(1)), Coordinate(n.at(2))};
      }
    }
  }
  if (file.contains("selection")) level.selection = file["selection"].get<std::vector<int>>();
  return level;
}

std::vector<Vertex> Corners(const Level& level, SurfaceRef ref) {
  const Sector& sector = level.sectors.at(static_cast<size_t>(ref[0]));
  std::vector<Vertex> corners;
  for (int v : sector.surfaces.at(static_cast<size_t>(ref[1])).vertices)
    corners.push_back(sector.vertices.at(static_cast<size_t>(v)));
  return corners;
}

double NormalComponent(const std::vector<Vertex>& corners, size_t axis) {
  const size_t b = (axis + 1) % 3, c = (axis + 2) % 3;
  double component = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Vertex& p = corners[i];
    const Vertex& q = corners[(i + 1) % corners.size()];
    // Over the closed ring this sums to twice the area seen along the axis, signed by direction.
    // For axis 2 and X, Y corners (0,0), (1,0), (1,1), (0,1), only the third edge counts: (1 - 0)
    // * (1 + 1) = 2, so the normal points to +Z.
    component += (p[b] - q[b]) * (p[c] + q[c]);
  }
  return component;
}

double NormalComponent(const Level& level, SurfaceRef ref, size_t axis) {
  const std::optional<Vertex>& answered =
      level.sectors.at(static_cast<size_t>(ref[0])).surfaces.at(static_cast<size_t>(ref[1])).normal;
  return answered ? (*answered)[axis] : NormalComponent(Corners(level, ref), axis);
}

std::vector<Prism> ExpectedPrisms(const Level& level, const Request& request) {
  const std::vector<int>& walk = level.selection;
  const size_t axis = request.axis;
  double maxExtent = 0, minExtent = 0;
  for (int s : walk) {
    for (const Vertex& v : level.sectors.at(static_cast<size_t>(s)).vertices) {
      // Both extents start from 0, so sectors lying from 5 to 8 give 8 and 0. The running value
      // stands first in max and min, which keeps it when a coordinate is NaN.
      maxExtent = std::max(maxExtent, v[axis]);
      minExtent = std::min(minExtent, v[axis]);
    }
  }
  std::vector<Prism> prisms;
  for (int s : walk) {
    for (size_t f = 0; f < level.sectors[static_cast<size_t>(s)].surfaces.size(); ++f) {
      const SurfaceRef source{s, static_cast<int>(f)};
      const std::vector<Vertex> ring = Corners(level, source);
      const double normal = NormalComponent(level, source, axis);
      if (normal == 0) continue;
      // A NaN normal is neither 0 nor below it, so it still makes a prism, on the minimum side.
      Prism prism{source,        ring, {}, axis, normal < 0 ? maxExtent + request.length : minExtent - request.length,
                  request.adjoin};
      const int n = static_cast<int>(ring.size());
      for (Vertex v : ring) {
        v[axis] = prism.plane;
        prism.vertices.push_back(v);
      }
      // With n = 4 the near face is 3 2 1 0, the first side 0 1 5 4 and the far face 4 5 6 7: an
      // edge shared by two faces runs in opposite directions in them, which keeps the winding
      // consistent.
      std::vector<int> nearFace, farFace;
      for (int j = 0; j < n; ++j) {
        nearFace.push_back(n - 1 - j);
        farFace.push_back(n + j);
      }
      prism.surfaces.push_back(nearFace);
      for (int k = 0; k < n; ++k) prism.surfaces.push_back({k, (k + 1) % n, n + (k + 1) % n, n + k});
      prism.surfaces.push_back(farFace);
      prisms.push_back(std::move(prism));
    }
  }
  return prisms;
}

}  // namespace model
