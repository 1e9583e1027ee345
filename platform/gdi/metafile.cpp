// Metafile handles, playing and enumeration.
#include "platform/gdi/metafile.h"

HMETAFILE SetMetaFileBitsEx(UINT, const BYTE*) { return nullptr; }
UINT GetMetaFileBitsEx(HMETAFILE, UINT, LPVOID) { return 0; }
BOOL PlayMetaFile(HDC, HMETAFILE) { return FALSE; }
BOOL EnumMetaFile(HDC, HMETAFILE, MFENUMPROC, LPARAM) { return FALSE; }
BOOL PlayMetaFileRecord(HDC, LPHANDLETABLE, LPMETARECORD, UINT) { return FALSE; }
BOOL DeleteMetaFile(HMETAFILE) { return FALSE; }
HENHMETAFILE SetEnhMetaFileBits(UINT, const BYTE*) { return nullptr; }
UINT GetEnhMetaFileBits(HENHMETAFILE, UINT, LPBYTE) { return 0; }
UINT GetEnhMetaFileHeader(HENHMETAFILE, UINT, LPENHMETAHEADER) { return 0; }
BOOL PlayEnhMetaFile(HDC, HENHMETAFILE, const RECT*) { return FALSE; }
BOOL EnumEnhMetaFile(HDC, HENHMETAFILE, ENHMFENUMPROC, LPVOID, const RECT*) { return FALSE; }
BOOL PlayEnhMetaFileRecord(HDC, LPHANDLETABLE, const ENHMETARECORD*, UINT) { return FALSE; }
BOOL DeleteEnhMetaFile(HENHMETAFILE) { return FALSE; }
