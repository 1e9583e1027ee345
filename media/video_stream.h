// KZVideoStream: what the video object asks of a decoder that it draws
// itself: open state, timing, the frames' format, and frame n decoded into
// one frame image (with an optional 1-bit mask).
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"

class ORVDib;

class KZVideoStream {
 public:
  virtual ~KZVideoStream() = default;
  // Frees everything opened.
  virtual void Close() = 0;
  virtual BOOL HasVideo() = 0;
  virtual BOOL HasAudio() = 0;
  virtual void GetTiming(int32_t& frameCount, int32_t& microsecondsPerFrame) = 0;
  // The frames' header; null when closed.
  virtual const BITMAPINFOHEADER* GetFormat() = 0;
  // Makes frame n the frame image. frameTime: the frame's own delay in ms,
  // or -1 when the stream keeps one rate. FALSE leaves the image as it was.
  virtual BOOL DecodeFrame(int32_t n, int32_t& frameTime) = 0;
  virtual ORVDib* GetFrameImage() = 0;
  virtual ORVDib* GetMaskImage() { return nullptr; }

  // Frames that would last 0 us play at this rate instead (5/70 s, the
  // FLIC format's own default), so no caller divides by a zero duration.
  static constexpr int32_t kDefaultMicrosecondsPerFrame = 71428;
};
