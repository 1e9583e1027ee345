// The sound track of an AVI played by the "avivideo" device: its first
// audio stream read through AVIFile and written to wave-out (so the
// wave-out line of the mixer sets its volume), from the play's start
// position, a few buffers ahead.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mm/mm.h"
#include "platform/vfw/avifile.h"

namespace orv::platform {

class VideoSound {
 public:
  VideoSound() = default;
  ~VideoSound();
  VideoSound(const VideoSound&) = delete;
  VideoSound& operator=(const VideoSound&) = delete;

  // False when the open file has no sound track wave-out can play. The
  // sound holds a reference of its own to the file.
  bool Open(PAVIFILE file);
  // Sound from `fromUs` to `toUs` of the video, starting now.
  void Play(uint64_t fromUs, uint64_t toUs);
  // Silence at once.
  void Stop();
  // Buffers played are filled again; called as the clock moves.
  void Feed();
  // Sound is left to write.
  bool Feeding() const { return next_ < end_; }

 private:
  static constexpr int kBuffers = 4;
  struct Buffer {
    WAVEHDR header{};
    std::vector<char> bytes;
    bool queued = false;
  };

  LONG SampleAt(uint64_t us) const;
  bool Fill(Buffer& buffer);

  PAVIFILE file_ = nullptr;
  PAVISTREAM stream_ = nullptr;
  std::vector<uint8_t> format_;
  DWORD rate_ = 0, scale_ = 0;  // samples (blocks) a second: rate / scale
  LONG first_ = 0, length_ = 0;
  HWAVEOUT out_ = nullptr;
  Buffer buffers_[kBuffers];
  int ring_ = 0;  // the buffer written next
  LONG next_ = 0, end_ = 0;  // samples still to write
  LONG bufferSamples_ = 0;
};

}  // namespace orv::platform
