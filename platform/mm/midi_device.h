// The MCI "sequencer" device: a MIDI file played through the synthesizer
// port. Its position runs on the layer's clock (virtual in the headless
// backend), in milliseconds; the sound follows in the audio timeline.
#pragma once

#include <memory>

#include "platform/mm/mci_device.h"

namespace orv::platform {

std::unique_ptr<MciDevice> MakeSequencerDevice();

}  // namespace orv::platform
