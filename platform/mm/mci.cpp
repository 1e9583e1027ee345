// Placeholder until the devices are built: every command fails.
#include "platform/mm/mci.h"

MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD_PTR, DWORD_PTR) {
  if (message == MCI_OPEN) return MCIERR_CANNOT_LOAD_DRIVER;
  (void)device;
  return MCIERR_INVALID_DEVICE_ID;
}

BOOL mciGetErrorString(MCIERROR, LPSTR text, UINT length) {
  if (text && length) text[0] = '\0';
  return FALSE;
}

UINT midiOutGetNumDevs() { return 0; }

MMRESULT midiOutGetDevCaps(UINT_PTR, LPMIDIOUTCAPS, UINT) { return MMSYSERR_BADDEVICEID; }
