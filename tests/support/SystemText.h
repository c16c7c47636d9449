#pragma once
// The text a failure without a server description must show: the system's message for the code, trimmed
// of its line end and full stop, or the tool's own "OLE error" form where the system has none. Written out
// here rather than asked of the system, for Windows (whose texts the native stand-ins also hold) and for
// Wine, whose table differs: it has no text for most COM codes and words some others its own way.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/com.h"
#include "rtl/NumberText.h"

namespace testing_support {

struct SystemMessage {
  HRESULT code;
  const char* windows;
  const char* wine;
};

inline constexpr SystemMessage kSystemMessages[] = {
    {DISP_E_EXCEPTION, "Exception occurred", "OLE error 80020009"},
    {DISP_E_MEMBERNOTFOUND, "Member not found", "OLE error 80020003"},
    {DISP_E_TYPEMISMATCH, "Type mismatch", "OLE error 80020005"},
    {DISP_E_BADPARAMCOUNT, "Invalid number of parameters", "OLE error 8002000e"},
    {E_FAIL, "Unspecified error", "Call failed"},
    {E_NOINTERFACE, "No such interface supported", "OLE error 80004002"},
    {RPC_E_DISCONNECTED, "The object invoked has disconnected from its clients", "OLE error 80010108"},
    {S_FALSE, "Incorrect function", "Invalid function"},
    {CO_E_CLASSSTRING, "Invalid class string", "OLE error 800401f3"},
    {CO_E_SERVER_EXEC_FAILURE, "Server execution failed", "OLE error 80080005"},
};

// Whether the process runs under Wine, whose ntdll exports its version.
inline bool RunsUnderWine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
  return false;
#endif
}

inline std::string SystemText(HRESULT code) {
  for (const SystemMessage& message : kSystemMessages)
    if (message.code == code) return RunsUnderWine() ? message.wine : message.windows;
  throw std::out_of_range("no system text written out for the code " + rtl::HexText(static_cast<uint32_t>(code)));
}

}  // namespace testing_support
