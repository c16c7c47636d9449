/*
 * Prints sizes and bounds as readable text, for example 210 x 111 or 115, 80, 71 x 21.
 */
#include "ui/Types.h"

#include <ostream>

namespace ui {

std::ostream& operator<<(std::ostream& out, const Size& size) { return out << size.width << " x " << size.height; }

std::ostream& operator<<(std::ostream& out, const Bounds& bounds) {
  return out << bounds.left << ", " << bounds.top << ", " << bounds.width << " x " << bounds.height;
}

}  // namespace ui
