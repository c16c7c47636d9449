#pragma once
// A PNG encoder small enough to need no library: 8-bit RGB, the image data in stored (uncompressed)
// deflate blocks. Screenshots of a small window are a few hundred kilobytes that way, which is fine.

#include <cstdint>
#include <vector>

namespace e2e {

// rgb holds height rows of width pixels, top row first, three bytes a pixel.
std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb);

}  // namespace e2e
