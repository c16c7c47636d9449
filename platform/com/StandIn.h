#pragma once
// Test controls of the COM stand-ins (builds without Windows only): the class registration table behind
// CLSIDFromProgID and CoCreateInstance, the CoInitialize depth, and the user's number separators that
// GetLocaleInfoW and VariantChangeTypeEx read.

#include <functional>
#include <string>
#include <string_view>

#include "platform/com.h"

namespace standin {

// Makes an object of the class for the requested interface, as a class factory's CreateInstance does:
// on success *ppv holds one reference of the object's riid interface.
using Creator = std::function<HRESULT(REFIID riid, void** ppv)>;

// Registers (or replaces) progId → clsid → create. ProgIDs compare without regard to ASCII case, as
// registry keys do. Without an entry CLSIDFromProgID gives CO_E_CLASSSTRING, as the real one does.
void RegisterServer(std::u16string_view progId, const CLSID& clsid, Creator create);
// A registered class whose activation fails with `failure` (e.g. CO_E_SERVER_EXEC_FAILURE).
void RegisterFailingServer(std::u16string_view progId, const CLSID& clsid, HRESULT failure);
// A registered class whose object offers IUnknown only, so activation for IDispatch gives E_NOINTERFACE.
void RegisterServerWithoutDispatch(std::u16string_view progId, const CLSID& clsid);
void UnregisterServer(std::u16string_view progId);
void ClearRegistrations();

// Calls of CoInitialize minus calls of CoUninitialize; CoCreateInstance needs it above 0.
int CoInitializeDepth();

// The user's decimal separator (default "."). Setting it also picks the thousands separator: "." when the
// decimal separator is ",", else ",".
void SetDecimalSeparator(std::u16string_view decimal);
void SetThousandSeparator(std::u16string_view thousand);
std::u16string DecimalSeparator();
std::u16string ThousandSeparator();

// Sets the user's decimal separator for a scope and restores both separators after it.
class ScopedDecimalSeparator {
public:
  explicit ScopedDecimalSeparator(std::u16string_view decimal);
  ~ScopedDecimalSeparator();
  ScopedDecimalSeparator(const ScopedDecimalSeparator&) = delete;
  ScopedDecimalSeparator& operator=(const ScopedDecimalSeparator&) = delete;

private:
  std::u16string decimal_;
  std::u16string thousand_;
};

}  // namespace standin
