// The MCI video devices: "avivideo" plays an AVI file and "animation" an
// FLI/FLC animation into a window, frames at their times on the layer's
// clock (virtual in the headless backend), positions in milliseconds.
#pragma once

#include <memory>

#include "platform/mm/mci_device.h"

namespace orv::platform {

std::unique_ptr<MciDevice> MakeAviVideoDevice();
std::unique_ptr<MciDevice> MakeAnimationDevice();

}  // namespace orv::platform
