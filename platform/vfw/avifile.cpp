#include "platform/vfw/avifile.h"

// Nothing to set up: files are opened through the demuxer when asked for.
void AVIFileInit() {}
void AVIFileExit() {}
