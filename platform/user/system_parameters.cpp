#include "platform/user/system_parameters.h"

BOOL SystemParametersInfo(UINT, UINT, void*, UINT) { return FALSE; }
