/*
 * Copies a rectangle of the screen into a memory bitmap and keeps it as packed RGB bytes, so later
 * lookups and the PNG see one frozen moment. Callers go on using screen coordinates, which At
 * turns into offsets from the captured area.
 */
#include "Capture.h"

#include "Check.h"
#include "Png.h"
#include "Process.h"

#include "win32/Handles.h"

#include <filesystem>
#include <fstream>

namespace e2e {

Capture Capture::Of(const RECT& area) {
  Capture capture;
  capture.area_ = area;
  capture.width_ = area.right - area.left;
  capture.height_ = area.bottom - area.top;
  if (capture.width_ <= 0 || capture.height_ <= 0) throw Fatal("empty screen area to capture");

  const win32::WindowDc screen;
  const win32::UniqueDc memory(CreateCompatibleDC(screen.Get()));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = capture.width_;
  info.bmiHeader.biHeight = -capture.height_;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The bitmap owns the memory that bits points to, so the pixels must be copied out before this
  // function returns.
  const win32::UniqueBitmap bitmap(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const win32::SelectedObject selected(memory.Get(), bitmap.Get());
  if (!BitBlt(memory.Get(), 0, 0, capture.width_, capture.height_, screen.Get(), area.left, area.top, SRCCOPY))
    throw Fatal("cannot copy the screen");
  const size_t pixels = static_cast<size_t>(capture.width_) * static_cast<size_t>(capture.height_);
  const auto* bgra = static_cast<const uint8_t*>(bits);
  capture.rgb_.reserve(pixels * 3);
  // The bitmap stores blue, green, red and an unused byte; the order is reversed and the fourth
  // byte dropped. Rows of 32-bit pixels have no padding, so one running index covers the image.
  for (size_t i = 0; i < pixels; ++i) {
    capture.rgb_.insert(capture.rgb_.end(), {bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i]});
  }
  return capture;
}

COLORREF Capture::At(POINT screen) const {
  const int x = screen.x - area_.left;
  const int y = screen.y - area_.top;
  if (x < 0 || y < 0 || x >= width_ || y >= height_) throw Fatal("point outside the captured area");
  // With an area at (100, 50) that is 200 wide, the point (103, 52) is x 3, y 2 and starts at byte
  // (2 * 200 + 3) * 3 = 1209.
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 3;
  return RGB(rgb_[i], rgb_[i + 1], rgb_[i + 2]);
}

void Capture::SavePng(const std::wstring& path) const {
  const std::vector<uint8_t> png = EncodePng(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_), rgb_);
  std::ofstream out(std::filesystem::path(path), std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // A failed open also leaves the stream in a failed state, so this one test covers opening and
  // writing.
  if (!out) throw Fatal("cannot write " + Narrow(path));
}

}  // namespace e2e
