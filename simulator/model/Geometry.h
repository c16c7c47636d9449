#pragma once
// The geometry the simulator's layers share: positions in the level's space, references to surfaces, and
// the few operations on them that the level, its adjoin search and its pictures all use.

#include <cmath>
#include <cstdint>
#include <span>

namespace simulator {

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

// A surface of the level: its sector and its place among the sector's surfaces.
struct SurfaceRef {
  int32_t sector = 0;
  int32_t surface = 0;
  friend auto operator<=>(const SurfaceRef&, const SurfaceRef&) = default;
};

inline bool Finite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

inline Vec3 Sum(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 Scaled(const Vec3& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }

// Newell's normal of a polygon, not scaled: it points to the side from which the corners go round
// counter-clockwise, and is twice the polygon's area long when the corners lie in a plane. The zero vector
// when the corners enclose no area (fewer than three, collinear or coincident). It multiplies coordinates,
// so corners far enough from the origin overflow it to infinity.
Vec3 NewellNormal(std::span<const Vec3> corners);

}  // namespace simulator
