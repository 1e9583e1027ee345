// System parameters: the few settings the players ask for, answered with
// fixed values.
#include "platform/user/user.h"

namespace {

// The platform's default repeat speed: the fastest of 0..31.
constexpr DWORD kKeyboardSpeed = 31;

}  // namespace

BOOL SystemParametersInfo(UINT action, UINT uiParam, LPVOID pvParam, UINT) {
  switch (action) {
    case SPI_GETKEYBOARDSPEED:
      if (!pvParam) return FALSE;
      *static_cast<DWORD*>(pvParam) = kKeyboardSpeed;
      return TRUE;
    case SPI_GETFONTSMOOTHING:
      if (!pvParam) return FALSE;
      *static_cast<BOOL*>(pvParam) = FALSE;
      return TRUE;
    case SPI_SETFONTSMOOTHING:
      // Glyphs are drawn monochrome whatever is asked; nothing to switch.
      (void)uiParam;
      return TRUE;
  }
  return FALSE;
}
