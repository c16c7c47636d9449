/*
 * Runs reg.exe from the system directory to add and export registry keys, and asks COM which class
 * a ProgID resolves to. A non-zero exit code becomes a Fatal when adding, but the text "absent"
 * when exporting.
 */
#include "RegistryKeys.h"

#include <objbase.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Check.h"
#include "Process.h"

namespace e2e {

namespace {

constexpr DWORD kRegTimeoutMs = 30000;

std::wstring RegExe() {
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  return std::wstring(system) + L"\\reg.exe";
}

}  // namespace

void Reg(const std::wstring& arguments) {
  if (Run(RegExe(), arguments, kRegTimeoutMs, {.ownHandles = true}) != 0)
    throw Fatal("reg " + Narrow(arguments) + " failed");
}

void RegisterAnotherEditor(const std::wstring& userClass, const std::wstring& machineClass) {
  Reg(L"add HKCU\\Software\\Classes\\JED.App\\CLSID /ve /d " + userClass + L" /f");
  Reg(L"add HKCU\\Software\\Classes\\CLSID\\" + userClass + L"\\LocalServer32 /ve /d \"C:\\JED\\jed.exe\" /f");
  Reg(L"add HKLM\\Software\\Classes\\JED.App\\CLSID /ve /d " + machineClass + L" /f");
  Reg(L"add HKLM\\Software\\Classes\\CLSID\\" + machineClass +
      L"\\LocalServer32 /ve /d \"C:\\Program Files\\JED\\jed.exe\" /f");
}

std::string Exported(const std::wstring& key, const std::wstring& file) {
  // Clears what an earlier export left at this path, so that old content cannot be read back as
  // this key's; a missing file does no harm.
  DeleteFileW(file.c_str());
  // Without standard handles, so that a key that does not exist is not reported as an error.
  if (Run(RegExe(), L"export " + Quote(key) + L" " + Quote(file) + L" /y", kRegTimeoutMs, {.ownHandles = true}) != 0)
    return "absent";
  std::ifstream in(std::filesystem::path(file), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::wstring ClassOfProgId(const wchar_t* progId) {
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(progId, &clsid))) return L"none";
  // A GUID in braces takes 38 characters and the terminating null, so 40 always hold it.
  wchar_t text[40];
  StringFromGUID2(clsid, text, 40);
  return text;
}

}  // namespace e2e
