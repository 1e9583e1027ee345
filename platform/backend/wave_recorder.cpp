/*
 * Streams 16-bit PCM samples to a file behind a 44-byte RIFF header. Open writes the header with a
 * data length of zero, and Write appends samples and then patches both size fields in place. A
 * failed write or patch closes the descriptor, after which further writes return at once.
 */
#include "platform/backend/wave_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/crt/write_all.h"

namespace orv::platform::audio {
namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A RIFF size stays below 4 GB: the recording stops growing there.
constexpr uint32_t kMaxData = 0xFFFFFFFFu - 36 - 4096;

}  // namespace

bool WaveRecorder::Open(const char* path, int rate, int channels) {
  Close();
  fd_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  channels_ = channels;
  dataBytes_ = 0;
  uint8_t h[44];
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, static_cast<uint16_t>(channels));
  Put32(h + 24, static_cast<uint32_t>(rate));
  Put32(h + 28, static_cast<uint32_t>(rate * channels * 2));
  Put16(h + 32, static_cast<uint16_t>(channels * 2));
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, 0);
  if (!crt::WriteAll(fd_, h, sizeof h)) {
    Close();
    return false;
  }
  return true;
}

void WaveRecorder::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void WaveRecorder::Write(const int16_t* frames, size_t count) {
  if (fd_ < 0 || count == 0) return;
  size_t bytes = count * channels_ * sizeof(int16_t);
  // dataBytes_ never passes kMaxData, so the subtraction cannot wrap; a block that would pass the
  // limit is dropped whole.
  if (bytes > kMaxData - dataBytes_) return;
  // The samples are little-endian on every machine this builds for.
  if (!crt::WriteAll(fd_, frames, bytes)) {
    Close();
    return;
  }
  dataBytes_ += static_cast<uint32_t>(bytes);
  uint8_t size[4];
  Put32(size, 36 + dataBytes_);
  // pwrite leaves the file offset at the end, where the next block must go. After a first block of
  // 480 stereo frames (1920 bytes) the fields hold 1956 and 1920.
  ssize_t a = ::pwrite(fd_, size, 4, 4);
  Put32(size, dataBytes_);
  ssize_t b = ::pwrite(fd_, size, 4, 40);
  if (a != 4 || b != 4) Close();
}

}  // namespace orv::platform::audio
