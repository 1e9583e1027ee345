// The dialog controls of the layer: "STATIC", "BUTTON", "EDIT", "LISTBOX".
#pragma once

#include "platform/types.h"

namespace orv::platform {

// Registers the control classes once.
void EnsureControlClasses();
// The font every dialog and control draws with.
HFONT DialogFont();
// Text height of the dialog font, in pixels.
int DialogLineHeight();

}  // namespace orv::platform
