#pragma once
// The registry as the scenarios read and arrange it from outside: with the reg.exe of the driver's own
// bitness, which sees it as edsim and jedrec of the same build do.

#include <string>

namespace e2e {

// Runs `reg ARGUMENTS`; throws Fatal when it fails.
void Reg(const std::wstring& arguments);
// Another program registered as "JED.App", as an installer leaves one: the class `userClass` per user
// and `machineClass` machine-wide, each with a LocalServer32 of its own.
void RegisterAnotherEditor(const std::wstring& userClass, const std::wstring& machineClass);
// The key and everything below it as `reg export` writes it into `file`; "absent" when there is no such key.
std::string Exported(const std::wstring& key, const std::wstring& file);
// The class that CLSIDFromProgID gives for the ProgID, as "{...}"; "none" when it gives none.
std::wstring ClassOfProgId(const wchar_t* progId);

}  // namespace e2e
