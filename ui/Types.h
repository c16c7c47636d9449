#pragma once
// Plain values shared by the toolkit's interface: colours, rectangles, fonts, mouse pointers.

#include <cstdint>
#include <iosfwd>
#include <string>

namespace ui {

// A colour is either an RGB triple or one of the system's colours, which the backend resolves
// when it draws (so it follows the user's colour scheme).
enum class SystemColor : std::uint8_t { WindowText, ButtonFace };

class Color {
public:
  static constexpr Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Color(r, g, b); }
  static constexpr Color System(SystemColor c) { return Color(c); }

  constexpr bool IsSystem() const { return isSystem_; }
  constexpr SystemColor SystemIndex() const { return system_; }
  constexpr std::uint8_t R() const { return r_; }
  constexpr std::uint8_t G() const { return g_; }
  constexpr std::uint8_t B() const { return b_; }
  friend constexpr bool operator==(const Color&, const Color&) = default;

private:
  constexpr Color(std::uint8_t r, std::uint8_t g, std::uint8_t b) : r_(r), g_(g), b_(b) {}
  constexpr explicit Color(SystemColor c) : isSystem_(true), system_(c) {}

  bool isSystem_ = false;
  SystemColor system_ = SystemColor::WindowText;
  std::uint8_t r_ = 0, g_ = 0, b_ = 0;
};

inline constexpr Color Black = Color::Rgb(0, 0, 0);

struct Size {
  int width = 0;
  int height = 0;
  friend constexpr bool operator==(const Size&, const Size&) = default;
};

// Left, top, width, height. Controls are placed in their form's client coordinates, forms on the screen.
struct Bounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  constexpr int Right() const { return left + width; }
  constexpr int Bottom() const { return top + height; }
  friend constexpr bool operator==(const Bounds&, const Bounds&) = default;
};

// `height` is the character height in pixels (the cell height less internal leading), as laid out.
struct Font {
  std::string face = "MS Sans Serif";
  int height = 11;
  bool bold = false;
  Color color = Black;
  friend bool operator==(const Font&, const Font&) = default;
};

std::ostream& operator<<(std::ostream& out, const Size& size);
std::ostream& operator<<(std::ostream& out, const Bounds& bounds);

enum class Cursor : std::uint8_t { Default, HandPoint };

}  // namespace ui
