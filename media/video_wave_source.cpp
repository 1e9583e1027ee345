#include "media/video_wave_source.h"

#include "media/avi_video.h"

ORVVideoWaveSource::ORVVideoWaveSource(KZAVI* s) : stream(s) {}

ORVVideoWaveSource::~ORVVideoWaveSource() { Close(); }

BOOL ORVVideoWaveSource::Open() { return FALSE; }

void ORVVideoWaveSource::Close() {
  buffers.clear();
  open = 0;
}

void ORVVideoWaveSource::GetBufferPlan(int32_t& count, int32_t& bytes) {
  count = 0;
  bytes = 0;
}

const WAVEFORMATEX* ORVVideoWaveSource::GetFormat() { return nullptr; }

int32_t ORVVideoWaveSource::Lock(uint32_t, const uint8_t*&, uint32_t&) { return -1; }

void ORVVideoWaveSource::Unlock(int32_t) {}
