// libavformat's AVI demuxer over a file this layer opened itself: its own
// I/O on the descriptor, the AVI format forced, no protocol and no nested
// file allowed. One demuxer serves one stream; the others are skipped. The
// MCI animation device reads FLIC files the same way, with "flic" forced.
#pragma once

#include <cstdint>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

namespace orv::platform {

// An open regular file, closed with its last user.
class AviFileDescriptor {
 public:
  explicit AviFileDescriptor(int fd) : fd_(fd) {}
  ~AviFileDescriptor();
  AviFileDescriptor(const AviFileDescriptor&) = delete;
  AviFileDescriptor& operator=(const AviFileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

class AviDemuxer {
 public:
  AviDemuxer();
  ~AviDemuxer();
  AviDemuxer(const AviDemuxer&) = delete;
  AviDemuxer& operator=(const AviDemuxer&) = delete;

  // False when libavformat cannot read the file as an AVI (or the one
  // `container` names) or has no stream `stream`.
  bool Open(std::shared_ptr<const AviFileDescriptor> file, int stream, const char* container = "avi");
  void Close();
  AVStream* Stream() const { return format_ ? format_->streams[stream_] : nullptr; }
  // The streams libavformat found, each with its media type.
  unsigned StreamCount() const { return format_ ? format_->nb_streams : 0; }
  AVMediaType StreamType(unsigned i) const { return format_->streams[i]->codecpar->codec_type; }
  // The stream's next packet, unreferenced first; false at the end.
  bool ReadPacket(AVPacket* packet);
  // To the key packet at or before `timestamp` (stream time base), else
  // back to the start.
  bool Seek(int64_t timestamp);
  // Back to the first packet (the file opened again).
  bool Rewind();

 private:
  struct Input;
  std::shared_ptr<const AviFileDescriptor> file_;
  std::unique_ptr<Input> input_;
  AVFormatContext* format_ = nullptr;
  int stream_ = -1;
  const char* container_ = "avi";
};

}  // namespace orv::platform
