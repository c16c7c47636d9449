#pragma once
// What CREATE should add to a level, worked out from the level alone, by geometry rather than by the
// tool's calls: for every surface of the walked sectors that faces along the chosen axis, one prism from
// that surface to the far plane beyond the walked sectors' extent. A surface faces as the normal the
// level holds for it says, where it holds one, as the editor then answers. The end-to-end check and the unit
// suites hold what the tool built against it. It shares no code with the tool or the simulator.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

using Vertex = std::array<double, 3>;
using SurfaceRef = std::array<int, 2>;  // sector, surface

struct Surface {
  std::vector<int> vertices;
  std::optional<SurfaceRef> adjoin;
  std::optional<Vertex> normal;  // the normal an editor answered (a level made from a recording), if any
};
struct Sector {
  std::vector<Vertex> vertices;
  std::vector<Surface> surfaces;
};
struct Level {
  std::vector<Sector> sectors;
  std::vector<int> selection;  // the sectors CREATE walks, in order
};

// A level from the text of a level file: its sectors, and its selection when it has one. Coordinates that
// are not finite are read as the file spells them: "NaN", "Infinity" and "-Infinity".
Level LevelFromText(std::string_view json);

std::vector<Vertex> Corners(const Level& level, SurfaceRef ref);

// What one run is asked for: the axis (0, 1, 2 for X, Y, Z), the length as typed and as a number, and
// whether the adjoin box is ticked.
struct Request {
  size_t axis;
  std::wstring lengthText;
  double length;
  bool adjoin;
};

// The surface's normal component along the axis by Newell's method, up to a positive factor.
double NormalComponent(const std::vector<Vertex>& corners, size_t axis);
// The component along the axis of the normal the editor answers for the surface: the one the level holds
// for it, else the one its corners make.
double NormalComponent(const Level& level, SurfaceRef ref, size_t axis);

struct Prism {
  SurfaceRef source;
  std::vector<Vertex> vertices;            // near ring, then far ring
  std::vector<std::vector<int>> surfaces;  // near face, side faces, far face
  size_t axis;
  double plane;  // the far plane's coordinate on the axis
  bool adjoin;   // whether the run that made it had the adjoin box ticked
};

// The inverted sectors the tool should add for the level's selection, in the order made.
std::vector<Prism> ExpectedPrisms(const Level& level, const Request& request);

}  // namespace model
