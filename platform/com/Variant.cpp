// VARIANT life cycle and the conversions of VariantChangeTypeEx that the tool and its tests make.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "platform/com.h"
#include "platform/com/StandInInternal.h"

namespace {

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
  if ((vt & ~(VT_TYPEMASK | VT_BYREF)) != 0) return false;
  if (vt & VT_BYREF) return base == VT_VARIANT || (IsKnownBaseType(base) && base != VT_EMPTY && base != VT_NULL);
  return IsKnownBaseType(base);
}

// The value a variant stands for, looking through one level of reference. The result borrows what it
// points at: it must not be cleared.
std::optional<VARIANT> Dereference(const VARIANT& source) {
  if (!IsValidType(source.vt)) return std::nullopt;
  if (!(source.vt & VT_BYREF)) return source;
  if (!source.byref) return std::nullopt;
  const VARTYPE base = source.vt & VT_TYPEMASK;
  if (base == VT_VARIANT) {
    const VARIANT& inner = *source.pvarVal;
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

// ---- Numbers in text --------------------------------------------------------------------------------

// sign × digits × 10^exponent, digits without leading zeros (empty for zero).
struct Decimal {
  bool negative = false;
  std::string digits;
  long exponent = 0;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool StartsWith(std::u16string_view text, std::size_t at, const std::u16string& part) {
  return !part.empty() && text.substr(at, part.size()) == part;
}

// Blanks; digits in which the thousands separator may appear anywhere after the first digit, an optional
// decimal separator with more digits, an optional exponent; blanks. A sign may lead or trail the number,
// or parentheses enclose it to make it negative. Not taken, though Windows takes them: the currency
// symbol and the &H and &O forms.
std::optional<Decimal> ParseDecimal(std::u16string_view text, LCID lcid) {
  std::u16string decimalSeparator, thousandSeparator;
  if (!standin::NumberSeparators(lcid, decimalSeparator, thousandSeparator)) return std::nullopt;

  Decimal number;
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  auto isSign = [&] { return i < text.size() && (text[i] == u'+' || text[i] == u'-'); };
  const bool parenthesised = i < text.size() && text[i] == u'(';
  const bool leadingSign = !parenthesised && isSign();
  if (parenthesised || leadingSign) number.negative = text[i++] != u'+';

  bool anyDigit = false;
  auto takeDigit = [&](char16_t c, bool fraction) {
    anyDigit = true;
    if (fraction) --number.exponent;
    if (c == u'0' && number.digits.empty()) return;
    number.digits.push_back(static_cast<char>(c));
  };
  while (i < text.size()) {
    if (text[i] >= u'0' && text[i] <= u'9') {
      takeDigit(text[i++], false);
    } else if (anyDigit && StartsWith(text, i, thousandSeparator)) {
      i += thousandSeparator.size();
    } else {
      break;
    }
  }
  if (StartsWith(text, i, decimalSeparator)) {
    i += decimalSeparator.size();
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') takeDigit(text[i++], true);
  }
  if (!anyDigit) return std::nullopt;

  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negativeExponent = text[i++] == u'-';
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9') return std::nullopt;
    long exponent = 0;
    constexpr long kCap = 1'000'000;  // far beyond any double or currency; keeps the sum in range
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
      exponent = std::min(kCap, exponent * 10 + (text[i] - u'0'));
    number.exponent += negativeExponent ? -exponent : exponent;
  }
  if (parenthesised) {
    if (i >= text.size() || text[i] != u')') return std::nullopt;
    ++i;
  } else if (!leadingSign && isSign()) {
    number.negative = text[i++] == u'-';
  }
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i != text.size()) return std::nullopt;

  while (!number.digits.empty() && number.digits.back() == '0') {
    number.digits.pop_back();
    ++number.exponent;
  }
  return number;
}

// The number in units of 10^-scale, rounded to the nearest with ties to even, when it fits in int64.
std::optional<std::int64_t> ScaledInteger(const Decimal& number, int scale) {
  if (number.digits.empty()) return 0;
  const long shift = number.exponent + scale;
  const long length = static_cast<long>(number.digits.size());
  const long kept = length + shift;  // digits left of the point after scaling
  if (kept > 19) return std::nullopt;
  unsigned __int128 magnitude = 0;
  for (long k = 0; k < std::min(kept, length); ++k) magnitude = magnitude * 10 + (number.digits[k] - '0');
  for (long k = length; k < kept; ++k) magnitude *= 10;
  if (kept < length) {
    // Round on the dropped digits.
    const long first = std::max(kept, 0L);
    const int head = kept >= 0 ? number.digits[first] - '0' : 0;
    const bool restNonZero = number.digits.find_first_not_of('0', first + 1) != std::string::npos;
    const bool roundUp = kept < 0 ? false : head > 5 || (head == 5 && (restNonZero || (magnitude & 1)));
    if (roundUp) ++magnitude;
  }
  const unsigned __int128 limit =
      static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) + (number.negative ? 1 : 0);
  if (magnitude > limit) return std::nullopt;
  return number.negative ? static_cast<std::int64_t>(-static_cast<__int128>(magnitude))
                         : static_cast<std::int64_t>(magnitude);
}

// The double nearest to the number; nothing when it is too large for one.
std::optional<double> NearestDouble(const Decimal& number) {
  if (number.digits.empty()) return 0.0;
  const std::string text = number.digits + "e" + std::to_string(number.exponent);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    if (static_cast<long>(number.digits.size()) + number.exponent > 0) return std::nullopt;
    value = 0.0;  // too small: zero, as the conversion of a tiny text gives
  } else if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return number.negative ? -value : value;
}

// ---- Conversions ------------------------------------------------------------------------------------

struct Failure {
  HRESULT code;
};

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
  if (std::isnan(value) || value < -2147483648.5L || value >= 2147483647.5L) return std::nullopt;
  return static_cast<std::int32_t>(std::nearbyint(value));  // to nearest, ties to even
}

Converted<std::int32_t> ToI4(const VARIANT& v, LCID lcid) {
  std::optional<std::int32_t> result;
  switch (v.vt) {
    case VT_EMPTY: return 0;
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_UI1: return v.bVal;
    case VT_BOOL: return v.boolVal;
    case VT_R4: result = RoundToInt32(v.fltVal); break;
    case VT_R8: result = RoundToInt32(v.dblVal); break;
    case VT_DATE: result = RoundToInt32(v.date); break;
    case VT_CY: {
      std::int64_t units = v.cyVal.int64 / 10000;
      const std::int64_t rest = v.cyVal.int64 % 10000;
      const std::int64_t half = rest < 0 ? -rest : rest;
      if (half > 5000 || (half == 5000 && (units & 1))) units += rest < 0 ? -1 : 1;
      if (units >= std::numeric_limits<std::int32_t>::min() && units <= std::numeric_limits<std::int32_t>::max())
        result = static_cast<std::int32_t>(units);
      break;
    }
    case VT_BSTR: {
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
    case VT_CY: return static_cast<double>(v.cyVal.int64) / 10000.0;
    case VT_BSTR: {
      const auto number = ParseDecimal({v.bstrVal, SysStringLen(v.bstrVal)}, lcid);
      if (!number) return Failure{DISP_E_TYPEMISMATCH};
      const auto value = NearestDouble(*number);
      if (!value) return Failure{DISP_E_OVERFLOW};
      return *value;
    }
    default: return NotANumber(v.vt);
  }
}

// Ten-thousandths of a binary floating-point value, the product taken with a 64-bit significand.
std::optional<std::int64_t> CurrencyUnits(long double value) {
  const long double units = std::nearbyint(value * 10000.0L);
  if (std::isnan(units) || units < -9223372036854775808.0L || units >= 9223372036854775808.0L) return std::nullopt;
  return static_cast<std::int64_t>(units);
}

Converted<std::int64_t> ToCY(const VARIANT& v, LCID lcid) {
  std::optional<std::int64_t> result;
  switch (v.vt) {
    case VT_EMPTY: return std::int64_t{0};
    case VT_I2: return std::int64_t{v.iVal} * 10000;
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
      result = ScaledInteger(*number, 4);
      break;
    }
    default: return NotANumber(v.vt);
  }
  if (!result) return Failure{DISP_E_OVERFLOW};
  return *result;
}

std::u16string Widen(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

// Numbers as text, with the locale's decimal separator: 15 significant digits for a double, 7 for a
// single, and currency without trailing zeros.
Converted<std::u16string> ToText(const VARIANT& v, LCID lcid) {
  std::u16string decimalSeparator, thousandSeparator;
  if (!standin::NumberSeparators(lcid, decimalSeparator, thousandSeparator)) return Failure{E_INVALIDARG};
  auto withSeparator = [&](const std::string& text) {
    std::u16string result;
    for (char c : text) {
      if (c == '.') result += decimalSeparator;
      else result += static_cast<char16_t>(c);
    }
    return result;
  };
  auto formatted = [](const char* format, double value) {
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
    case VT_R8: return withSeparator(formatted("%.15G", v.dblVal));
    case VT_CY: {
      const std::int64_t units = v.cyVal.int64;
      const std::uint64_t magnitude = units < 0 ? 0 - static_cast<std::uint64_t>(units) : units;
      std::string text = (units < 0 ? "-" : "") + std::to_string(magnitude / 10000);
      std::string fraction = std::to_string(magnitude % 10000 + 10000).substr(1);
      while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
      if (!fraction.empty()) text += "." + fraction;
      return withSeparator(text);
    }
    case VT_BOOL:
    case VT_DATE: return Failure{E_NOTIMPL};  // Windows words these; the stand-in has no need of it
    default: return NotANumber(v.vt);
  }
}

// Stores a successful conversion's value into `out` as kind `vt`.
template <typename T, typename Store>
HRESULT Deliver(const Converted<T>& converted, VARIANT& out, VARTYPE vt, Store store) {
  if (!converted.value) return converted.code;
  if (!store(out, *converted.value)) return E_OUTOFMEMORY;
  out.vt = vt;
  return S_OK;
}

HRESULT ChangeType(VARIANT& out, const VARIANT& source, LCID lcid, VARTYPE vt) {
  if (source.vt == vt) return VariantCopy(&out, const_cast<VARIANT*>(&source));
  if (source.vt == VT_NULL) return DISP_E_TYPEMISMATCH;
  switch (vt) {
    case VT_EMPTY: return S_OK;
    case VT_I4:
      return Deliver(ToI4(source, lcid), out, vt, [](VARIANT& v, std::int32_t x) { return v.lVal = x, true; });
    case VT_R8: return Deliver(ToR8(source, lcid), out, vt, [](VARIANT& v, double x) { return v.dblVal = x, true; });
    case VT_CY:
      return Deliver(ToCY(source, lcid), out, vt, [](VARIANT& v, std::int64_t x) { return v.cyVal.int64 = x, true; });
    case VT_BSTR:
      return Deliver(ToText(source, lcid), out, vt, [](VARIANT& v, const std::u16string& x) {
        v.bstrVal = SysAllocStringLen(x.data(), static_cast<UINT>(x.size()));
        return v.bstrVal != nullptr;
      });
    default: return E_NOTIMPL;
  }
}

}  // namespace

void VariantInit(VARIANTARG* pvarg) {
  pvarg->vt = VT_EMPTY;
  pvarg->wReserved1 = pvarg->wReserved2 = pvarg->wReserved3 = 0;
  pvarg->llVal = 0;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
  if (!pvarg) return E_INVALIDARG;
  if (!IsValidType(pvarg->vt)) return DISP_E_BADVARTYPE;
  if (!(pvarg->vt & VT_BYREF)) {
    switch (pvarg->vt) {
      case VT_BSTR: SysFreeString(pvarg->bstrVal); break;
      case VT_DISPATCH:
      case VT_UNKNOWN:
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
  VARIANT copy = *pvargSrc;
  if (copy.vt == VT_BSTR && copy.bstrVal) {
    copy.bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  } else if ((copy.vt == VT_DISPATCH || copy.vt == VT_UNKNOWN) && copy.punkVal) {
    copy.punkVal->AddRef();
  }
  const HRESULT cleared = VariantClear(pvargDest);
  if (FAILED(cleared)) {
    VariantClear(&copy);
    return cleared;
  }
  *pvargDest = copy;
  return S_OK;
}

HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, VARIANTARG* pvarSrc, LCID lcid, USHORT /*wFlags*/, VARTYPE vt) {
  if (!pvargDest || !pvarSrc) return E_INVALIDARG;
  if ((vt & ~VT_TYPEMASK) || !IsKnownBaseType(vt)) return DISP_E_BADVARTYPE;
  const std::optional<VARIANT> source = Dereference(*pvarSrc);
  if (!source) return DISP_E_BADVARTYPE;
  // Converted aside first: the destination may be the source itself.
  VARIANT out;
  VariantInit(&out);
  const HRESULT hr = ChangeType(out, *source, lcid, vt);
  if (FAILED(hr)) return hr;
  const HRESULT cleared = VariantClear(pvargDest);
  if (FAILED(cleared)) {
    VariantClear(&out);
    return cleared;
  }
  *pvargDest = out;
  return S_OK;
}
