#include "platform/backend/audio.h"

namespace orv::platform::audio {

bool OutputAvailable() { return false; }
void SetSynthesizer(PullFunction) {}
uint64_t FramesPlayed() { return 0; }
bool RecordTo(const char*) { return false; }

}  // namespace orv::platform::audio
