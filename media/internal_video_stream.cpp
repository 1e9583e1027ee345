/*
 * Adapts the image reader to the video stream interface. Open loads the stream and seeks to frame
 * 0; each DecodeFrame then moves the same reader on, and its result is read from there.
 */
#include "media/internal_video_stream.h"

#include <algorithm>

namespace {

constexpr uint32_t kNoFrameTime = 0xFFFFFFFF;

}  // namespace

ORVInternalVideoStream::ORVInternalVideoStream(int32_t resource, int32_t key) : reader(resource, key) {}

BOOL ORVInternalVideoStream::Open() {
  if (reader.Load(FALSE) && reader.SeekFrame(0)) return TRUE;
  reader.Reset();
  return FALSE;
}

void ORVInternalVideoStream::GetTiming(int32_t& frameCount, int32_t& microsecondsPerFrame) {
  int32_t count = 0, perFrame = 0;
  reader.GetFrameInfo(count, perFrame);
  // The stream stores both unsigned; a duration of 0 would make callers
  // divide by zero.
  frameCount = count < 0 ? INT32_MAX : count;
  uint32_t stored = uint32_t(perFrame);
  microsecondsPerFrame = stored == 0 ? kDefaultMicrosecondsPerFrame : int32_t(std::min<uint32_t>(stored, INT32_MAX));
}

const BITMAPINFOHEADER* ORVInternalVideoStream::GetFormat() {
  const BITMAPINFO* header = reader.GetHeader();
  return header ? &header->bmiHeader : nullptr;
}

BOOL ORVInternalVideoStream::DecodeFrame(int32_t n, int32_t& frameTime) {
  frameTime = -1;
  if (!reader.SeekFrame(n)) return FALSE;
  uint32_t stored = reader.GetFrameTime();
  // Dividing by 1000 turns a stored 40000 into 40. With kNoFrameTime the frame still counts as
  // decoded, and frameTime keeps the -1 set above.
  if (stored != kNoFrameTime) frameTime = int32_t(stored / 1000);
  return TRUE;
}
