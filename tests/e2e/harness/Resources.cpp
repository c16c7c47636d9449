/*
 * Opens a program file as data and copies out its resources' raw bytes, names and languages. On
 * top of that, one function decodes a bitmap resource into colours, top row first, and another
 * draws an icon to tell its opaque pixels from the others. Lookups that find nothing give empty
 * lists, which the bitmap loader turns into a Fatal.
 */
#include "Resources.h"

#include "Check.h"
#include "Process.h"

#include <cstring>

namespace e2e {

// Mapped as data, the file runs none of its code, and its bitness need not match the driver's.
ResourceFile::ResourceFile(const std::wstring& path)
    : module_(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {
  if (!module_) throw Fatal("cannot load the resources of " + Narrow(path));
}

// Language 0 leaves the choice of language to the system's search order. The two find functions
// take type and name in opposite order. The bytes are copied because the locked pointer is only
// good while the module stays loaded.
std::vector<BYTE> ResourceFile::Bytes(LPCWSTR type, LPCWSTR name, WORD language) const {
  HRSRC found = language ? FindResourceExW(Module(), type, name, language) : FindResourceW(Module(), name, type);
  if (!found) return {};
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(Module(), found)));
  return std::vector<BYTE>(data, data + SizeofResource(Module(), found));
}

namespace {

// Resource enumeration callbacks are stdcall on 32-bit Windows, which lambdas cannot be.
BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
  reinterpret_cast<std::vector<WORD>*>(param)->push_back(language);
  return TRUE;
}

BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  // A name may be an integer id in place of a pointer and must not be read as text then: id 101
  // becomes "#101".
  reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(
      IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<UINT_PTR>(name)) : std::wstring(name));
  return TRUE;
}

}  // namespace

std::vector<WORD> ResourceFile::Languages(LPCWSTR type, LPCWSTR name) const {
  std::vector<WORD> languages;
  EnumResourceLanguagesW(Module(), type, name, CollectLanguage, reinterpret_cast<LONG_PTR>(&languages));
  return languages;
}

std::vector<std::wstring> ResourceFile::Names(LPCWSTR type) const {
  std::vector<std::wstring> names;
  EnumResourceNamesW(Module(), type, CollectName, reinterpret_cast<LONG_PTR>(&names));
  return names;
}

Dib LoadBitmapResource(const std::wstring& exe, LPCWSTR name) {
  const std::vector<BYTE> bytes = ResourceFile(exe).Bytes(RT_BITMAP, name);
  Dib dib;
  if (bytes.size() < sizeof dib.header) throw Fatal("the bitmap resource is missing or too short");
  std::memcpy(&dib.header, bytes.data(), sizeof dib.header);
  dib.bytes = bytes.size();
  dib.width = dib.header.biWidth;
  dib.height = dib.header.biHeight < 0 ? -dib.header.biHeight : dib.header.biHeight;
  // A zero biClrUsed means a full palette up to 8 bits per pixel, so 256 entries at 8 bits, and
  // none at 24.
  dib.paletteEntries = dib.header.biClrUsed         ? dib.header.biClrUsed
                       : dib.header.biBitCount <= 8 ? size_t{1} << dib.header.biBitCount
                                                    : 0;
  // Other formats return with the header's figures filled in but no pixels.
  if (dib.header.biBitCount != 8 || dib.header.biCompression != BI_RGB) return dib;

  // Rows are padded to a multiple of 4 bytes: a width of 5 takes 8.
  const size_t stride = (static_cast<size_t>(dib.width) + 3) / 4 * 4;
  const size_t palette = dib.header.biSize;
  // With a 40-byte header and 256 palette entries, the pixels start at 40 + 1024 = 1064.
  const size_t pixels = palette + dib.paletteEntries * 4;
  if (bytes.size() < pixels + stride * static_cast<size_t>(dib.height)) throw Fatal("the bitmap resource is truncated");
  for (int y = 0; y < dib.height; ++y) {
    const int row = dib.header.biHeight > 0 ? dib.height - 1 - y : y;  // bottom-up unless the height is negative
    for (int x = 0; x < dib.width; ++x) {
      const BYTE index = bytes[pixels + static_cast<size_t>(row) * stride + static_cast<size_t>(x)];
      if (index >= dib.paletteEntries) throw Fatal("a logo pixel names a colour outside the palette");
      // Palette entries are stored blue, green, red.
      const BYTE* quad = &bytes[palette + size_t{index} * 4];
      dib.pixels.push_back(RGB(quad[2], quad[1], quad[0]));
    }
  }
  return dib;
}

std::vector<COLORREF> DrawIconResource(const std::wstring& exe, LPCWSTR name, int size) {
  const ResourceFile file(exe);
  const win32::UniqueIcon icon(static_cast<HICON>(LoadImageW(file.Module(), name, IMAGE_ICON, size, size, 0)));
  if (!icon) throw Fatal("cannot load the icon " + Narrow(name));

  // Drawn on black and on white: a pixel that differs between the two is (partly) transparent.
  auto draw = [&](COLORREF background) {
    BITMAPINFO info{};
    // The negative height puts the top row first, and 32-bit rows need no padding, so the bits can
    // be read straight through.
    info.bmiHeader = {sizeof info.bmiHeader, size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const win32::UniqueDc memory(CreateCompatibleDC(nullptr));
    const HDC dc = memory.Get();
    const win32::UniqueBitmap bitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // Declared last of the three, so it is destroyed before the bitmap and the DC it refers to.
    const win32::SelectedObject selected(dc, bitmap.Get());
    const RECT all{0, 0, size, size};
    const win32::UniqueBrush brush(CreateSolidBrush(background));
    FillRect(dc, &all, brush.Get());
    DrawIconEx(dc, 0, 0, icon.Get(), size, size, 0, nullptr, DI_NORMAL);
    std::vector<COLORREF> pixels;
    const auto* bgra = static_cast<const BYTE*>(bits);
    for (int i = 0; i < size * size; ++i) pixels.push_back(RGB(bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i]));
    return pixels;
  };
  std::vector<COLORREF> pixels = draw(RGB(0, 0, 0));
  const std::vector<COLORREF> onWhite = draw(RGB(255, 255, 255));
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] != onWhite[i]) pixels[i] = kTransparent;
  }
  return pixels;
}

}  // namespace e2e
