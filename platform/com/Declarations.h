#pragma once
// Stand-ins for the COM, OLE Automation and Win32 names the tool and its tests use, for builds without the
// Windows headers. Layouts and values follow the documented ones; only what we use is declared. Strings are
// UTF-16 (char16_t), as on Windows. Include "platform/com.h" rather than this file.

#include <cstdarg>
#include <cstdint>

#ifdef _WIN32
#error "The COM stand-ins are for builds without the Windows headers; include platform/com.h"
#endif

// ---- Basic types -------------------------------------------------------------------------------------
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using INT = int;
using UINT = unsigned int;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using FLOAT = float;
using DOUBLE = double;
using BOOL = int;
using LPVOID = void*;
using PVOID = void*;
using LPCVOID = const void*;

using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;
#define OLESTR(str) u##str

using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using LCID = DWORD;
using LCTYPE = DWORD;
using DISPID = LONG;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using DATE = double;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define STDMETHODCALLTYPE
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE

// ---- HRESULT ------------------------------------------------------------------------------------------
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define HRESULT_CODE(hr) ((hr)&0xFFFF)
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1FFF)

constexpr HRESULT HResult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HResult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = HResult(0x80004002);
inline constexpr HRESULT E_POINTER = HResult(0x80004003);
inline constexpr HRESULT E_ABORT = HResult(0x80004004);
inline constexpr HRESULT E_FAIL = HResult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = HResult(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = HResult(0x80070005);
inline constexpr HRESULT E_HANDLE = HResult(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = HResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = HResult(0x80070057);

inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = HResult(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = HResult(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = HResult(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = HResult(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = HResult(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = HResult(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = HResult(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = HResult(0x80020009);
inline constexpr HRESULT DISP_E_OVERFLOW = HResult(0x8002000A);
inline constexpr HRESULT DISP_E_BADINDEX = HResult(0x8002000B);
inline constexpr HRESULT DISP_E_UNKNOWNLCID = HResult(0x8002000C);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = HResult(0x8002000D);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = HResult(0x8002000E);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = HResult(0x8002000F);
inline constexpr HRESULT DISP_E_BADCALLEE = HResult(0x80020010);
inline constexpr HRESULT DISP_E_NOTACOLLECTION = HResult(0x80020011);
inline constexpr HRESULT DISP_E_DIVBYZERO = HResult(0x80020012);

inline constexpr HRESULT CLASS_E_NOAGGREGATION = HResult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HResult(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = HResult(0x80040154);
inline constexpr HRESULT CO_E_NOTINITIALIZED = HResult(0x800401F0);
inline constexpr HRESULT CO_E_CLASSSTRING = HResult(0x800401F3);
inline constexpr HRESULT CO_E_OBJNOTCONNECTED = HResult(0x800401FD);
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = HResult(0x80080005);
inline constexpr HRESULT RPC_E_CALL_REJECTED = HResult(0x80010001);
inline constexpr HRESULT RPC_E_SERVERFAULT = HResult(0x80010105);
inline constexpr HRESULT RPC_E_CHANGED_MODE = HResult(0x80010106);
inline constexpr HRESULT RPC_E_DISCONNECTED = HResult(0x80010108);
inline constexpr HRESULT RPC_E_SERVERCALL_RETRYLATER = HResult(0x8001010A);

// ---- GUIDs --------------------------------------------------------------------------------------------
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPCLSID = CLSID*;

bool operator==(const GUID& a, const GUID& b) noexcept;
inline bool IsEqualGUID(REFGUID a, REFGUID b) noexcept { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) noexcept { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) noexcept { return a == b; }

extern const IID GUID_NULL;
extern const IID IID_NULL;
extern const CLSID CLSID_NULL;
extern const IID IID_IUnknown;
extern const IID IID_IDispatch;
extern const IID IID_IClassFactory;

// ---- Interfaces ---------------------------------------------------------------------------------------
struct ITypeInfo;  // never used beyond GetTypeInfo's signature
struct tagDISPPARAMS;
struct tagEXCEPINFO;
struct tagVARIANT;

struct IUnknown {
  STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) = 0;
  STDMETHOD_(ULONG, AddRef)() = 0;
  STDMETHOD_(ULONG, Release)() = 0;

protected:
  ~IUnknown() = default;  // objects go through Release
};
using LPUNKNOWN = IUnknown*;

struct IDispatch : IUnknown {
  STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) = 0;
  STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
  STDMETHOD(Invoke)
  (DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, tagDISPPARAMS* pDispParams, tagVARIANT* pVarResult,
   tagEXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;

protected:
  ~IDispatch() = default;
};
using LPDISPATCH = IDispatch*;

struct IClassFactory : IUnknown {
  STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  STDMETHOD(LockServer)(BOOL fLock) = 0;

protected:
  ~IClassFactory() = default;
};

// ---- VARIANT ------------------------------------------------------------------------------------------
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_UI1 = 17,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Currency: a 64-bit integer count of ten-thousandths.
union CY {
  struct {
    ULONG Lo;
    LONG Hi;
  };
  LONGLONG int64;
};

struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    CY cyVal;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    BYTE* pbVal;
    SHORT* piVal;
    LONG* plVal;
    FLOAT* pfltVal;
    DOUBLE* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    CY* pcyVal;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    tagVARIANT* pvarVal;
    PVOID byref;
    struct {
      PVOID pvRecord;
      PVOID pRecInfo;
    } recordPlaceholder;  // keeps the size of the real union (two pointers)
  };
};
using VARIANT = tagVARIANT;
using VARIANTARG = tagVARIANT;
using LPVARIANT = VARIANT*;

#define V_VT(v) ((v)->vt)
#define V_ISBYREF(v) (V_VT(v) & VT_BYREF)
#define V_UI1(v) ((v)->bVal)
#define V_I2(v) ((v)->iVal)
#define V_I4(v) ((v)->lVal)
#define V_R4(v) ((v)->fltVal)
#define V_R8(v) ((v)->dblVal)
#define V_CY(v) ((v)->cyVal)
#define V_DATE(v) ((v)->date)
#define V_BSTR(v) ((v)->bstrVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_ERROR(v) ((v)->scode)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_I4REF(v) ((v)->plVal)
#define V_R8REF(v) ((v)->pdblVal)
#define V_VARIANTREF(v) ((v)->pvarVal)

// ---- IDispatch::Invoke --------------------------------------------------------------------------------
struct tagDISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};
using DISPPARAMS = tagDISPPARAMS;

struct tagEXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  PVOID pvReserved;
  HRESULT(STDMETHODCALLTYPE* pfnDeferredFillIn)(tagEXCEPINFO*);
  SCODE scode;
};
using EXCEPINFO = tagEXCEPINFO;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;

inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

// ---- BSTR and VARIANT functions -----------------------------------------------------------------------
BSTR SysAllocString(const OLECHAR* psz);
BSTR SysAllocStringLen(const OLECHAR* strIn, UINT ui);
void SysFreeString(BSTR bstrString);
UINT SysStringLen(BSTR pbstr);

void VariantInit(VARIANTARG* pvarg);
HRESULT VariantClear(VARIANTARG* pvarg);
// The sources are not written, but some Windows SDKs declare them non-const; so do we, so that code
// which builds here builds there too.
HRESULT VariantCopy(VARIANTARG* pvargDest, VARIANTARG* pvargSrc);

// wFlags of VariantChangeType(Ex); the stand-in accepts and ignores them.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x1;
inline constexpr USHORT VARIANT_ALPHABOOL = 0x2;
inline constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x4;
inline constexpr USHORT VARIANT_LOCALBOOL = 0x10;

// Conversions implemented: the identity for every kind above; to VT_EMPTY; to VT_I4, VT_R8 and VT_CY from
// the numeric kinds (VT_I2, VT_I4, VT_UI1, VT_R4, VT_R8, VT_CY, VT_DATE), VT_EMPTY, VT_BOOL and VT_BSTR;
// to VT_BSTR from the numeric kinds but VT_DATE. A reference (VT_BYREF) is read through. Other
// conversions that Windows makes, an object's value property among them, return E_NOTIMPL here; those
// it refuses (from VT_NULL, VT_ERROR, VT_UNKNOWN) return DISP_E_TYPEMISMATCH.
HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags, VARTYPE vt);

// ---- COM library --------------------------------------------------------------------------------------
HRESULT CoInitialize(LPVOID pvReserved);
void CoUninitialize();

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);

// ---- Locale -------------------------------------------------------------------------------------------
inline constexpr LCID LOCALE_INVARIANT = 0x007F;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCTYPE LOCALE_SDECIMAL = 0x000E;
inline constexpr LCTYPE LOCALE_STHOUSAND = 0x000F;
inline constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;

// The user's (and the system's) settings are those of platform/com/StandIn.h; the invariant locale has
// "." and ",". Returns the characters written including the terminator, the size needed when cchData is 0,
// and 0 on failure.
int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData);

// ---- System message texts -----------------------------------------------------------------------------
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// Only FORMAT_MESSAGE_FROM_SYSTEM into the caller's buffer, for the HRESULTs declared above (English texts,
// ending in "\r\n" as the system's do). Returns the characters written without the terminator, or 0 when
// there is no text for the code or the buffer is too small.
DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                     DWORD nSize, va_list* Arguments);
