/*
 * Feeds a video's sound to the wave player out of a fixed set of buffers. Open sizes them by the
 * plan, Lock reads a stretch of the stream into the first free one and lends it out by index, and
 * Unlock makes that index free again. The format comes straight from the stream, so it can be
 * asked for before Open, as Open itself does.
 */
#include "media/video_wave_source.h"

#include <algorithm>

#include "media/avi_video.h"
#include "media/sound_manager.h"
#include "runtime/app.h"

namespace {

// A lying initial-frames count must not make the ring huge.
constexpr int32_t kMaxBuffers = 128;

}  // namespace

ORVVideoWaveSource::ORVVideoWaveSource(KZAVI* s) : stream(s) {}

ORVVideoWaveSource::~ORVVideoWaveSource() {
  // The channel lets go of the buffers (the device stops playing them)
  // before they are freed.
  if (ORVSoundManager* manager = gORVApp ? gORVApp->GetSoundManager() : nullptr) manager->ReleaseWaveSource(this);
  if (open) Close();
}

BOOL ORVVideoWaveSource::Open() {
  Close();
  if (!stream || !GetFormat()) return FALSE;
  GetBufferPlan(bufferCount, bufferBytes);
  if (bufferCount <= 0 || bufferBytes <= 0) return FALSE;
  buffers.resize(size_t(bufferCount));
  for (Buffer& b : buffers) b.data.resize(size_t(bufferBytes));
  // PCM bytes, in the format the stream delivers.
  dataSize = stream->GetSoundBytes();
  open = 1;
  return TRUE;
}

void ORVVideoWaveSource::Close() {
  buffers.clear();
  bufferCount = 0;
  bufferBytes = 0;
  dataSize = 0;
  open = 0;
}

void ORVVideoWaveSource::GetBufferPlan(int32_t& count, int32_t& bytes) {
  count = 0;
  bytes = 0;
  const WAVEFORMATEX* format = GetFormat();
  if (!format) return;
  int32_t frames = 0, microseconds = 0;
  stream->GetTiming(frames, microseconds);
  // Both lower limits of 1 keep this division and the one for the buffer size away from zero.
  const int32_t framesPerSecond = std::max(1, 1000000 / std::max(microseconds, 1));
  const AVISTREAMINFO* info = stream->GetSoundStreamInfo();
  const int64_t initial = info ? int64_t(info->dwInitialFrames) : 0;
  count = int32_t(std::min<int64_t>(initial ? initial : framesPerSecond, kMaxBuffers));
  // At 40000 us a frame and 44100 bytes a second in 2-byte blocks, a buffer gets 44100 / 25 + 2 =
  // 1766 bytes.
  bytes = int32_t(format->nAvgBytesPerSec / uint32_t(framesPerSecond) + format->nBlockAlign);
}

const WAVEFORMATEX* ORVVideoWaveSource::GetFormat() { return stream ? stream->GetAudioOutputFormat() : nullptr; }

int32_t ORVVideoWaveSource::Lock(uint32_t offset, const uint8_t*& data, uint32_t& length) {
  if (!open) return -1;
  for (size_t i = 0; i < buffers.size(); ++i) {
    Buffer& b = buffers[i];
    if (b.inUse) continue;
    // Never more than asked: the player counts on its end byte.
    uint32_t bytes = std::min(length, uint32_t(bufferBytes));
    // The buffer is marked only after a read that brought data, so a failed one leaves it free.
    if (bytes == 0 || !stream->ReadAudio(offset, b.data.data(), bytes) || bytes == 0) return -1;
    b.inUse = true;
    b.bytesInUse = bytes;
    data = b.data.data();
    length = bytes;
    return int32_t(i);
  }
  return -1;
}

void ORVVideoWaveSource::Unlock(int32_t handle) {
  if (handle < 0 || size_t(handle) >= buffers.size()) return;
  buffers[size_t(handle)].inUse = false;
  buffers[size_t(handle)].bytesInUse = 0;
}
