// The frames of one video stream as packed DIBs: libavcodec decodes from
// the key frame before the one asked for, libswscale converts to the
// depth wanted, and the last frame is kept so a repeated or next frame
// costs little.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vfw/avi_demuxer.h"
#include "platform/vfw/avi_headers.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace orv::platform {

// Frames larger than this are refused, whatever the file says: a side of
// at most kMaxAviFrameSide and kMaxAviFramePixels in all.
constexpr int64_t kMaxAviFrameSide = 8192;
constexpr int64_t kMaxAviFramePixels = int64_t(4096) * 4096;

class AviFrameDecoder {
 public:
  AviFrameDecoder() = default;
  ~AviFrameDecoder();
  AviFrameDecoder(const AviFrameDecoder&) = delete;
  AviFrameDecoder& operator=(const AviFrameDecoder&) = delete;

  // Opens the decoder of `stream` and decodes its first frame; `wanted` as
  // AVIStreamGetFrameOpen takes it. False when the stream cannot give
  // frames in that format. `container` names the demuxer (AviDemuxer).
  bool Open(std::shared_ptr<const AviFileDescriptor> file, int stream, const AviStreamHeaders& headers,
            const BITMAPINFOHEADER* wanted, const char* container = "avi");
  // The packed DIB of frame `pos`, or null.
  void* GetFrame(int64_t pos);

 private:
  bool ChooseOutput(const BITMAPINFOHEADER* wanted);
  bool DecodeTo(int64_t timestamp, AVFrame** best);
  bool NeedsSeek(int64_t timestamp) const;
  // To the key frame before `timestamp`, or to the first frame.
  bool Restart(bool fromStart, int64_t timestamp);
  bool Convert(const AVFrame* frame);
  // Where picture line y (from the top) lies in the DIB.
  int Row(int y) const { return topDown_ ? y : height_ - 1 - y; }

  AviDemuxer demuxer_;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* shown_ = nullptr;  // the frame the DIB holds
  AVFrame* ahead_ = nullptr;  // a frame decoded past the one asked for
  SwsContext* scaler_ = nullptr;
  int64_t first_ = 0;           // the stream's first sample
  int64_t length_ = 0;          // its samples (frames)
  int64_t shownPts_ = INT64_MIN;
  int64_t lastPts_ = INT64_MIN;  // the last frame out of the decoder
  bool drained_ = false;         // the decoder has given its last frame
  bool palette_ = false;         // 8-bit frames with the decoder's palette
  bool topDown_ = false;         // asked for with a negative height
  int width_ = 0, height_ = 0, bits_ = 24;
  std::vector<uint8_t> dib_;
  std::vector<uint8_t> rows_;  // one converted picture, top-down
};

}  // namespace orv::platform
