/*
 * Turns text and numbers into the raw bytes a registry value stores, turns string bytes back into
 * UTF-8, and finds a value by name in a key already read into memory.
 */
#include "comserver/Registry.h"

#include <cstring>

#include "automation/OleText.h"
#include "rtl/Names.h"

namespace comserver {

namespace {

constexpr std::uint32_t kRegistryExpandableString = 2;  // REG_EXPAND_SZ

}  // namespace

RegistryValue StringValue(std::string name, std::string_view text) {
  const automation::OleString wide = automation::OleFromUtf8(text);
  // One OLECHAR beyond the text holds the terminating null that c_str() supplies: "ab" takes (2 +
  // 1) * 2 = 6 bytes.
  RegistryValue value{std::move(name), kRegistryString, std::vector<std::uint8_t>((wide.size() + 1) * sizeof(OLECHAR))};
  std::memcpy(value.data.data(), wide.c_str(), value.data.size());
  return value;
}

RegistryValue DwordValue(std::string name, std::uint32_t number) {
  RegistryValue value{std::move(name), kRegistryDword, std::vector<std::uint8_t>(sizeof number)};
  std::memcpy(value.data.data(), &number, sizeof number);
  return value;
}

std::optional<std::string> StringOf(const RegistryValue& value) {
  if (value.type != kRegistryString && value.type != kRegistryExpandableString) return std::nullopt;
  // The division drops an odd last byte, so 7 bytes give 3 characters. Stored text may end in no
  // null or in several, hence the loop below.
  automation::OleString wide(value.data.size() / sizeof(OLECHAR), OLECHAR{});
  std::memcpy(wide.data(), value.data.data(), wide.size() * sizeof(OLECHAR));
  while (!wide.empty() && wide.back() == OLECHAR{}) wide.pop_back();
  return automation::Utf8FromOle(wide);
}

const RegistryValue* FindValue(const RegistryKey& key, std::string_view name) {
  for (const RegistryValue& value : key.values)
    if (rtl::SameName(value.name, name)) return &value;
  return nullptr;
}

}  // namespace comserver
