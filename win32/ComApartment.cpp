#include "win32/ComApartment.h"

namespace win32 {

ComApartment::ComApartment() : result_(CoInitialize(nullptr)) {}

#ifdef _WIN32
ComApartment::ComApartment(DWORD model) : result_(CoInitializeEx(nullptr, model)) {}
#endif

ComApartment::~ComApartment() {
  if (SUCCEEDED(result_)) CoUninitialize();
}

}  // namespace win32
