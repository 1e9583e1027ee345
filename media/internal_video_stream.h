// ORVInternalVideoStream: plays the publication's own frame-stream format
// through the internal image reader, each frame painted over the last,
// with the reader's mask when a transparent key is given.
#pragma once

#include <cstdint>

#include "graphics/internal_image_reader.h"
#include "media/video_stream.h"

class ORVInternalVideoStream : public KZVideoStream {
 public:
  // key: a COLORREF, a palette index + 0x1000000, or -1 for none.
  ORVInternalVideoStream(int32_t resource, int32_t key);

  // Loads the header and index only, then frame 0; FALSE, with the reader
  // reset, when the stream does not hold.
  BOOL Open();

  void Close() override { reader.Reset(); }
  BOOL HasVideo() override { return TRUE; }
  BOOL HasAudio() override { return FALSE; }
  void GetTiming(int32_t& frameCount, int32_t& microsecondsPerFrame) override;
  const BITMAPINFOHEADER* GetFormat() override;
  BOOL DecodeFrame(int32_t n, int32_t& frameTime) override;
  ORVDib* GetFrameImage() override { return reader.GetFrameImage(); }
  ORVDib* GetMaskImage() override { return reader.GetMask(); }

 private:
  ORVInternalImageReader reader;
};
