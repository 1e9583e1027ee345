// The mixed output written as a 16-bit stereo WAVE file. The sizes in the
// header are kept current after every write, so the file is whole however
// the process ends.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv::platform::audio {

class WaveRecorder {
 public:
  WaveRecorder() = default;
  WaveRecorder(const WaveRecorder&) = delete;
  WaveRecorder& operator=(const WaveRecorder&) = delete;
  ~WaveRecorder() { Close(); }

  bool Open(const char* path, int rate, int channels);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  void Write(const int16_t* frames, size_t count);

 private:
  int fd_ = -1;
  int channels_ = 2;
  uint32_t dataBytes_ = 0;
};

}  // namespace orv::platform::audio
