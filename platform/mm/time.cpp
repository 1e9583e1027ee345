/*
 * Answers both clock calls from one backend clock and accepts timer periods without acting on
 * them.
 */
#include "platform/backend/backend.h"
#include "platform/mm/mm.h"

DWORD timeGetTime() { return orv::platform::Backend::Get().ReadClock(); }
DWORD GetTickCount() { return timeGetTime(); }
MMRESULT timeBeginPeriod(UINT) { return TIMERR_NOERROR; }
MMRESULT timeEndPeriod(UINT) { return TIMERR_NOERROR; }
