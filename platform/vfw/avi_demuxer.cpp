/*
 * Feeds libavformat from an open descriptor through its own read and seek callbacks and hands out
 * the packets of one chosen stream. Open builds an I/O context and a format context on top of it,
 * and keeps the pair only once the container has been recognised. ReadPacket and Seek work on that
 * pair, while Rewind runs Open again with the arguments it remembered. Close ends the format
 * context first, since that one reads through the other.
 */
#include "platform/vfw/avi_demuxer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace orv::platform {
namespace {

constexpr int kIoBufferBytes = 64 * 1024;

// The demuxer may ask for other files (index or reference files of other
// formats); an AVI never needs one, so none opens.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

}  // namespace

AviFileDescriptor::~AviFileDescriptor() {
  if (fd_ >= 0) close(fd_);
}

// The I/O context's own position over a descriptor shared with other
// demuxers: reads never move the descriptor's offset.
struct AviDemuxer::Input {
  int fd = -1;
  int64_t position = 0;
  AVIOContext* io = nullptr;

  // libavformat may swap the buffer for another, so the one freed is what the context holds now,
  // not the block Open allocated. Freeing the context alone would leave the buffer behind.
  ~Input() {
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }

  static int Read(void* opaque, uint8_t* buffer, int size) {
    auto* in = static_cast<Input*>(opaque);
    ssize_t got;
    do {
      got = pread(in->fd, buffer, size_t(size), static_cast<off_t>(in->position));
    } while (got < 0 && errno == EINTR);
    if (got < 0) return AVERROR(EIO);
    // A read of zero bytes is the end of the file, which libavformat expects as its own code.
    if (got == 0) return AVERROR_EOF;
    in->position += got;
    return int(got);
  }

  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* in = static_cast<Input*>(opaque);
    struct stat st;
    if (fstat(in->fd, &st) != 0) return AVERROR(EIO);
    // AVSEEK_FORCE is a flag laid over the mode, so it is masked off first. AVSEEK_SIZE only asks
    // for the length and moves nothing. In a 100-byte file, SEEK_END with -8 gives position 92.
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return st.st_size;
      case SEEK_SET: break;
      case SEEK_CUR: offset += in->position; break;
      case SEEK_END: offset += st.st_size; break;
      default: return AVERROR(EINVAL);
    }
    if (offset < 0) return AVERROR(EINVAL);
    in->position = offset;
    return offset;
  }
};

AviDemuxer::AviDemuxer() = default;
AviDemuxer::~AviDemuxer() { Close(); }

void AviDemuxer::Close() {
  avformat_close_input(&format_);
  input_.reset();
}

bool AviDemuxer::Open(std::shared_ptr<const AviFileDescriptor> file, int stream, const char* container) {
  Close();
  file_ = std::move(file);
  stream_ = stream;
  container_ = container;
  auto input = std::make_unique<Input>();
  input->fd = file_->Get();
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
  if (!buffer) return false;
  // The callbacks get the Input's address, which stays the same when the unique_ptr moves into
  // input_.
  input->io = avio_alloc_context(buffer, kIoBufferBytes, 0, input.get(), &Input::Read, nullptr, &Input::Seek);
  if (!input->io) {
    av_free(buffer);
    return false;
  }
  AVFormatContext* format = avformat_alloc_context();
  if (!format) return false;
  format->pb = input->io;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  format->format_whitelist = av_strdup(container);
  format->protocol_whitelist = av_strdup("");
  format->io_open = RefuseNestedOpen;
  const AVInputFormat* avi = av_find_input_format(container);
  if (!avi || !format->format_whitelist || !format->protocol_whitelist) {
    avformat_free_context(format);
    return false;
  }
  // On failure the context is freed by the call.
  if (avformat_open_input(&format, nullptr, avi, nullptr) < 0) return false;
  format_ = format;
  input_ = std::move(input);
  if (stream < 0 || unsigned(stream) >= format_->nb_streams) {
    Close();
    return false;
  }
  // Discarded streams let the demuxer pass over their data; ReadPacket still checks the stream
  // number of what comes out.
  for (unsigned i = 0; i < format_->nb_streams; ++i)
    format_->streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  return true;
}

bool AviDemuxer::ReadPacket(AVPacket* packet) {
  av_packet_unref(packet);
  while (format_) {
    int result = av_read_frame(format_, packet);
    if (result < 0) return false;
    if (packet->stream_index == stream_) return true;
    av_packet_unref(packet);
  }
  return false;
}

bool AviDemuxer::Seek(int64_t timestamp) {
  if (!format_) return false;
  if (av_seek_frame(format_, stream_, timestamp, AVSEEK_FLAG_BACKWARD) >= 0) return true;
  return Rewind();
}

bool AviDemuxer::Rewind() {
  if (!file_) return false;
  std::shared_ptr<const AviFileDescriptor> file = file_;
  // Reopening replaces the format context, so an AVStream pointer taken from Stream() before this
  // is dead afterwards.
  return Open(file, stream_, container_);
}

}  // namespace orv::platform
