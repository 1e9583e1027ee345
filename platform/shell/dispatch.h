// Automation: objects driven by member names through IDispatch, with
// arguments and results in VARIANTs, strings as BSTRs of 16-bit characters,
// and the code-page conversion that makes those strings.
#pragma once

#include "platform/shell/com.h"

typedef char16_t WCHAR;
typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef LPCSTR LPCCH;
typedef WCHAR* LPWSTR;
// A BSTR points at its characters; a 32-bit byte count sits just before
// them and a NUL after them.
typedef OLECHAR* BSTR;
typedef LONG DISPID;
typedef DWORD LCID;
typedef WORD VARTYPE;
typedef SHORT VARIANT_BOOL;

#define CP_ACP 0
#define CP_UTF8 65001
#define LOCALE_SYSTEM_DEFAULT 0x800
#define DISPID_UNKNOWN (-1)

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4

#define DISP_E_UNKNOWNINTERFACE ((HRESULT)0x80020001L)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003L)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005L)
#define DISP_E_UNKNOWNNAME ((HRESULT)0x80020006L)
#define DISP_E_BADPARAMCOUNT ((HRESULT)0x8002000EL)

enum VARENUM : VARTYPE {
  VT_EMPTY = 0, VT_NULL = 1, VT_I4 = 3, VT_BSTR = 8, VT_DISPATCH = 9, VT_BOOL = 11, VT_UNKNOWN = 13,
};

class IDispatch;
class ITypeInfo;  // no type information is served here

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
  };
};
typedef VARIANT VARIANTARG;

// Arguments in reverse order: rgvarg[0] is the last one.
struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  HRESULT scode;
};

class IDispatch : public IUnknown {
 public:
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
  // riid is IID_NULL; DISP_E_UNKNOWNNAME for a name the object lacks.
  virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* exception, UINT* argumentError) = 0;

 protected:
  ~IDispatch() = default;
};

// Null for a null string or when memory runs out; SysFreeString of null
// does nothing.
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

void VariantInit(VARIANTARG* variant);
// Frees a string, releases an interface, and leaves the variant empty.
HRESULT VariantClear(VARIANTARG* variant);

// CP_ACP (the layer's Windows-1252) or CP_UTF8 into UTF-16. A length of -1
// converts through the NUL, which is counted. With an output size of 0 it
// answers the size needed; an output too small answers 0 and converts
// nothing, as does an unknown code page.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH text, int length, LPWSTR out, int outSize);
