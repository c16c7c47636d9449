/*
 * Pairs every successful CoInitialize, S_FALSE included, with one CoUninitialize.
 */
#include "win32/ComApartment.h"

namespace win32 {

ComApartment::ComApartment() : result_(CoInitialize(nullptr)) {}

ComApartment::~ComApartment() {
  if (SUCCEEDED(result_)) CoUninitialize();
}

}  // namespace win32
