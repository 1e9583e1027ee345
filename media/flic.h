// KZFlic: decodes FLI and FLC animations held in memory (the resource data,
// which the video object keeps locked) into one 8-bit bottom-up frame image.
// Frames are decoded in order; the ring frame at the end of the file turns
// the last image back into the first, so looping never restarts the file.
// Every size and count read is checked against the chunk, frame or file
// that holds it; every write is clipped to its row and to the image.
#pragma once

#include <cstdint>
#include <memory>

#include "media/video_stream.h"

class KZFlic : public KZVideoStream {
 public:
  KZFlic();
  ~KZFlic() override;
  KZFlic(const KZFlic&) = delete;
  KZFlic& operator=(const KZFlic&) = delete;

  void Close() override;
  BOOL HasVideo() override { return TRUE; }
  BOOL HasAudio() override { return FALSE; }
  void GetTiming(int32_t& frameCount, int32_t& microsecondsPerFrame) override;
  const BITMAPINFOHEADER* GetFormat() override;
  BOOL DecodeFrame(int32_t n, int32_t& frameTime) override;
  ORVDib* GetFrameImage() override { return frameImage.get(); }
  // The data is not copied: it must outlive the stream or the next open.
  virtual BOOL OpenBuffer(const uint8_t* data, uint32_t length);

  int32_t GetCurrentFrame() const { return currentFrame; }

  // Frame images larger than this are refused, so a lying header cannot
  // make the player allocate without bound.
  static constexpr uint64_t kMaxFrameBytes = uint64_t(32) << 20;

 private:
  struct FrameHeader;

  bool ReadFileHeader();
  // Decodes the frame at the read position and moves past it; false, with
  // the image and the position as they were, when it does not hold.
  bool DecodeNextFrame();

  int32_t openCount = 0;
  std::unique_ptr<ORVDib> frameImage;
  int32_t currentFrame = -1;
  const uint8_t* data = nullptr;
  uint32_t dataLength = 0;
  uint32_t readPosition = 0;
  std::unique_ptr<FrameHeader> frameHeader;
  int32_t frameCount = 0;
  int32_t microsecondsPerFrame = 0;
  uint32_t frame1Offset = 0;
  uint32_t frame2Offset = 0;  // the loop target after the ring frame
};
