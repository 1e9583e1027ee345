// The multimedia clock of the layer (and, later, wave-out, MCI, mixer).
#pragma once

#include "platform/types.h"
#include "platform/mm/mci.h"

typedef UINT MMRESULT;
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97

// Unsigned 32-bit milliseconds: the monotonic clock in the SDL backend,
// a virtual clock in the headless one (ARCHITECTURE 3.2).
DWORD timeGetTime();
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
DWORD GetTickCount();
