// The conversions of VariantChangeTypeEx that the tool and its tests make.

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "platform/com.h"
#include "platform/com/Decimal.h"
#include "platform/com/StandInInternal.h"
#include "rtl/NearestDouble.h"
#include "rtl/NumberText.h"

namespace {

using standin::IsKnownBaseType;
using standin::IsValidType;
using standin::ParseDecimal;
using standin::ScaledInteger;

// The value a variant stands for, looking through one level of reference. The result borrows what it
// points at: it must not be cleared.
std::optional<VARIANT> Dereference(const VARIANT& source) {
  // An empty optional means the variant cannot be read: an unknown kind, a null reference, or a
  // reference to a variant that is itself a reference. VariantChangeTypeEx answers these with
  // DISP_E_BADVARTYPE.
  if (!IsValidType(source.vt)) return std::nullopt;
  if (!(source.vt & VT_BYREF)) return source;
  if (!source.byref) return std::nullopt;
  const VARTYPE base = source.vt & VT_TYPEMASK;
  if (base == VT_VARIANT) {
    const VARIANT& inner = *source.pvarVal;
    // Only one level is followed, so a variant that refers to a further reference is refused here.
    if ((inner.vt & VT_BYREF) || !IsValidType(inner.vt)) return std::nullopt;
    return inner;
  }
  VARIANT value;
  VariantInit(&value);
  value.vt = base;
  switch (base) {
    case VT_I2: value.iVal = *source.piVal; break;
    case VT_I4: value.lVal = *source.plVal; break;
    case VT_R4: value.fltVal = *source.pfltVal; break;
    case VT_R8: value.dblVal = *source.pdblVal; break;
    case VT_CY: value.cyVal = *source.pcyVal; break;
    case VT_DATE: value.date = *source.pdate; break;
    // Only the pointer is copied, as with the two object kinds. Clearing the result would free the
    // string under its owner.
    case VT_BSTR: value.bstrVal = *source.pbstrVal; break;
    case VT_DISPATCH: value.pdispVal = *source.ppdispVal; break;
    case VT_ERROR: value.scode = *source.pscode; break;
    case VT_BOOL: value.boolVal = *source.pboolVal; break;
    case VT_UNKNOWN: value.punkVal = *source.ppunkVal; break;
    case VT_UI1: value.bVal = *source.pbVal; break;
    default: return std::nullopt;
  }
  return value;
}

// A type of its own, so that an error code returned from a conversion cannot be taken for a
// converted 32-bit number.
struct Failure {
  HRESULT code;
};

// Either a value, with code left at S_OK, or no value and the code of the failure. The implicit
// constructors let the conversions return a plain number or a Failure.
template <typename T>
struct Converted {
  std::optional<T> value;
  HRESULT code = S_OK;
  Converted(T v) : value(v) {}            // NOLINT(google-explicit-constructor)
  Converted(Failure f) : code(f.code) {}  // NOLINT(google-explicit-constructor)
};

// A source kind that holds no number: Windows refuses these, except an object, whose value property
// Windows would ask for and the stand-in does not.
Failure NotANumber(VARTYPE vt) { return {vt == VT_DISPATCH ? E_NOTIMPL : DISP_E_TYPEMISMATCH}; }

std::optional<std::int32_t> RoundToInt32(long double value) {
  // The bounds follow from ties going to even: -2147483648.5 rounds to -2147483648, which fits,
  // while 2147483647.5 would round to 2147483648, which does not. NaN is tested by name because it
  // passes both comparisons.
  if (std::isnan(value) || value < -2147483648.5L || value >= 2147483647.5L) return std::nullopt;
  return static_cast<std::int32_t>(std::nearbyint(value));  // to nearest, ties to even
}

// Kinds that always fit return at once. The others leave result empty when the number is out of
// range, which becomes DISP_E_OVERFLOW at the end.
Converted<std::int32_t> ToI4(const VARIANT& v, LCID lcid) {
  std::optional<std::int32_t> result;
  switch (v.vt) {
    case VT_EMPTY: return 0;
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_UI1: return v.bVal;
    // VARIANT_TRUE is -1, so true becomes -1 and not 1; ToR8 and ToCY do the same.
    case VT_BOOL: return v.boolVal;
    case VT_R4: result = RoundToInt32(v.fltVal); break;
    case VT_R8: result = RoundToInt32(v.dblVal); break;
    case VT_DATE: result = RoundToInt32(v.date); break;
    case VT_CY: {
      // Rounds ten-thousandths to a whole number in integers, ties to even. 25000 gives units 2
      // and rest 5000, and stays 2 because 2 is even; 35000 gives 3 and 5000, and becomes 4.
      // Division truncates toward zero, so the rest carries the sign and -35000 goes from -3 to
      // -4.
      std::int64_t units = v.cyVal.int64 / 10000;
      const std::int64_t rest = v.cyVal.int64 % 10000;
      const std::int64_t half = rest < 0 ? -rest : rest;
      if (half > 5000 || (half == 5000 && (units & 1))) units += rest < 0 ? -1 : 1;
      if (units >= std::numeric_limits<std::int32_t>::min() && units <= std::numeric_limits<std::int32_t>::max())
        result = static_cast<std::int32_t>(units);
      break;
    }
    case VT_BSTR: {
      // The length comes from the BSTR's prefix, and a null BSTR counts as empty text. Text that
      // does not parse is a type mismatch, while a number too large for the kind is an overflow.
      const auto number = ParseDecimal({v.bstrVal, SysStringLen(v.bstrVal)}, lcid);
      if (!number) return Failure{DISP_E_TYPEMISMATCH};
      const auto scaled = ScaledInteger(*number, 0);
      if (scaled && *scaled >= std::numeric_limits<std::int32_t>::min() &&
          *scaled <= std::numeric_limits<std::int32_t>::max())
        result = static_cast<std::int32_t>(*scaled);
      break;
    }
    default: return NotANumber(v.vt);
  }
  if (!result) return Failure{DISP_E_OVERFLOW};
  return *result;
}

Converted<double> ToR8(const VARIANT& v, LCID lcid) {
  switch (v.vt) {
    case VT_EMPTY: return 0.0;
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_UI1: return v.bVal;
    case VT_BOOL: return v.boolVal;
    case VT_R4: return v.fltVal;
    case VT_R8: return v.dblVal;
    case VT_DATE: return v.date;
    // The 64-bit count becomes a double before the division, so amounts beyond 2^53
    // ten-thousandths are rounded on the way.
    case VT_CY: return static_cast<double>(v.cyVal.int64) / 10000.0;
    case VT_BSTR: {
      const auto number = ParseDecimal({v.bstrVal, SysStringLen(v.bstrVal)}, lcid);
      if (!number) return Failure{DISP_E_TYPEMISMATCH};
      // A number without digits is zero. It is answered here, so a minus sign in front of it is
      // dropped.
      if (number->digits.empty()) return 0.0;
      // Works from the decimal digits and exponent of the text, so no intermediate double adds a
      // rounding of its own.
      const auto value = rtl::NearestDouble(number->negative, number->digits, number->exponent);
      if (!value) return Failure{DISP_E_OVERFLOW};
      return *value;
    }
    default: return NotANumber(v.vt);
  }
}

// Ten-thousandths of a binary floating-point value, the product taken with a 64-bit significand.
std::optional<std::int64_t> CurrencyUnits(long double value) {
  // Ties go to even: 0.03125 gives 312.5 and becomes 312, while 0.09375 gives 937.5 and becomes
  // 938.
  const long double units = std::nearbyint(value * 10000.0L);
  // The lower bound -2^63 is itself an int64 and is let through; the upper bound 2^63 is not,
  // hence >=. Infinities fail one of the two comparisons.
  if (std::isnan(units) || units < -9223372036854775808.0L || units >= 9223372036854775808.0L) return std::nullopt;
  return static_cast<std::int64_t>(units);
}

// Gives the count of ten-thousandths that cyVal.int64 holds, so 3 becomes 30000.
Converted<std::int64_t> ToCY(const VARIANT& v, LCID lcid) {
  std::optional<std::int64_t> result;
  switch (v.vt) {
    case VT_EMPTY: return std::int64_t{0};
    case VT_I2: return std::int64_t{v.iVal} * 10000;
    // Widened before multiplying: the largest VT_I4 gives 21474836470000, far beyond 32 bits.
    case VT_I4: return std::int64_t{v.lVal} * 10000;
    case VT_UI1: return std::int64_t{v.bVal} * 10000;
    case VT_BOOL: return std::int64_t{v.boolVal} * 10000;
    case VT_CY: return v.cyVal.int64;
    case VT_R4: result = CurrencyUnits(v.fltVal); break;
    case VT_R8: result = CurrencyUnits(v.dblVal); break;
    case VT_DATE: result = CurrencyUnits(v.date); break;
    case VT_BSTR: {
      const auto number = ParseDecimal({v.bstrVal, SysStringLen(v.bstrVal)}, lcid);
      if (!number) return Failure{DISP_E_TYPEMISMATCH};
      // Four decimal places are a currency's ten-thousandths. The text is scaled as a decimal and
      // does not pass through a double.
      result = ScaledInteger(*number, 4);
      break;
    }
    default: return NotANumber(v.vt);
  }
  if (!result) return Failure{DISP_E_OVERFLOW};
  return *result;
}

// Widens byte by byte, which is right for ASCII only; the callers pass the digits and signs of
// to_string.
std::u16string Widen(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

// Numbers as text, with the locale's decimal separator: 15 significant digits for a double, 7 for a
// single, and currency without trailing zeros.
Converted<std::u16string> ToText(const VARIANT& v, LCID lcid) {
  std::u16string decimalSeparator, thousandSeparator;
  // Checked before the kind, so an unknown locale fails even for values that need no separator.
  if (!standin::NumberSeparators(lcid, decimalSeparator, thousandSeparator)) return Failure{E_INVALIDARG};
  auto withSeparator = [&](const std::string& text) {
    std::u16string result;
    for (char c : text) {
      // The formatters write a point, which is replaced here: 1.5 becomes "1,5" where the
      // separator is a comma.
      if (c == '.') result += decimalSeparator;
      else result += static_cast<char16_t>(c);
    }
    return result;
  };
  auto formatted = [](const char* format, double value) {
    // Room enough: the longest %.15G text of a finite double, such as -1.23456789012345E-308, has
    // 22 characters.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return std::string(buffer);
  };
  switch (v.vt) {
    case VT_EMPTY: return std::u16string();
    case VT_I2: return Widen(std::to_string(v.iVal));
    case VT_I4: return Widen(std::to_string(v.lVal));
    case VT_UI1: return Widen(std::to_string(v.bVal));
    case VT_R4: return withSeparator(formatted("%.7G", v.fltVal));
    // %G drops trailing zeros and turns to an exponent once the digits run out: 1e14 reads
    // 100000000000000, 1e15 reads 1E+15.
    case VT_R8: return withSeparator(formatted("%.15G", v.dblVal));
    case VT_CY: return withSeparator(rtl::CurrencyText(v.cyVal.int64));
    case VT_BOOL:
    case VT_DATE: return Failure{E_NOTIMPL};  // Windows words these; the stand-in has no need of it
    default: return NotANumber(v.vt);
  }
}

// Stores a successful conversion's value into `out` as kind `vt`.
template <typename T, typename Store>
HRESULT Deliver(const Converted<T>& converted, VARIANT& out, VARTYPE vt, Store store) {
  // The kind is set last, so after a failed conversion or allocation `out` is still VT_EMPTY and
  // needs no clearing.
  if (!converted.value) return converted.code;
  if (!store(out, *converted.value)) return E_OUTOFMEMORY;
  out.vt = vt;
  return S_OK;
}

HRESULT ChangeType(VARIANT& out, const VARIANT& source, LCID lcid, VARTYPE vt) {
  // Goes through VariantCopy because the source is only borrowed: the result needs a string or
  // reference of its own. VariantCopy does not write to its source, which makes the const_cast
  // harmless.
  if (source.vt == vt) return VariantCopy(&out, const_cast<VARIANT*>(&source));
  // Null converts to null alone, and that case was taken by the line above.
  if (source.vt == VT_NULL) return DISP_E_TYPEMISMATCH;
  switch (vt) {
    // `out` arrives initialised, so it is already the empty variant asked for.
    case VT_EMPTY: return S_OK;
    case VT_I4:
      // The lambda assigns, then yields true through the comma operator, since storing a number
      // cannot fail. Only the VT_BSTR store allocates and may return false.
      return Deliver(ToI4(source, lcid), out, vt, [](VARIANT& v, std::int32_t x) { return v.lVal = x, true; });
    case VT_R8: return Deliver(ToR8(source, lcid), out, vt, [](VARIANT& v, double x) { return v.dblVal = x, true; });
    case VT_CY:
      return Deliver(ToCY(source, lcid), out, vt, [](VARIANT& v, std::int64_t x) { return v.cyVal.int64 = x, true; });
    case VT_BSTR:
      return Deliver(ToText(source, lcid), out, vt, [](VARIANT& v, const std::u16string& x) {
        v.bstrVal = SysAllocStringLen(x.data(), static_cast<UINT>(x.size()));
        return v.bstrVal != nullptr;
      });
    // Kinds that a variant may hold but that are converted to only from themselves, such as VT_I2.
    default: return E_NOTIMPL;
  }
}

}  // namespace

// Checks the target kind, looks through a reference, converts into a local variant and only then
// replaces the destination. On a failure the destination keeps what it held.
HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, VARIANTARG* pvarSrc, LCID lcid, USHORT /*wFlags*/, VARTYPE vt) {
  if (!pvargDest || !pvarSrc) return E_INVALIDARG;
  // A target must be a plain kind: VT_BYREF and VT_VARIANT are refused.
  if ((vt & ~VT_TYPEMASK) || !IsKnownBaseType(vt)) return DISP_E_BADVARTYPE;
  const std::optional<VARIANT> source = Dereference(*pvarSrc);
  if (!source) return DISP_E_BADVARTYPE;
  // Converted aside first: the destination may be the source itself.
  VARIANT out;
  VariantInit(&out);
  const HRESULT hr = ChangeType(out, *source, lcid, vt);
  if (FAILED(hr)) return hr;
  // `out` owns its string or reference by now, so this is harmless even when source and
  // destination are one. If the destination is a reference, the variant itself is replaced and
  // what it pointed at is not written.
  const HRESULT cleared = VariantClear(pvargDest);
  if (FAILED(cleared)) {
    // The destination could not take the result, so its string or reference is released here.
    VariantClear(&out);
    return cleared;
  }
  *pvargDest = out;
  return S_OK;
}
