// BSTR: a length-prefixed, null-terminated UTF-16 string. The 32-bit byte count sits just before the
// characters the BSTR points at.

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/com.h"

namespace {

// Distance from the start of the allocated block to the characters the BSTR points at.
constexpr std::size_t kPrefix = sizeof(std::uint32_t);

char* BlockOf(BSTR s) { return reinterpret_cast<char*>(s) - kPrefix; }

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui) {
  // Largest count whose bytes, prefix and terminator together still fit 32 bits: (4294967295 - 4)
  // / 2 - 1 = 2147483644.
  constexpr UINT kMaxChars = (std::numeric_limits<std::uint32_t>::max() - kPrefix) / sizeof(OLECHAR) - 1;
  if (ui > kMaxChars) return nullptr;
  const std::size_t bytes = std::size_t{ui} * sizeof(OLECHAR);
  char* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR)));
  if (!block) return nullptr;
  const std::uint32_t byteCount = static_cast<std::uint32_t>(bytes);
  std::memcpy(block, &byteCount, kPrefix);
  BSTR s = reinterpret_cast<BSTR>(block + kPrefix);
  // The length comes from the caller, so nulls inside the text are copied like other characters.
  // Without a source the characters start as zeros.
  if (strIn) std::memcpy(s, strIn, bytes);
  else std::memset(s, 0, bytes);
  s[ui] = u'\0';
  return s;
}

BSTR SysAllocString(const OLECHAR* psz) {
  if (!psz) return nullptr;
  // Counts up to the first null, so text with nulls inside must go through SysAllocStringLen.
  UINT n = 0;
  while (psz[n] != u'\0') ++n;
  return SysAllocStringLen(psz, n);
}

void SysFreeString(BSTR bstrString) {
  if (bstrString) std::free(BlockOf(bstrString));
}

UINT SysStringLen(BSTR pbstr) {
  if (!pbstr) return 0;
  std::uint32_t bytes;
  // Read from the prefix, so nulls inside the text count too, and memcpy needs no aligned address.
  std::memcpy(&bytes, BlockOf(pbstr), kPrefix);
  return bytes / sizeof(OLECHAR);
}
