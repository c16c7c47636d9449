// VARIANT life cycle: initialising, clearing and copying, and the kinds of variant the stand-ins know.

#include "platform/com.h"
#include "platform/com/StandInInternal.h"

namespace standin {

bool IsKnownBaseType(VARTYPE base) {
  switch (base) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_UI1: return true;
    default: return false;
  }
}

bool IsValidType(VARTYPE vt) {
  const VARTYPE base = vt & VT_TYPEMASK;
  // Other flag bits, such as VT_ARRAY, are refused.
  if ((vt & ~(VT_TYPEMASK | VT_BYREF)) != 0) return false;
  // VT_VARIANT is valid only behind VT_BYREF; alone it fails IsKnownBaseType.
  if (vt & VT_BYREF) return base == VT_VARIANT || (IsKnownBaseType(base) && base != VT_EMPTY && base != VT_NULL);
  return IsKnownBaseType(base);
}

}  // namespace standin

using standin::IsValidType;

void VariantInit(VARIANTARG* pvarg) {
  pvarg->vt = VT_EMPTY;
  pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
  pvarg->llVal = 0;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
  if (!pvarg) return E_INVALIDARG;
  if (!IsValidType(pvarg->vt)) return DISP_E_BADVARTYPE;
  // A reference owns nothing: what it points at stays as it is and only the variant's own fields
  // are reset.
  if (!(pvarg->vt & VT_BYREF)) {
    switch (pvarg->vt) {
      case VT_BSTR: SysFreeString(pvarg->bstrVal); break;
      case VT_DISPATCH:
      case VT_UNKNOWN:
        // pdispVal and punkVal share storage, and IDispatch derives from IUnknown, so one Release
        // serves both kinds.
        if (pvarg->punkVal) pvarg->punkVal->Release();
        break;
      default: break;
    }
  }
  VariantInit(pvarg);
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, VARIANTARG* pvargSrc) {
  if (!pvargDest || !pvargSrc) return E_INVALIDARG;
  if (pvargDest == pvargSrc) return S_OK;
  if (!IsValidType(pvargSrc->vt)) return DISP_E_BADVARTYPE;
  // Built aside and given its own string or reference before the destination is touched. A failed
  // allocation therefore leaves the destination as it was.
  VARIANT copy = *pvargSrc;
  if (copy.vt == VT_BSTR && copy.bstrVal) {
    // The copy takes its length from the prefix, so nulls inside the string survive.
    copy.bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  } else if ((copy.vt == VT_DISPATCH || copy.vt == VT_UNKNOWN) && copy.punkVal) {
    copy.punkVal->AddRef();
  }
  const HRESULT cleared = VariantClear(pvargDest);
  if (FAILED(cleared)) {
    // The destination held an unknown kind and was left alone, so the string or reference just
    // made for the copy has to be given back.
    VariantClear(&copy);
    return cleared;
  }
  *pvargDest = copy;
  return S_OK;
}
