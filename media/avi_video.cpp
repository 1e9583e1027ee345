#include "media/avi_video.h"

#include "graphics/dib.h"

KZAVI::KZAVI() = default;

KZAVI::~KZAVI() { Close(); }

BOOL KZAVI::Open(const char*, int32_t) {
  Close();
  return FALSE;
}

void KZAVI::Close() {
  hasVideo = FALSE;
  hasSound = FALSE;
}

void KZAVI::GetTiming(int32_t& frameCount, int32_t& microsecondsPerFrame) {
  frameCount = 0;
  microsecondsPerFrame = kDefaultMicrosecondsPerFrame;
}

const BITMAPINFOHEADER* KZAVI::GetFormat() { return nullptr; }

BOOL KZAVI::DecodeFrame(int32_t, int32_t& frameTime) {
  frameTime = -1;
  return FALSE;
}

BOOL KZAVI::ReadAudio(uint32_t, uint8_t*, uint32_t&) { return FALSE; }

const WAVEFORMATEX* KZAVI::GetAudioOutputFormat() const { return nullptr; }

const WAVEFORMATEX* KZAVI::GetSoundFormat() const { return nullptr; }

PGETFRAME KZAVI::OpenDecompressor() { return nullptr; }

bool KZAVI::OpenSound() { return false; }
