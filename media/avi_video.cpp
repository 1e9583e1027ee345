#include "media/avi_video.h"

#include <algorithm>
#include <cstring>

#include "graphics/dib.h"

namespace {

// A video format with room for a full colour table after it.
constexpr size_t kFormatWithColours = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
constexpr int32_t kSoundOnlyFramesPerSecond = 15;
// The sound reader's buffer is this hint long: a lying rate must not make
// it huge.
constexpr int64_t kMaxSamplesPerFrame = 1 << 20;

// A stream's format as the file holds it; empty when it cannot be read.
std::vector<uint8_t> ReadFormat(PAVISTREAM stream) {
  LONG size = 0;
  if (AVIStreamReadFormat(stream, 0, nullptr, &size) != AVIERR_OK || size <= 0) return {};
  std::vector<uint8_t> format(static_cast<size_t>(size));
  if (AVIStreamReadFormat(stream, 0, format.data(), &size) != AVIERR_OK) return {};
  return format;
}

}  // namespace

KZAVI::KZAVI() = default;

KZAVI::~KZAVI() { Close(); }

BOOL KZAVI::Open(const char* path, int32_t /*screenBitsPerPixel*/) {
  Close();
  if (!path || AVIFileOpen(&file, path, OF_READ, nullptr) != AVIERR_OK) {
    file = nullptr;
    return FALSE;
  }
  if (AVIFileInfo(file, &fileInfo, sizeof fileInfo) != AVIERR_OK) {
    Close();
    return FALSE;
  }
  if (AVIFileGetStream(file, &videoStream, streamtypeVIDEO, 0) != AVIERR_OK) videoStream = nullptr;
  if (videoStream && AVIStreamInfo(videoStream, &videoInfo, sizeof videoInfo) != AVIERR_OK) {
    AVIStreamRelease(videoStream);
    videoStream = nullptr;
  }
  hasVideo = videoStream != nullptr;
  if (AVIFileGetStream(file, &soundStream, streamtypeAUDIO, 0) != AVIERR_OK) soundStream = nullptr;
  if (soundStream && AVIStreamInfo(soundStream, &soundInfo, sizeof soundInfo) != AVIERR_OK) {
    AVIStreamRelease(soundStream);
    soundStream = nullptr;
  }
  hasSound = soundStream != nullptr;
  if (hasSound) {
    soundFormat = ReadFormat(soundStream);
    if (soundFormat.size() < sizeof(WAVEFORMATEX)) {
      Close();
      return FALSE;
    }
    const auto* format = reinterpret_cast<const WAVEFORMATEX*>(soundFormat.data());
    // 64 bits: a lying rate or scale must not wrap the hint.
    int64_t perFrame = format->nSamplesPerSec / kSoundOnlyFramesPerSecond;
    if (hasVideo && fileInfo.dwRate)
      perFrame = int64_t(fileInfo.dwScale) * format->nSamplesPerSec / fileInfo.dwRate;
    samplesPerFrame = int32_t(std::clamp<int64_t>(perFrame, 1, kMaxSamplesPerFrame));
  }
  if (!hasVideo && !hasSound) {
    Close();
    return FALSE;
  }
  if (hasVideo) {
    decompressor = OpenDecompressor();
    if (!decompressor) {
      Close();
      return FALSE;
    }
    frameImage = std::make_unique<ORVDib>();
    int32_t frameTime = 0;
    if (!DecodeFrame(0, frameTime)) {
      Close();
      return FALSE;
    }
  }
  if (hasSound && !OpenSound()) {
    // A track nobody can decode plays as a silent video rather than not at
    // all; a file of sound alone is then unusable.
    if (!hasVideo) {
      Close();
      return FALSE;
    }
    soundReader.reset();
    AVIStreamRelease(soundStream);
    soundStream = nullptr;
    soundFormat.clear();
    hasSound = FALSE;
  }
  return TRUE;
}

PGETFRAME KZAVI::OpenDecompressor() {
  const std::vector<uint8_t> own = ReadFormat(videoStream);
  if (own.size() < sizeof(BITMAPINFOHEADER)) return nullptr;
  std::vector<uint8_t> wanted(std::max(kFormatWithColours, own.size()), 0);
  std::memcpy(wanted.data(), own.data(), own.size());
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(wanted.data());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biCompression = BI_RGB;
  header->biSizeImage = 0;
  if (header->biBitCount == 8) {
    header->biClrUsed = 256;
  } else {
    header->biBitCount = 24;
    header->biClrUsed = 0;
  }
  PGETFRAME made = AVIStreamGetFrameOpen(videoStream, header);
  if (!made) {
    std::vector<uint8_t> copy = own;
    made = AVIStreamGetFrameOpen(videoStream, reinterpret_cast<BITMAPINFOHEADER*>(copy.data()));
  }
  return made;
}

bool KZAVI::OpenSound() {
  const auto* format = reinterpret_cast<const WAVEFORMATEX*>(soundFormat.data());
  soundReader = std::make_unique<KZAVIAudio>(format, soundStream, samplesPerFrame);
  const int32_t granule = soundReader->GetGranule();
  if (granule <= 0) return false;
  // The track is delivered as PCM: its size counts output samples.
  const LONG blocks = AVIStreamLength(soundStream);
  const uint64_t bytes = uint64_t(std::max<LONG>(blocks, 0)) * uint64_t(granule) *
                         soundReader->GetOutputFormat().nBlockAlign;
  soundBytes = uint32_t(std::min<uint64_t>(bytes, UINT32_MAX / 2));
  return soundBytes > 0;
}

void KZAVI::Close() {
  soundReader.reset();
  soundFormat.clear();
  if (decompressor) AVIStreamGetFrameClose(decompressor);
  decompressor = nullptr;
  if (videoStream) AVIStreamRelease(videoStream);
  if (soundStream) AVIStreamRelease(soundStream);
  videoStream = soundStream = nullptr;
  if (file) AVIFileRelease(file);
  file = nullptr;
  formatBuffer.clear();
  frameImage.reset();
  videoInfo = AVISTREAMINFO{};
  soundInfo = AVISTREAMINFO{};
  fileInfo = AVIFILEINFO{};
  hasVideo = hasSound = FALSE;
  samplesPerFrame = 0;
  soundBytes = 0;
}

void KZAVI::GetTiming(int32_t& frameCount, int32_t& microsecondsPerFrame) {
  frameCount = int32_t(std::min<DWORD>(fileInfo.dwLength, INT32_MAX));
  // The integer division comes first, as the file's players have always
  // timed it; a rate of 0 or above a million frames a second has no usable
  // duration.
  int64_t us = fileInfo.dwRate ? int64_t(1000000 / fileInfo.dwRate) * fileInfo.dwScale : 0;
  if (us <= 0 || us > INT32_MAX) us = kDefaultMicrosecondsPerFrame;
  microsecondsPerFrame = int32_t(us);
}

const BITMAPINFOHEADER* KZAVI::GetFormat() {
  if (!videoStream) return nullptr;
  formatBuffer = ReadFormat(videoStream);
  if (formatBuffer.size() < sizeof(BITMAPINFOHEADER)) {
    formatBuffer.clear();
    return nullptr;
  }
  return reinterpret_cast<const BITMAPINFOHEADER*>(formatBuffer.data());
}

BOOL KZAVI::DecodeFrame(int32_t n, int32_t& frameTime) {
  frameTime = -1;
  if (!decompressor || !frameImage || n < 0) return FALSE;
  void* packed = AVIStreamGetFrame(decompressor, n);
  if (!packed) return FALSE;
  frameImage->AttachPacked(static_cast<BITMAPINFO*>(packed));
  return TRUE;
}

BOOL KZAVI::ReadAudio(uint32_t offset, uint8_t* buffer, uint32_t& bytes) {
  if (!hasSound || !soundReader || !buffer) return FALSE;
  // Offsets and sizes are in the PCM the reader delivers.
  const uint32_t align = soundReader->GetOutputFormat().nBlockAlign;
  if (align == 0) return FALSE;
  const uint32_t room = std::min<uint32_t>(bytes, INT32_MAX);
  int32_t got = int32_t(room);
  if (!soundReader->Read(int32_t(std::min<uint32_t>(offset / align, INT32_MAX)), int32_t(room / align), buffer, got))
    return FALSE;
  bytes = uint32_t(got);
  return TRUE;
}

const WAVEFORMATEX* KZAVI::GetAudioOutputFormat() const {
  return hasSound && soundReader ? &soundReader->GetOutputFormat() : nullptr;
}

const WAVEFORMATEX* KZAVI::GetSoundFormat() const {
  return hasSound && !soundFormat.empty() ? reinterpret_cast<const WAVEFORMATEX*>(soundFormat.data()) : nullptr;
}
