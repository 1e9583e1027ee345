// The audio compression manager: conversion streams from compressed wave
// formats (IMA and Microsoft ADPCM) and PCM to PCM, decoded by libavcodec
// and converted by libswresample. Conversions run synchronously.
#pragma once

#include "platform/mm/mm.h"
#include "platform/mm/wave_format.h"

ORV_DECLARE_HANDLE(HACMDRIVER);
ORV_DECLARE_HANDLE(HACMSTREAM);
ORV_DECLARE_HANDLE(HACMOBJ);
typedef HACMDRIVER* LPHACMDRIVER;
typedef HACMSTREAM* LPHACMSTREAM;

#define ACMERR_BASE 512
#define ACMERR_NOTPOSSIBLE (ACMERR_BASE + 0)
#define ACMERR_BUSY (ACMERR_BASE + 1)
#define ACMERR_UNPREPARED (ACMERR_BASE + 2)
#define ACMERR_CANCELED (ACMERR_BASE + 3)

#define ACM_STREAMOPENF_QUERY 0x00000001
#define ACM_STREAMOPENF_ASYNC 0x00000002
#define ACM_STREAMOPENF_NONREALTIME 0x00000004

#define ACM_STREAMSIZEF_SOURCE 0x00000000
#define ACM_STREAMSIZEF_DESTINATION 0x00000001
#define ACM_STREAMSIZEF_QUERYMASK 0x0000000F

#define ACM_STREAMCONVERTF_BLOCKALIGN 0x00000004
#define ACM_STREAMCONVERTF_START 0x00000010
#define ACM_STREAMCONVERTF_END 0x00000020

#define ACMSTREAMHEADER_STATUSF_DONE 0x00010000
#define ACMSTREAMHEADER_STATUSF_PREPARED 0x00020000
#define ACMSTREAMHEADER_STATUSF_INQUEUE 0x00100000

struct WAVEFILTER {
  DWORD cbStruct;
  DWORD dwFilterTag;
  DWORD fdwFilter;
  DWORD dwReserved[5];
};
typedef WAVEFILTER* LPWAVEFILTER;

struct ACMSTREAMHEADER {
  DWORD cbStruct;
  DWORD fdwStatus;
  DWORD_PTR dwUser;
  LPBYTE pbSrc;
  DWORD cbSrcLength;
  DWORD cbSrcLengthUsed;
  DWORD_PTR dwSrcUser;
  LPBYTE pbDst;
  DWORD cbDstLength;
  DWORD cbDstLengthUsed;
  DWORD_PTR dwDstUser;
  DWORD dwReservedDriver[10];
};
typedef ACMSTREAMHEADER* LPACMSTREAMHEADER;

// The driver argument is ignored (null: any driver that can). A stream
// opened with ACM_STREAMOPENF_QUERY is only a question: no handle.
// ACM_STREAMOPENF_ASYNC is refused (MMSYSERR_INVALFLAG).
MMRESULT acmStreamOpen(LPHACMSTREAM stream, HACMDRIVER driver, LPCWAVEFORMATEX source, LPCWAVEFORMATEX destination,
                       LPWAVEFILTER filter, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT acmStreamClose(HACMSTREAM stream, DWORD flags);
// SOURCE: the most bytes `input` source bytes convert to; DESTINATION:
// the source bytes needed to fill `input` destination bytes.
MMRESULT acmStreamSize(HACMSTREAM stream, DWORD input, LPDWORD output, DWORD flags);
MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags);
MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags);
// Converts the whole source blocks that fit the destination; the header's
// used lengths say what was taken and made.
MMRESULT acmStreamConvert(HACMSTREAM stream, LPACMSTREAMHEADER header, DWORD flags);
