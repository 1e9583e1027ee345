// Basic types of the layer in place of the platform: integer widths, handles,
// rectangles, points and messages, with the values and layouts callers rely on.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t INT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
// These follow the pointer width, so a message parameter can carry a pointer or a handle, while
// DWORD, LONG and UINT stay at 32 bits on every host.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef DWORD COLORREF;
typedef WORD ATOM;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG HRESULT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define CALLBACK
#define WINAPI
#define APIENTRY
#define MAX_PATH 260

// Handles are opaque values: a table index and a generation count packed
// into a pointer-sized word (never a real address). A stale or null handle
// makes the call that takes it fail quietly.
#define ORV_DECLARE_HANDLE(name) \
  struct name##__ { int unused; }; \
  typedef struct name##__* name

typedef void* HANDLE;
typedef void* HGDIOBJ;
ORV_DECLARE_HANDLE(HWND);
ORV_DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
ORV_DECLARE_HANDLE(HDC);
ORV_DECLARE_HANDLE(HBITMAP);
ORV_DECLARE_HANDLE(HPEN);
ORV_DECLARE_HANDLE(HBRUSH);
ORV_DECLARE_HANDLE(HFONT);
ORV_DECLARE_HANDLE(HPALETTE);
ORV_DECLARE_HANDLE(HRGN);
ORV_DECLARE_HANDLE(HMENU);
ORV_DECLARE_HANDLE(HCURSOR);
typedef HCURSOR HICON;
ORV_DECLARE_HANDLE(HMETAFILE);
ORV_DECLARE_HANDLE(HENHMETAFILE);
ORV_DECLARE_HANDLE(HKEY);
ORV_DECLARE_HANDLE(HGLOBAL);
ORV_DECLARE_HANDLE(HMMIO);
typedef HANDLE HLOCAL;

#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a) & 0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b) & 0xff))) << 8))
// The first argument becomes the low half: MAKELONG(0x1234, 0x5678) is 0x56781234. Each half is
// masked first, so a negative argument cannot spill into the other one.
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a) & 0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b) & 0xffff))) << 16))
#define LOWORD(l) ((WORD)((DWORD_PTR)(l) & 0xffff))
#define HIWORD(l) ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w) & 0xff))
#define HIBYTE(w) ((BYTE)(((DWORD_PTR)(w) >> 8) & 0xff))
// Going through DWORD zero-extends the value. MAKELONG is signed, so a high word of 0x8000 or more
// would otherwise fill the upper half of a 64-bit LPARAM with ones.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
// The cast to short brings the sign back for points left of or above the origin: a low word of
// 0xFFFE reads as -2, not 65534.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// Red sits in the lowest byte: RGB(1, 2, 3) is 0x00030201. The top byte stays zero, which tells a
// plain colour from the two tagged palette forms below.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
#define CLR_INVALID 0xFFFFFFFF

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
  LONG x;
  LONG y;
};
typedef POINT* LPPOINT;

struct SIZE {
  LONG cx;
  LONG cy;
};
typedef SIZE* LPSIZE;

struct POINTS {
  SHORT x;
  SHORT y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef INT_PTR(WINAPI* FARPROC)();

// Handle packing shared by every handle table of the layer.
namespace orv::platform {
constexpr uintptr_t kHandleIndexBits = 20;
// Index 0 is stored as 1, so that no packed handle is null: index 0 with generation 1 gives
// 0x100001. The index must stay below 0xFFFFF, or index + 1 runs into the generation bits.
inline void* PackHandle(uint32_t index, uint32_t generation) {
  return reinterpret_cast<void*>((static_cast<uintptr_t>(generation) << kHandleIndexBits) |
                                 static_cast<uintptr_t>(index + 1));
}
// Only splits the value. Whether the slot exists and the generation is still current is for the
// caller to check, and both outputs are left untouched when the answer is false.
inline bool UnpackHandle(const void* handle, uint32_t* index, uint32_t* generation) {
  uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  uintptr_t low = v & ((uintptr_t(1) << kHandleIndexBits) - 1);
  if (low == 0) return false;
  *index = static_cast<uint32_t>(low - 1);
  *generation = static_cast<uint32_t>(v >> kHandleIndexBits);
  return true;
}
}  // namespace orv::platform
