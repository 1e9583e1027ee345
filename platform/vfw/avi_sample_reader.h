// A stream's samples as the file stores them: a sound track's bytes
// (sample = the stream's sample size), or whole chunks for a stream whose
// chunks are its samples. Reads go on from the last one; a jump seeks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vfw/avi_demuxer.h"
#include "platform/vfw/avi_headers.h"

namespace orv::platform {

class AviSampleReader {
 public:
  AviSampleReader();
  ~AviSampleReader();
  AviSampleReader(const AviSampleReader&) = delete;
  AviSampleReader& operator=(const AviSampleReader&) = delete;

  bool Open(std::shared_ptr<const AviFileDescriptor> file, int stream, const AVISTREAMINFO& info);
  // AVIStreamRead without its handle: `start` counted from the stream's
  // start, `buffer` null to ask for the size.
  HRESULT Read(int64_t start, int64_t samples, uint8_t* buffer, int64_t bufferBytes, LONG* bytes,
               LONG* samplesRead);

 private:
  // Positions are bytes of the track, or chunks when a chunk is a sample.
  // Makes the packet holding `position` current; false past the end.
  bool Reach(int64_t position);
  bool Next();

  AviDemuxer demuxer_;
  AVPacket* packet_ = nullptr;
  AVISTREAMINFO info_{};
  int64_t sampleSize_ = 0;      // 0: one chunk a sample
  int64_t packetStart_ = -1;  // the current packet's first position, -1 none
  int64_t packetEnd_ = -1;
};

}  // namespace orv::platform
