// AVIFile: the library's set-up calls (streams come with the video layer).
#pragma once

#include "platform/types.h"

void AVIFileInit();
void AVIFileExit();
