#pragma once
// Reading the resources of a program file back, as the system would find them.

#include <windows.h>

#include <string>
#include <vector>

#include "win32/Handles.h"

namespace e2e {

// A program file loaded for its resources only; nothing of it runs.
class ResourceFile {
public:
  explicit ResourceFile(const std::wstring& path);

  // The resource's bytes; empty when there is none. language 0 takes the first one there is.
  std::vector<BYTE> Bytes(LPCWSTR type, LPCWSTR name, WORD language = 0) const;
  std::vector<WORD> Languages(LPCWSTR type, LPCWSTR name) const;
  // Names (or ordinals, shown as "#n") of the resources of a type, in the file's order.
  std::vector<std::wstring> Names(LPCWSTR type) const;
  HMODULE Module() const { return module_.Get(); }

private:
  win32::UniqueModule module_;
};

// A device-independent bitmap as stored in a resource.
struct Dib {
  BITMAPINFOHEADER header{};
  size_t paletteEntries = 0;
  size_t bytes = 0;
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;  // top row first; only for 8 bits a pixel, uncompressed

  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};
Dib LoadBitmapResource(const std::wstring& exe, LPCWSTR name);

// An icon resource as the system draws it at size x size pixels, top row first, kTransparent where the
// icon lets the background through.
inline constexpr COLORREF kTransparent = 0xFF000000;
std::vector<COLORREF> DrawIconResource(const std::wstring& exe, LPCWSTR name, int size);

}  // namespace e2e
