// System-wide settings the Parts ask the platform for. This layer keeps no
// such settings: every request fails as the platform reports failure, and
// callers take their own defaults.
#pragma once

#include "platform/types.h"

#define SPI_GETKEYBOARDSPEED 0x000A

BOOL SystemParametersInfo(UINT action, UINT parameter, void* value, UINT winIni);
