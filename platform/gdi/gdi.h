// The drawing interface of the layer: device contexts, bitmaps, pens,
// brushes, fonts, palettes and regions, with the platform's names, values
// and structure layouts. Everything is drawn in software into memory.
#pragma once

#include "platform/types.h"

typedef INT* LPINT;
// A UTF-16 code unit of two bytes. The host's wchar_t may be four bytes wide, so literals for
// these strings take the u prefix, not L.
typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef float FLOAT;

// ---- structures ----------------------------------------------------------

#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;
  // With two-byte packing this field lies at offset 2 and the header takes 14 bytes, as in a
  // bitmap file. Natural alignment would move it to offset 4 and grow the header to 16.
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)

// The older 12-byte header, with 16-bit dimensions. Both header kinds start with their own size,
// so reading that first DWORD tells 12 from 40 before any other field is touched.
struct BITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // A positive height means the rows run bottom-up in memory, a negative one top-down, so code
  // that sizes buffers needs the absolute value.
  LONG biHeight;
  WORD biPlanes;
  // Rows are padded to four bytes: ((width * bits + 31) / 32) * 4. Five pixels at 24 bits are 120
  // bits, which makes a 16-byte row.
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // Zero stands for the full table at depths up to 8 bits, so an 8-bit image then has 256 colours.
  DWORD biClrUsed;
  DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;

// Blue comes first here, while PALETTEENTRY starts with red. Converting between the two must go
// member by member, as a raw copy swaps red and blue.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

// Three bytes with no padding, so an array of these lines up with packed 24-bit pixels within a
// row.
struct RGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // Stands for a table of variable length, so sizeof counts a single entry. A 256-colour image
  // needs 40 + 256 * 4 = 1064 bytes. With BI_BITFIELDS the three colour masks take this place.
  RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // The distance in bytes from one row to the next, padding included; step through rows with it,
  // not with the width.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  // A pointer, so the size of this structure and of DIBSECTION depends on the build's pointer
  // width; pass sizeof to GetObject, not a fixed number.
  LPVOID bmBits;
};

struct DIBSECTION {
  // Being first, it shares its address with the whole record, so the start of a DIBSECTION can be
  // read as a BITMAP.
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  // The red, green and blue masks, in that order.
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  // Holds PC_ flags; it is not padding like the fourth byte of RGBQUAD.
  BYTE peFlags;
};
typedef PALETTEENTRY* LPPALETTEENTRY;

struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  // The first of palNumEntries entries. The memory has to be allocated to match: 256 entries need
  // 4 + 256 * 4 = 1028 bytes, more than sizeof gives.
  PALETTEENTRY palPalEntry[1];
};
typedef LOGPALETTE* LPLOGPALETTE;

struct LOGPEN {
  UINT lopnStyle;
  // A POINT, of which x is the width and y goes unused.
  POINT lopnWidth;
  COLORREF lopnColor;
};

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // Its meaning follows lbStyle: an HS_ value for BS_HATCHED, a bitmap handle for BS_PATTERN. It
  // is pointer-sized so that a handle fits.
  UINT_PTR lbHatch;
};

// A world transform: x' = x * eM11 + y * eM21 + eDx, y' = x * eM12 + y * eM22 + eDy.
struct XFORM {
  // A quarter turn with a shift has eM11 = 0, eM12 = 1, eM21 = -1, eM22 = 0, eDx = 100 and eDy =
  // 0. It takes (10, 20) to x' = -20 + 100 = 80 and y' = 10.
  FLOAT eM11;
  FLOAT eM12;
  FLOAT eM21;
  FLOAT eM22;
  FLOAT eDx;
  FLOAT eDy;
};
typedef XFORM* LPXFORM;

// Counts the terminator, so a name has at most 31 bytes. MatchFace copies 31 into a zeroed buffer,
// which cuts off longer ones.
#define LF_FACESIZE 32
struct LOGFONTA {
  // Negative asks for a character height, positive for a cell height that includes internal
  // leading, and zero for a default size.
  LONG lfHeight;
  LONG lfWidth;
  // In tenths of a degree, counterclockwise: 900 is text running straight up.
  LONG lfEscapement;
  LONG lfOrientation;
  // Zero is taken as FW_NORMAL when a face is matched, and other values are clamped to 1 to 1000.
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  // Face matching looks here for OUT_TT_ONLY_PRECIS alone, which limits the choice to scalable
  // fonts.
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  // The low two bits hold the pitch and the high four the family. MapperFace tests FF_ROMAN first,
  // so 0x11 gives "Times New Roman" despite its fixed pitch, while 0x31 gives "Courier New".
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTA LOGFONT;
typedef LOGFONT* LPLOGFONT;

#define LF_FULLFACESIZE 64
struct ENUMLOGFONTEXA {
  // Must stay first: EnumFontFamiliesEx hands the callback a pointer to this member, and a
  // callback may cast it back to the whole record to reach elfFullName.
  LOGFONTA elfLogFont;
  BYTE elfFullName[LF_FULLFACESIZE];
  BYTE elfStyle[LF_FACESIZE];
  BYTE elfScript[LF_FACESIZE];
};
typedef ENUMLOGFONTEXA ENUMLOGFONTEX;

struct TEXTMETRICA {
  // The sum of tmAscent and tmDescent; external leading is not part of it.
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
typedef TEXTMETRICA TEXTMETRIC;
typedef TEXTMETRIC* LPTEXTMETRIC;

// The plain metrics first, so a pointer to either serves where the plain
// ones are asked for.
struct NEWTEXTMETRICA : TEXTMETRICA {
  DWORD ntmFlags;
  // In font design units, unlike the pixel heights beside it: EnumFontFamiliesEx stores the face's
  // units_per_EM here.
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};
// The plain metrics are 11 LONGs and 9 bytes, 53 in all, padded to 56, and the four added fields
// bring the total to 72. Callbacks cast between the two types, so a shifted field would be
// misread.
static_assert(sizeof(NEWTEXTMETRICA) == sizeof(TEXTMETRICA) + 4 * sizeof(DWORD), "no gap after the plain metrics");
struct FONTSIGNATURE {
  DWORD fsUsb[4];
  // Code page bits, numbered like those of the OS/2 table that CharsetsOf reads.
  DWORD fsCsb[2];
};
struct NEWTEXTMETRICEXA {
  NEWTEXTMETRICA ntmTm;
  FONTSIGNATURE ntmFontSig;
};
typedef NEWTEXTMETRICEXA NEWTEXTMETRICEX;

// A character's left bearing, black-box width and right bearing; the three
// sum to its advance.
struct ABC {
  // Negative when the glyph reaches left of its origin; abcC is likewise negative for an overhang
  // on the right. With A = -1, B = 8 and C = -2 the advance is 5. abcB is unsigned, so cast it to
  // int before widening the sum.
  int abcA;
  UINT abcB;
  int abcC;
};
typedef ABC* LPABC;

// Returning zero stops the enumeration. Both records are locals of EnumFontFamiliesEx, so a
// callback that wants to keep them has to copy them.
typedef int(CALLBACK* FONTENUMPROCA)(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM);
typedef FONTENUMPROCA FONTENUMPROC;

// ---- constants -------------------------------------------------------------

// Object types (GetObjectType).
#define OBJ_PEN 1
// The numbers are the platform's, so the gaps in them must stay.
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
// The same value under two names, so a switch cannot have a case for both.
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// Brushes, pens, fonts and the palette share one numbering, in which 9 is not used.
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// Ternary raster operations.
#define SRCCOPY 0x00CC0020
// Bits 16 to 23 are a truth table over pattern 0xF0, source 0xCC and destination 0xAA. SRCPAINT is
// 0xCC | 0xAA = 0xEE, and SRCINVERT is 0xCC ^ 0xAA = 0x66.
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
// Its table is pattern | ~source | destination = 0xFB. It depends on the source, unlike PATCOPY
// and PATINVERT, so it does not suit PatBlt, which has no source.
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// Binary raster operations (pens and brushes).
#define R2_BLACK 1
// Each code less one is a truth table over pen 1100 and destination 1010. R2_XORPEN gives 7 - 1 =
// 0110, R2_COPYPEN 13 - 1 = 1100, and R2_NOP 11 - 1 = 1010, the destination itself.
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Stretch modes.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// Polygon fill modes.
#define ALTERNATE 1
// Where two loops drawn in the same direction overlap, the winding number is 2: WINDING fills the
// area because it is not zero, ALTERNATE leaves it empty because the crossing count is even.
#define WINDING 2

// Map modes.
#define MM_TEXT 1
// From here to MM_TWIPS a logical unit is a fixed physical length and y grows upwards, the reverse
// of MM_TEXT.
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
// This mode and the next take their scale from the window and viewport extents; the fixed modes
// above do not.
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// Graphics modes and world-transform changes.
#define GM_COMPATIBLE 1
#define GM_ADVANCED 2
#define MWT_IDENTITY 1
// Left multiplication applies the new transform before the current one, right multiplication after
// it. With a current shift of 10 and a new scale of 2, x = 3 becomes 16 by the left and 26 by the
// right.
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3

// Arc directions.
#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

// PolyDraw point types.
#define PT_CLOSEFIGURE 0x01
#define PT_LINETO 0x02
#define PT_BEZIERTO 0x04
// Equals PT_LINETO | PT_BEZIERTO, so mask off PT_CLOSEFIGURE and compare for equality; testing
// single bits would take a move for a line.
#define PT_MOVETO 0x06

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
// A style word packs four fields: 0x00010201 is PS_GEOMETRIC, PS_ENDCAP_FLAT and PS_DASH. Solid,
// round and cosmetic are zero, so a field has to be masked and compared, not tested with a bare &.
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

// Brush styles and hatches.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Bitmap compression and colour-table usage.
#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
// The colour table then holds 16-bit palette indexes instead of RGBQUADs, so 256 entries take 512
// bytes, not 1024.
#define DIB_PAL_COLORS 1

// Region results and combine modes.
#define ERROR 0
// An empty region is a success and not zero, so failure has to be tested against ERROR.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
// ERROR is a plain macro, so an identifier of that name in a header included later is replaced by
// 0.
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Device capabilities.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
// Resolutions are in pixels, while HORZSIZE and VERTSIZE are in millimetres.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110  // printers: the sheet, of which the whole is printable here
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
// Values returned for TECHNOLOGY. They share the DT_ prefix and the numbers 1 and 2 with the
// DrawText formats DT_CENTER and DT_RIGHT.
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
// Bits of the RASTERCAPS answer, not indexes to ask for.
#define RC_BITBLT 1
#define RC_BITMAP64 8
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// Palette entry flags and system palette use.
#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

// Text alignment.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256
// TA_CENTER (6) contains the bit of TA_RIGHT (2), and TA_BASELINE (24) that of TA_BOTTOM (8), so
// each group has to be masked and compared whole. The mask is 24 | 6 | 1 | 256 = 287.
#define TA_MASK (TA_BASELINE | TA_CENTER | TA_UPDATECP | TA_RTLREADING)
#define GDI_ERROR 0xFFFFFFFF

// ExtTextOut options.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
#define ETO_RTLREADING 0x0080
#define ETO_IGNORELANGUAGE 0x1000
#define ETO_PDY 0x2000

// DrawText formats.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
// Measures instead of drawing and writes the extent back, which is why DrawText takes a rectangle
// it can change.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_END_ELLIPSIS 0x00008000

// Fonts.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
// A wildcard for EnumFontFamiliesEx, not a set that a font reports.
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255
#define JOHAB_CHARSET 130
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define RUSSIAN_CHARSET 204
#define MAC_CHARSET 77
#define BALTIC_CHARSET 186
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define OUT_TT_ONLY_PRECIS 7
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
// Families are numbers, not flags: 0x30 is also FF_ROMAN | FF_SWISS, so mask with 0xF0 and
// compare.
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
// On the platform this bit, when set in tmPitchAndFamily, means variable pitch, the opposite of
// its name and of FIXED_PITCH, which has the same value.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
// EnumFontFamiliesEx passes this for any scalable face, whatever its outline format, and
// RASTER_FONTTYPE for the others.
#define TRUETYPE_FONTTYPE 0x0004
#define FR_PRIVATE 0x10
#define FR_NOT_ENUM 0x20

// Its top byte is set, so it cannot equal a plain RGB colour, whose top byte is zero.
#define CLR_NONE 0xFFFFFFFF

// ---- functions -------------------------------------------------------------

// Stock objects and object lifetime.
HGDIOBJ GetStockObject(int object);
// Returns the object it replaces; callers select that one back before they delete their own.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
DWORD GetObjectType(HGDIOBJ object);
int GetObject(HANDLE object, int size, LPVOID buffer);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
BOOL GdiFlush();

// Device contexts.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
// A positive number is one that SaveDC returned; a negative one counts back from the latest, so -1
// undoes the last save.
BOOL RestoreDC(HDC dc, int saved);
int GetDeviceCaps(HDC dc, int index);

// Bitmaps.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
#define CBM_INIT 0x04
int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
              UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage);
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours);

// DC attributes.
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL GetViewportOrgEx(HDC dc, LPPOINT origin);
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT previous);
BOOL GetWindowOrgEx(HDC dc, LPPOINT origin);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT previous);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT previous);
BOOL SetViewportExtEx(HDC dc, int x, int y, LPSIZE previous);
BOOL GetViewportExtEx(HDC dc, LPSIZE extent);
BOOL SetWindowExtEx(HDC dc, int x, int y, LPSIZE previous);
BOOL GetWindowExtEx(HDC dc, LPSIZE extent);
BOOL ScaleViewportExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom, LPSIZE previous);
BOOL ScaleWindowExtEx(HDC dc, int xNum, int xDenom, int yNum, int yDenom, LPSIZE previous);
int SetGraphicsMode(HDC dc, int mode);
int GetGraphicsMode(HDC dc);
BOOL SetWorldTransform(HDC dc, const XFORM* xform);
BOOL GetWorldTransform(HDC dc, LPXFORM xform);
BOOL ModifyWorldTransform(HDC dc, const XFORM* xform, DWORD mode);
// out = first then second.
BOOL CombineTransform(LPXFORM out, const XFORM* first, const XFORM* second);
int SetArcDirection(HDC dc, int direction);
int GetArcDirection(HDC dc);
BOOL SetMiterLimit(HDC dc, FLOAT limit, FLOAT* previous);
BOOL GetMiterLimit(HDC dc, FLOAT* limit);
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
// Converts the points in place, so keep a copy if the logical ones are needed again.
BOOL LPtoDP(HDC dc, LPPOINT points, int count);
BOOL DPtoLP(HDC dc, LPPOINT points, int count);

// Pens and brushes.
HPEN CreatePen(int style, int width, COLORREF colour);
HPEN CreatePenIndirect(const LOGPEN* pen);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HBRUSH CreateHatchBrush(int hatch, COLORREF colour);
HBRUSH CreatePatternBrush(HBITMAP bitmap);

// Shapes and pixels.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Polygon(HDC dc, const POINT* points, int count);
// The points of all polygons lie end to end: counts of 3 and 4 use seven points. PolyPolyline
// takes its counts as DWORDs instead.
BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL PolyBezier(HDC dc, const POINT* points, DWORD count);
// Starts at the current position, so it takes three points a curve; PolyBezier needs one more at
// the front, which makes 7 for two curves.
BOOL PolyBezierTo(HDC dc, const POINT* points, DWORD count);
BOOL PolyPolyline(HDC dc, const POINT* points, const DWORD* counts, DWORD polylines);
BOOL PolylineTo(HDC dc, const POINT* points, DWORD count);
BOOL PolyDraw(HDC dc, const POINT* points, const BYTE* types, int count);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL ArcTo(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL AngleArc(HDC dc, int x, int y, DWORD radius, FLOAT startAngle, FLOAT sweepAngle);

// Paths: between BeginPath and EndPath the drawing calls add to the DC's
// path instead of drawing.
BOOL BeginPath(HDC dc);
BOOL EndPath(HDC dc);
BOOL AbortPath(HDC dc);
BOOL CloseFigure(HDC dc);
BOOL StrokePath(HDC dc);
BOOL FillPath(HDC dc);
BOOL StrokeAndFillPath(HDC dc);
BOOL SelectClipPath(HDC dc, int mode);
BOOL FlattenPath(HDC dc);
BOOL WidenPath(HDC dc);
HRGN PathToRegion(HDC dc);
#define FLOODFILLBORDER 0
#define FLOODFILLSURFACE 1
BOOL FloodFill(HDC dc, int x, int y, COLORREF colour);
BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF colour, UINT type);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL GetCurrentPositionEx(HDC dc, LPPOINT position);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);

// Blits.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sourceWidth, int sourceHeight, DWORD rop);
int StretchDIBits(HDC dest, int x, int y, int width, int height, int sx, int sy, int sourceWidth,
                  int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC dest, int x, int y, DWORD width, DWORD height, int sx, int sy,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* info,
                      UINT usage);

// Regions and clipping.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
// The destination must be an existing region, whose contents are replaced; with RGN_COPY the
// second source is not used.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, LPRECT box);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
BOOL EqualRgn(HRGN a, HRGN b);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL PaintRgn(HDC dc, HRGN region);
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
BOOL InvertRgn(HDC dc, HRGN region);
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
int GetClipBox(HDC dc, LPRECT box);
int GetClipRgn(HDC dc, HRGN region);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);

// Palettes.
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);
UINT RealizePalette(HDC dc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
BOOL AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
BOOL ResizePalette(HPALETTE palette, UINT count);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour);
COLORREF GetNearestColor(HDC dc, COLORREF colour);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries);
UINT GetSystemPaletteUse(HDC dc);
#define SYSPAL_STATIC 1
#define SYSPAL_NOSTATIC 2

// Fonts and text.
HFONT CreateFontIndirect(const LOGFONT* font);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC metrics);
int GetTextFace(HDC dc, int size, LPSTR face);
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int length, LPSIZE size);
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int length, LPSIZE size);
// The dx array receives running totals, while ExtTextOut takes single advances: characters 7, 5
// and 6 wide give 7, 12 and 18.
BOOL GetTextExtentExPoint(HDC dc, LPCSTR text, int length, int maxExtent, LPINT fit, LPINT dx,
                          LPSIZE size);
BOOL GetCharWidth(HDC dc, UINT first, UINT last, LPINT widths);
BOOL GetCharWidth32(HDC dc, UINT first, UINT last, LPINT widths);
// Outline fonts only, as on the platform.
BOOL GetCharABCWidths(HDC dc, UINT first, UINT last, LPABC widths);
// The extra pixels go to the next `count` break characters: extra / count
// each, the first |extra % count| of them one more. Measuring leaves them
// for drawing; each string drawn takes its breaks' share, so the rest of
// a justified line drawn in several strings goes on from there.
BOOL SetTextJustification(HDC dc, int extra, int count);
int SetTextCharacterExtra(HDC dc, int extra);
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                const INT* dx);
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                 const INT* dx);
// UTF-16 text; with ETO_PDY, dx holds an x and a y advance per character.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT length,
                 const INT* dx);
BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int length);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, LPSIZE size);
int DrawText(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);
int EnumFontFamiliesEx(HDC dc, LPLOGFONT font, FONTENUMPROC proc, LPARAM param, DWORD flags);
int AddFontResource(LPCSTR file);
int AddFontResourceEx(LPCSTR file, DWORD flags, void* reserved);
BOOL RemoveFontResource(LPCSTR file);
BOOL RemoveFontResourceEx(LPCSTR file, DWORD flags, void* reserved);

#include "platform/gdi/metafile.h"
