#pragma once
// A copy of part of the screen, for the colours a person would see and for the PNG a person can look at.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

class Capture {
public:
  // Copies the screen area (screen coordinates); throws Fatal when the screen cannot be read.
  static Capture Of(const RECT& area);

  const RECT& Area() const { return area_; }
  // The colour at a screen point inside the area.
  COLORREF At(POINT screen) const;
  void SavePng(const std::wstring& path) const;

private:
  RECT area_{};
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> rgb_;  // top row first, three bytes a pixel
};

}  // namespace e2e
