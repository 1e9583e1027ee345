// The frame sources of the MCI video devices: AVI files through the layer's
// AVIFile, FLIC animations through the same demuxer and decoder with the
// FLIC demuxer forced. Both ask for 24-bit frames: the display is true
// colour, so palettes handed to the devices are not needed.
#include "platform/mm/mci_video_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/shell/file_io.h"
#include "platform/shell/paths.h"
#include "platform/vfw/avi_frame_decoder.h"
#include "platform/vfw/avifile.h"

namespace orv::platform {
namespace {

// A regular file that exists: 0, MCIERR_FILE_NOT_FOUND, or
// MCIERR_INVALID_FILE for a folder, device or FIFO. The descriptor is
// handed back when asked for.
MCIERROR OpenElement(const char* element, int* descriptor) {
  std::string host;
  if (!element || !*element || !MapPath(element, &host)) return MCIERR_FILE_NOT_FOUND;
  int fd = OpenRegularFile(host, O_RDONLY, 0);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? MCIERR_FILE_NOT_FOUND : MCIERR_INVALID_FILE;
  if (descriptor) {
    *descriptor = fd;
  } else {
    close(fd);
  }
  return 0;
}

BITMAPINFOHEADER Wanted24(int width, int height) {
  BITMAPINFOHEADER wanted{};
  wanted.biSize = sizeof wanted;
  wanted.biWidth = width;
  wanted.biHeight = height;
  wanted.biPlanes = 1;
  wanted.biBitCount = 24;
  wanted.biCompression = BI_RGB;
  return wanted;
}

// At most a million frames a second: a rate the clock in microseconds
// can still tell apart.
bool SaneRate(DWORD rate, DWORD scale) { return rate > 0 && scale > 0 && uint64_t{scale} * 1000000 >= rate; }

class AviFrames : public VideoFrameSource {
 public:
  ~AviFrames() override {
    if (frames_) AVIStreamGetFrameClose(frames_);
    if (stream_) AVIStreamRelease(stream_);
    if (file_) AVIFileRelease(file_);
  }

  MCIERROR Open(const char* element) {
    if (MCIERROR error = OpenElement(element, nullptr)) return error;
    if (AVIFileOpen(&file_, element, OF_READ | OF_SHARE_DENY_WRITE, nullptr) != AVIERR_OK) {
      file_ = nullptr;
      return MCIERR_INVALID_FILE;
    }
    if (AVIFileGetStream(file_, &stream_, streamtypeVIDEO, 0) != AVIERR_OK) {
      stream_ = nullptr;
      return MCIERR_INVALID_FILE;
    }
    AVISTREAMINFO info{};
    if (AVIStreamInfo(stream_, &info, sizeof info) != AVIERR_OK) return MCIERR_INVALID_FILE;
    width_ = info.rcFrame.right - info.rcFrame.left;
    height_ = info.rcFrame.bottom - info.rcFrame.top;
    rate_ = info.dwRate;
    scale_ = info.dwScale;
    start_ = AVIStreamStart(stream_);
    LONG length = AVIStreamLength(stream_);
    if (width_ <= 0 || height_ <= 0 || length <= 0 || !SaneRate(rate_, scale_)) return MCIERR_INVALID_FILE;
    frames_count_ = DWORD(length);
    BITMAPINFOHEADER wanted = Wanted24(width_, height_);
    frames_ = AVIStreamGetFrameOpen(stream_, &wanted);
    if (!frames_ || !Frame(0)) return MCIERR_INVALID_FILE;
    return 0;
  }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  DWORD Frames() const override { return frames_count_; }
  DWORD Rate() const override { return rate_; }
  DWORD Scale() const override { return scale_; }

  const BITMAPINFO* Frame(DWORD index) override {
    // The end of the play shows the last frame.
    if (index >= frames_count_) index = frames_count_ - 1;
    return static_cast<const BITMAPINFO*>(AVIStreamGetFrame(frames_, LONG(start_ + index)));
  }

 private:
  PAVIFILE file_ = nullptr;
  PAVISTREAM stream_ = nullptr;
  PGETFRAME frames_ = nullptr;
  int width_ = 0, height_ = 0;
  DWORD rate_ = 0, scale_ = 0, frames_count_ = 0;
  LONG start_ = 0;
};

// The FLIC file header: its type, frame count, size and speed.
constexpr size_t kFlicHeaderBytes = 128;
constexpr uint16_t kFliType = 0xAF11;
constexpr uint16_t kFlcType = 0xAF12;
// A speed of 0 plays at the usual 5 jiffies (1/70 s) a frame.
constexpr DWORD kDefaultJiffies = 5;

uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Dword(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

class FlicFrames : public VideoFrameSource {
 public:
  MCIERROR Open(const char* element) {
    int fd = -1;
    if (MCIERROR error = OpenElement(element, &fd)) return error;
    auto file = std::make_shared<AviFileDescriptor>(fd);
    uint8_t header[kFlicHeaderBytes];
    ssize_t got;
    do {
      got = pread(fd, header, sizeof header, 0);
    } while (got < 0 && errno == EINTR);
    if (got != ssize_t(sizeof header)) return MCIERR_INVALID_FILE;
    uint16_t type = Word(header + 4);
    frames_count_ = Word(header + 6);
    width_ = Word(header + 8);
    height_ = Word(header + 10);
    if ((type != kFliType && type != kFlcType) || frames_count_ == 0 || width_ == 0 || height_ == 0)
      return MCIERR_INVALID_FILE;
    if (type == kFliType) {
      rate_ = 70;
      scale_ = Word(header + 16) ? Word(header + 16) : kDefaultJiffies;
    } else {
      rate_ = 1000;
      scale_ = Dword(header + 16);
      if (scale_ == 0) {
        rate_ = 70;
        scale_ = kDefaultJiffies;
      }
    }
    // The ring frame follows the last one; the decoder is told of it and
    // a file without one shows its first picture there.
    AviStreamHeaders headers;
    headers.info.dwStart = 0;
    headers.info.dwLength = frames_count_ + 1;
    BITMAPINFOHEADER wanted = Wanted24(width_, height_);
    if (!decoder_.Open(file, 0, headers, &wanted, "flic")) return MCIERR_INVALID_FILE;
    return 0;
  }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  DWORD Frames() const override { return frames_count_; }
  DWORD Rate() const override { return rate_; }
  DWORD Scale() const override { return scale_; }

  const BITMAPINFO* Frame(DWORD index) override {
    if (index > frames_count_) index = frames_count_;
    void* dib = decoder_.GetFrame(index);
    if (!dib && index == frames_count_) dib = decoder_.GetFrame(0);
    return static_cast<const BITMAPINFO*>(dib);
  }

 private:
  AviFrameDecoder decoder_;
  int width_ = 0, height_ = 0;
  DWORD rate_ = 0, scale_ = 0, frames_count_ = 0;
};

}  // namespace

MCIERROR OpenAviFrames(const char* element, std::unique_ptr<VideoFrameSource>* source) {
  auto frames = std::make_unique<AviFrames>();
  if (MCIERROR error = frames->Open(element)) return error;
  *source = std::move(frames);
  return 0;
}

MCIERROR OpenFlicFrames(const char* element, std::unique_ptr<VideoFrameSource>* source) {
  auto frames = std::make_unique<FlicFrames>();
  if (MCIERROR error = frames->Open(element)) return error;
  *source = std::move(frames);
  return 0;
}

}  // namespace orv::platform
