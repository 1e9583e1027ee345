// AVIFile: AVI files read through libavformat, their frames decompressed by
// libavcodec (converted by libswscale) into packed DIBs, their sound tracks
// read as the file stores them. Only regular files open, only as AVI, and
// nothing else is opened on their behalf. Files, streams and frame
// decompressors are handles: a released or stale one fails quietly.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/shell/com.h"
#include "platform/types.h"

ORV_DECLARE_HANDLE(PAVIFILE);
ORV_DECLARE_HANDLE(PAVISTREAM);
ORV_DECLARE_HANDLE(PGETFRAME);

typedef DWORD FOURCC;
#define mmioFOURCC(a, b, c, d) \
  ((DWORD)(BYTE)(a) | ((DWORD)(BYTE)(b) << 8) | ((DWORD)(BYTE)(c) << 16) | ((DWORD)(BYTE)(d) << 24))

#define streamtypeVIDEO mmioFOURCC('v', 'i', 'd', 's')
#define streamtypeAUDIO mmioFOURCC('a', 'u', 'd', 's')
#define streamtypeMIDI mmioFOURCC('m', 'i', 'd', 's')
#define streamtypeTEXT mmioFOURCC('t', 'x', 't', 's')

// Open modes (the file's own OpenFile flags); only reading is possible.
#ifndef OF_READ
#define OF_READ 0x00000000
#define OF_WRITE 0x00000001
#define OF_READWRITE 0x00000002
#define OF_SHARE_COMPAT 0x00000000
#define OF_SHARE_EXCLUSIVE 0x00000010
#define OF_SHARE_DENY_WRITE 0x00000020
#define OF_SHARE_DENY_READ 0x00000030
#define OF_SHARE_DENY_NONE 0x00000040
#define OF_CREATE 0x00001000
#endif

#define MAKE_AVIERR(error) ((HRESULT)(0x80040000u | (0x4000u + (error))))
#define AVIERR_OK 0
#define AVIERR_UNSUPPORTED MAKE_AVIERR(101)
#define AVIERR_BADFORMAT MAKE_AVIERR(102)
#define AVIERR_MEMORY MAKE_AVIERR(103)
#define AVIERR_INTERNAL MAKE_AVIERR(104)
#define AVIERR_BADFLAGS MAKE_AVIERR(105)
#define AVIERR_BADPARAM MAKE_AVIERR(106)
#define AVIERR_BADSIZE MAKE_AVIERR(107)
#define AVIERR_BADHANDLE MAKE_AVIERR(108)
#define AVIERR_FILEREAD MAKE_AVIERR(109)
#define AVIERR_FILEWRITE MAKE_AVIERR(110)
#define AVIERR_FILEOPEN MAKE_AVIERR(111)
#define AVIERR_COMPRESSOR MAKE_AVIERR(112)
#define AVIERR_NOCOMPRESSOR MAKE_AVIERR(113)
#define AVIERR_READONLY MAKE_AVIERR(114)
#define AVIERR_NODATA MAKE_AVIERR(115)
#define AVIERR_BUFFERTOOSMALL MAKE_AVIERR(116)
#define AVIERR_CANTCOMPRESS MAKE_AVIERR(117)
#define AVIERR_USERABORT MAKE_AVIERR(198)
#define AVIERR_ERROR MAKE_AVIERR(199)

// AVIFILEINFO dwFlags (the main header's) and dwCaps.
#define AVIFILEINFO_HASINDEX 0x00000010
#define AVIFILEINFO_MUSTUSEINDEX 0x00000020
#define AVIFILEINFO_ISINTERLEAVED 0x00000100
#define AVIFILEINFO_WASCAPTUREFILE 0x00010000
#define AVIFILEINFO_COPYRIGHTED 0x00020000
#define AVIFILECAPS_CANREAD 0x00000001
#define AVIFILECAPS_CANWRITE 0x00000002
#define AVIFILECAPS_ALLKEYFRAMES 0x00000010
#define AVIFILECAPS_NOCOMPRESSION 0x00000020

// AVISTREAMINFO dwFlags (the stream header's).
#define AVISTREAMINFO_DISABLED 0x00000001
#define AVISTREAMINFO_FORMATCHANGES 0x00010000

// AVIStreamRead's sample count for "what fits the buffer".
#define AVISTREAMREAD_CONVENIENT (-1L)
// AVIStreamGetFrameOpen's wanted format for "the display's best".
#define AVIGETFRAMEF_BESTDISPLAYFMT 1

struct AVIFILEINFO {
  DWORD dwMaxBytesPerSec;
  DWORD dwFlags;
  DWORD dwCaps;
  DWORD dwStreams;
  DWORD dwSuggestedBufferSize;
  DWORD dwWidth;
  DWORD dwHeight;
  DWORD dwScale;  // dwRate / dwScale: the video's frames per second
  DWORD dwRate;
  DWORD dwLength;  // in those units: the video's frames
  DWORD dwEditCount;
  char szFileType[64];
};
typedef AVIFILEINFO* LPAVIFILEINFO;

struct AVISTREAMINFO {
  DWORD fccType;
  DWORD fccHandler;
  DWORD dwFlags;
  DWORD dwCaps;
  WORD wPriority;
  WORD wLanguage;
  DWORD dwScale;  // dwRate / dwScale: samples per second
  DWORD dwRate;
  DWORD dwStart;
  DWORD dwLength;  // in samples
  DWORD dwInitialFrames;
  DWORD dwSuggestedBufferSize;
  DWORD dwQuality;
  DWORD dwSampleSize;  // bytes per sample, 0 when each chunk is one sample
  RECT rcFrame;
  DWORD dwEditCount;
  DWORD dwFormatChangeCount;
  char szName[64];
};
typedef AVISTREAMINFO* LPAVISTREAMINFO;

typedef const CLSID* LPCLSID;

void AVIFileInit();
void AVIFileExit();

// `file` is a Windows path (MapPath). Only OF_READ with share flags; the
// handler must be null. AVIERR_FILEOPEN for a missing or unopenable file
// and anything not a regular file, AVIERR_BADFORMAT for one that is not an
// AVI this layer can read.
HRESULT AVIFileOpen(PAVIFILE* ppfile, LPCSTR file, UINT mode, LPCLSID handler);
ULONG AVIFileAddRef(PAVIFILE pfile);
// The references left; the file's streams stay usable until released.
ULONG AVIFileRelease(PAVIFILE pfile);
// Copies at most `size` bytes of the record.
HRESULT AVIFileInfo(PAVIFILE pfile, LPAVIFILEINFO info, LONG size);
// The index-th stream of that type (0: any type); AVIERR_NODATA when there
// is none. The same stream asked twice is the same handle, one more
// reference.
HRESULT AVIFileGetStream(PAVIFILE pfile, PAVISTREAM* ppavi, DWORD type, LONG index);

ULONG AVIStreamAddRef(PAVISTREAM pavi);
ULONG AVIStreamRelease(PAVISTREAM pavi);
HRESULT AVIStreamInfo(PAVISTREAM pavi, LPAVISTREAMINFO info, LONG size);
// The stream's format as the file holds it (a sound track's as a
// WAVEFORMATEX of at least 18 bytes). A null `format` asks for the size;
// a buffer too small takes what fits and AVIERR_BUFFERTOOSMALL, *size then
// being the whole size.
HRESULT AVIStreamReadFormat(PAVISTREAM pavi, LONG pos, LPVOID format, LONG* size);
// `samples` samples from `start` as the file stores them (a sound track's
// bytes, compressed or not), as many whole samples as the buffer takes; a
// null buffer asks for the size. Reads at or past the end give none.
HRESULT AVIStreamRead(PAVISTREAM pavi, LONG start, LONG samples, LPVOID buffer, LONG bufferBytes, LONG* bytes,
                      LONG* samplesRead);
LONG AVIStreamStart(PAVISTREAM pavi);
// In samples; -1 for a bad handle.
LONG AVIStreamLength(PAVISTREAM pavi);

// A decompressor of a video stream to the wanted format: null (or
// AVIGETFRAMEF_BESTDISPLAYFMT) for the stream's own depth when it is 8
// bits with a palette, else 24 bits; or an uncompressed header of 8
// (palette sources only), 16, 24 or 32 bits whose size is 0 or the
// stream's, a negative height asking for top-down rows. Null when it
// cannot.
PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM pavi, LPBITMAPINFOHEADER wanted);
// Frame `pos` as a packed DIB (header, colours when 8 bits, rows
// bottom-up unless asked otherwise), valid until the next call on the decompressor or its close;
// a frame the file dropped repeats the one before. Null outside the stream
// or when it cannot be decoded.
LPVOID AVIStreamGetFrame(PGETFRAME pg, LONG pos);
HRESULT AVIStreamGetFrameClose(PGETFRAME pg);
