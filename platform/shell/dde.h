// DDEML, client side. The layer serves the "PROGMAN" service itself
// (progman_server.h); no other service answers.
#pragma once

#include "platform/types.h"

ORV_DECLARE_HANDLE(HSZ);
ORV_DECLARE_HANDLE(HCONV);
ORV_DECLARE_HANDLE(HDDEDATA);

struct CONVCONTEXT;
typedef CONVCONTEXT* PCONVCONTEXT;

typedef HDDEDATA(CALLBACK* PFNCALLBACK)(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2,
                                        HDDEDATA data, DWORD_PTR data1, DWORD_PTR data2);

#define DMLERR_NO_ERROR 0
#define DMLERR_DLL_USAGE 0x4004
#define DMLERR_INVALIDPARAMETER 0x4006
#define DMLERR_NO_CONV_ESTABLISHED 0x400A
#define APPCMD_CLIENTONLY 0x00000010L
#define CP_WINANSI 1004
#ifndef CF_TEXT
#define CF_TEXT 1
#endif
#define XCLASS_BOOL 0x1000
#define XCLASS_DATA 0x2000
#define XCLASS_FLAGS 0x4000
#define XTYP_REQUEST (0x00B0 | XCLASS_DATA)
#define XTYP_EXECUTE (0x0050 | XCLASS_FLAGS)

UINT DdeInitialize(LPDWORD instance, PFNCALLBACK callback, DWORD commands, DWORD reserved);
BOOL DdeUninitialize(DWORD instance);
HSZ DdeCreateStringHandle(DWORD instance, LPCSTR text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz);
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, PCONVCONTEXT context);
BOOL DdeDisconnect(HCONV conv);
// XTYP_EXECUTE answers (HDDEDATA)TRUE when the server accepted the
// command; XTYP_REQUEST a data handle freed with DdeFreeDataHandle.
HDDEDATA DdeClientTransaction(LPBYTE data, DWORD length, HCONV conv, HSZ item, UINT format, UINT type,
                              DWORD timeout, LPDWORD result);
DWORD DdeGetData(HDDEDATA data, LPBYTE buffer, DWORD max, DWORD offset);
BOOL DdeFreeDataHandle(HDDEDATA data);

namespace orv::platform {

// Tests: whether the layer answers "PROGMAN" (on by default).
void SetProgManServed(bool served);

}  // namespace orv::platform
