// The program file's resources read back: version block, main icon, logo and manifest.

#include "tests/e2e/harness/Process.h"
#include "tests/e2e/harness/Resources.h"
#include "tests/e2e/harness/Scenario.h"

#include <cstring>
#include <string_view>

namespace e2e {
namespace {

// Checks the resources of the built program from two sides: through the Windows version calls, and
// by reading the raw resource bytes. Resources opens the program file once and runs four checks in
// turn, each reporting to the same Checks object. A check whose data is missing is recorded as
// failed and its dependent checks are skipped, while a malformed version block throws Fatal and so
// ends the run of checks. The language 0x0C09 recurs in the string table key 0C0904E4, whose
// second half, 0x04E4, is code page 1252.
constexpr WORD kAustralianEnglish = 0x0C09;

// One node of a version block: a key, a value, and child nodes, each 32-bit aligned.
struct VersionNode {
  std::wstring key;
  std::vector<VersionNode> children;
};

// Reads the node at offset and, by recursion, its children. The end passed down is the parent's
// own end, so a child that claims to run past its parent is refused.
VersionNode ParseVersionNode(const BYTE* base, size_t offset, size_t end) {
  // Offsets are rounded up from the start of the block, not of the node: 38 becomes 40, and 40
  // stays.
  auto align = [](size_t at) { return (at + 3) & ~size_t{3}; };
  auto word = [&](size_t at) {
    WORD value;
    std::memcpy(&value, base + at, sizeof value);
    return value;
  };
  if (offset + 6 > end) throw Fatal("the version block is truncated");
  const size_t length = word(offset), valueLength = word(offset + 2), type = word(offset + 4);
  const size_t nodeEnd = offset + length;
  // The minimum of 6 is the three header words. It also guarantees that the loop over children
  // moves forward.
  if (length < 6 || nodeEnd > end) throw Fatal("a version block node has a bad length");

  VersionNode node;
  size_t at = offset + 6;
  for (; at + 2 <= nodeEnd && word(at) != 0; at += 2) node.key += static_cast<wchar_t>(word(at));
  at = align(at + 2);
  // A text value (type 1) gives its length in 16-bit characters, a binary one in bytes. So 8 means
  // 16 bytes of text but 8 of binary data.
  at = align(at + valueLength * (type == 1 ? 2 : 1));
  while (at < nodeEnd) {
    const size_t childLength = word(at);
    node.children.push_back(ParseVersionNode(base, at, nodeEnd));
    at = align(at + childLength);
  }
  return node;
}

std::wstring VersionString(const std::vector<BYTE>& block, const wchar_t* name) {
  const std::wstring path = std::wstring(L"\\StringFileInfo\\0C0904E4\\") + name;
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return {};
  // The pointer leads into block, so the text is copied out. The copy stops at the first
  // terminator, which the reported length may include.
  return std::wstring(static_cast<const wchar_t*>(value), wcsnlen(static_cast<const wchar_t*>(value), length));
}

void CheckVersionBlock(Checks& checks, const std::wstring& exe, const ResourceFile& file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  std::vector<BYTE> block(size);
  if (!checks.That(size && GetFileVersionInfoW(exe.c_str(), 0, size, block.data()), "the file has a version block"))
    return;

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The order matters: fixed is read only once the query has succeeded and the length covers the
  // whole structure.
  if (checks.That(VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length) &&
                      length >= sizeof *fixed && fixed->dwSignature == 0xFEEF04BD,
                  "the version block has its fixed part")) {
    // Each half packs two 16-bit numbers: 0x00010000 is 1 and 0, and with a low half of 0 the
    // version is 1.0.0.0.
    checks.Equal("file version (high)", fixed->dwFileVersionMS, DWORD{0x00010000});
    checks.Equal("file version (low)", fixed->dwFileVersionLS, DWORD{0});
    checks.Equal("product version (high)", fixed->dwProductVersionMS, DWORD{0x00010000});
    checks.Equal("product version (low)", fixed->dwProductVersionLS, DWORD{0});
    checks.Equal("file flags mask", fixed->dwFileFlagsMask, DWORD{0x3F});
    checks.Equal("file flags", fixed->dwFileFlags, DWORD{0});
    checks.Equal("target system", fixed->dwFileOS, DWORD{VOS__WINDOWS32});
    checks.Equal("file type", fixed->dwFileType, DWORD{VFT_APP});
  }

  WORD* translation = nullptr;
  if (checks.That(
          VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation), &length),
          "the version block has a translation entry")) {
    // The length is in bytes: one language and code page pair is two words, 4 bytes. A second pair
    // would make it 8.
    checks.Equal("translation entries", length, UINT{4});
    checks.Equal("translation language", translation[0], kAustralianEnglish);
    checks.Equal("translation code page", translation[1], WORD{1252});
  }

  // VerQueryValueW finds only a path it is given and cannot list the string tables, so the raw
  // resource is parsed to show that there is no other table.
  const std::vector<BYTE> raw = file.Bytes(RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO));
  const VersionNode root = ParseVersionNode(raw.data(), 0, raw.size());
  for (const VersionNode& child : root.children) {
    if (child.key != L"StringFileInfo") continue;
    std::wstring tables;
    for (const VersionNode& table : child.children) tables += L" " + table.key;
    checks.Equal("string tables", Narrow(tables), " 0C0904E4");
  }

  checks.Equal("FileDescription", Narrow(VersionString(block, L"FileDescription")),
               "Vorlane - A Plug-In for JED (v8.5+)");
  checks.Equal("FileVersion", Narrow(VersionString(block, L"FileVersion")), "1.0.0.0");
  checks.Equal("ProductVersion", Narrow(VersionString(block, L"ProductVersion")), "1.0.0.0");
  checks.Equal("OriginalFilename", Narrow(VersionString(block, L"OriginalFilename")), "Vorlane.exe");
  for (const wchar_t* entry : {L"CompanyName", L"ProductName", L"InternalName", L"LegalCopyright"}) {
    checks.That(!VersionString(block, entry).empty(), Narrow(entry) + " is filled in");
  }
  checks.That(file.Languages(RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO)) == std::vector<WORD>{kAustralianEnglish},
              "the version block is tagged English (Australia)");
}

#pragma pack(push, 2)
// Packed to 2 bytes, an entry takes 14 bytes as in the resource. Default alignment would pad it to
// 16, and the size test below would then ask for too much.
struct IconGroupEntry {
  BYTE width, height, colourCount, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

void CheckIcon(Checks& checks, const ResourceFile& file) {
  const std::vector<std::wstring> groups = file.Names(RT_GROUP_ICON);
  if (!checks.That(!groups.empty() && groups[0] == L"MAINICON", "the first icon is the main icon, MAINICON")) return;
  checks.That(file.Languages(RT_GROUP_ICON, L"MAINICON") == std::vector<WORD>{kAustralianEnglish},
              "the main icon is tagged English (Australia)");

  const std::vector<BYTE> group = file.Bytes(RT_GROUP_ICON, L"MAINICON");
  // The image count is the little-endian word at byte 4: bytes 01 00 give 1. A group too short for
  // its header counts as 0 and fails the check.
  const size_t count = group.size() >= 6 ? group[4] | group[5] << 8 : 0;
  if (!checks.Equal("images in the main icon", count, size_t{1}) || group.size() < 6 + sizeof(IconGroupEntry)) return;
  IconGroupEntry entry;
  std::memcpy(&entry, group.data() + 6, sizeof entry);
  checks.That(entry.width == 32 && entry.height == 32, "the main icon is 32 x 32");
  checks.That(entry.colourCount == 16 && entry.bitCount == 4, "the main icon has 16 colours");

  // The group holds only descriptions; the entry's id names the separate RT_ICON resource with the
  // pixels.
  const std::vector<BYTE> image = file.Bytes(RT_ICON, MAKEINTRESOURCEW(entry.id));
  BITMAPINFOHEADER header{};
  if (checks.That(image.size() >= sizeof header, "the main icon's image is there")) {
    std::memcpy(&header, image.data(), sizeof header);
    // An icon's bitmap height covers the colour rows and the mask rows below them, so 32 pixels
    // high is stored as 64.
    checks.That(header.biWidth == 32 && header.biHeight == 64 && header.biBitCount == 4,
                "the icon image is a 32 x 32 bitmap of 4 bits a pixel");
  }
}

void CheckLogo(Checks& checks, const std::wstring& exe) {
  const Dib logo = LoadBitmapResource(exe, L"LOGO");
  checks.That(logo.width == 90 && logo.height == 30, "the logo is 90 x 30");
  checks.Equal("logo bits a pixel", logo.header.biBitCount, WORD{8});
  checks.Equal("logo compression", logo.header.biCompression, DWORD{BI_RGB});
  checks.Equal("logo palette entries", logo.paletteEntries, size_t{256});
  // Bitmap rows are padded to 4 bytes, so 90 pixels of one byte each take 92. The 256 palette
  // entries take 4 bytes each.
  checks.Equal("logo resource size", logo.bytes, sizeof logo.header + 256 * 4 + 92 * 30);
}

void CheckManifest(Checks& checks, const ResourceFile& file) {
  const std::vector<BYTE> bytes = file.Bytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
  const std::string_view manifest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  checks.That(manifest.find("Microsoft.Windows.Common-Controls") != manifest.npos &&
                  manifest.find("version=\"6.0.0.0\"") != manifest.npos,
              "the manifest asks for common controls version 6");
  // Matching from the value to the closing tag leaves the opening tag free to carry attributes
  // such as a namespace.
  checks.That(manifest.find(">true</dpiAware>") != manifest.npos, "the manifest declares the program DPI-aware");
}

// The program file's icon, logo, manifest and version block.
void Resources(Context& context) {
  const ResourceFile file(context.vorlane);
  CheckVersionBlock(context.checks, context.vorlane, file);
  CheckIcon(context.checks, file);
  CheckLogo(context.checks, context.vorlane);
  CheckManifest(context.checks, file);
}
const RegisterScenario kResources(L"resources", {Resources});

}  // namespace
}  // namespace e2e
