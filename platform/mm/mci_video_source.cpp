// The frame sources of the MCI video devices: AVI files through the layer's
// AVIFile, FLIC animations through the same demuxer and decoder with the
// FLIC demuxer forced. Both ask for 24-bit frames: the display is true
// colour, so palettes handed to the devices are not needed.
#include "platform/mm/mci_video_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/mm/mci_device.h"
#include "platform/vfw/avi_frame_decoder.h"
#include "platform/vfw/avifile.h"

namespace orv::platform {
namespace {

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

  PAVIFILE AviFile() const override { return file_; }

  MCIERROR Open(const char* element) {
    if (MCIERROR error = OpenElementFile(element, nullptr)) return error;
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
    format_.width = info.rcFrame.right - info.rcFrame.left;
    format_.height = info.rcFrame.bottom - info.rcFrame.top;
    format_.rate = info.dwRate;
    format_.scale = info.dwScale;
    start_ = AVIStreamStart(stream_);
    LONG length = AVIStreamLength(stream_);
    if (format_.width <= 0 || format_.height <= 0 || length <= 0 || !SaneRate(format_.rate, format_.scale))
      return MCIERR_INVALID_FILE;
    format_.frames = DWORD(length);
    BITMAPINFOHEADER wanted = Wanted24(format_.width, format_.height);
    frames_ = AVIStreamGetFrameOpen(stream_, &wanted);
    if (!frames_ || !Frame(0)) return MCIERR_INVALID_FILE;
    return 0;
  }

  const BITMAPINFO* Frame(DWORD index) override {
    // The end of the play shows the last frame.
    if (index >= format_.frames) index = format_.frames - 1;
    return static_cast<const BITMAPINFO*>(AVIStreamGetFrame(frames_, LONG(start_ + index)));
  }

 private:
  PAVIFILE file_ = nullptr;
  PAVISTREAM stream_ = nullptr;
  PGETFRAME frames_ = nullptr;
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
    if (MCIERROR error = OpenElementFile(element, &fd)) return error;
    auto file = std::make_shared<AviFileDescriptor>(fd);
    uint8_t header[kFlicHeaderBytes];
    ssize_t got;
    do {
      got = pread(fd, header, sizeof header, 0);
    } while (got < 0 && errno == EINTR);
    if (got != ssize_t(sizeof header)) return MCIERR_INVALID_FILE;
    uint16_t type = Word(header + 4);
    format_.frames = Word(header + 6);
    format_.width = Word(header + 8);
    format_.height = Word(header + 10);
    if ((type != kFliType && type != kFlcType) || format_.frames == 0 || format_.width == 0 || format_.height == 0)
      return MCIERR_INVALID_FILE;
    if (type == kFliType) {
      format_.rate = 70;
      format_.scale = Word(header + 16) ? Word(header + 16) : kDefaultJiffies;
    } else {
      format_.rate = 1000;
      format_.scale = Dword(header + 16);
      if (format_.scale == 0) {
        format_.rate = 70;
        format_.scale = kDefaultJiffies;
      }
    }
    // The ring frame follows the last one; the decoder is told of it and
    // a file without one shows its first picture there.
    AviStreamHeaders headers;
    headers.info.dwStart = 0;
    headers.info.dwLength = format_.frames + 1;
    BITMAPINFOHEADER wanted = Wanted24(format_.width, format_.height);
    if (!decoder_.Open(file, 0, headers, &wanted, "flic")) return MCIERR_INVALID_FILE;
    return 0;
  }

  const BITMAPINFO* Frame(DWORD index) override {
    if (index > format_.frames) index = format_.frames;
    void* dib = decoder_.GetFrame(index);
    if (!dib && index == format_.frames) dib = decoder_.GetFrame(0);
    return static_cast<const BITMAPINFO*>(dib);
  }

 private:
  AviFrameDecoder decoder_;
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
