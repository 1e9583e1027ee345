/*
 * Plays the first audio stream of an AVI file through waveOut, beside a video that says when to
 * start, feed and stop it. Open reads the stream's format and sizes a ring of buffers; Play turns
 * a span of microseconds into the samples from next_ to end_, and Feed refills finished buffers in
 * turn until that range is used up. No callback reports a finished buffer, so the owner has to
 * keep calling Feed while the sound lasts.
 */
#include "platform/mm/mci_video_sound.h"

#include <algorithm>

namespace orv::platform {
namespace {

// A fifth of a second a buffer, four queued: a frame clock as slow as a
// frame a second still refills them in time.
constexpr uint64_t kBufferUs = 200000;

}  // namespace

VideoSound::~VideoSound() {
  // Stop takes the buffers back from the device first; a header still queued cannot be unprepared,
  // nor the device closed.
  Stop();
  if (out_) {
    for (Buffer& b : buffers_)
      if (b.header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(out_, &b.header, sizeof b.header);
    waveOutClose(out_);
  }
  if (stream_) AVIStreamRelease(stream_);
  if (file_) AVIFileRelease(file_);
}

bool VideoSound::Open(PAVIFILE file) {
  if (!file) return false;
  AVIFileAddRef(file);
  file_ = file;
  if (AVIFileGetStream(file_, &stream_, streamtypeAUDIO, 0) != AVIERR_OK) {
    stream_ = nullptr;
    return false;
  }
  AVISTREAMINFO info{};
  LONG size = 0;
  if (AVIStreamInfo(stream_, &info, sizeof info) != AVIERR_OK || info.dwRate == 0 || info.dwScale == 0) return false;
  if (AVIStreamReadFormat(stream_, 0, nullptr, &size) != AVIERR_OK || size < LONG(sizeof(WAVEFORMATEX)) ||
      size > 4096)
    return false;
  format_.assign(size_t(size), 0);
  if (AVIStreamReadFormat(stream_, 0, format_.data(), &size) != AVIERR_OK) return false;
  rate_ = info.dwRate;
  scale_ = info.dwScale;
  first_ = AVIStreamStart(stream_);
  length_ = AVIStreamLength(stream_);
  if (length_ <= 0) return false;
  auto* format = reinterpret_cast<const WAVEFORMATEX*>(format_.data());
  if (waveOutOpen(&out_, WAVE_MAPPER, format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
    out_ = nullptr;
    return false;
  }
  // At 22050 samples a second this is 4410 samples; at least one, for samples that last longer
  // than a buffer.
  bufferSamples_ = LONG(std::max<uint64_t>(1, kBufferUs * rate_ / (uint64_t{scale_} * 1000000)));
  uint64_t sampleBytes = info.dwSampleSize ? info.dwSampleSize : format->nBlockAlign;
  if (sampleBytes == 0 || sampleBytes * bufferSamples_ > (16u << 20)) return false;
  for (Buffer& b : buffers_) b.bytes.assign(size_t(sampleBytes * bufferSamples_), 0);
  return true;
}

LONG VideoSound::SampleAt(uint64_t us) const {
  unsigned __int128 samples = static_cast<unsigned __int128>(us) * rate_ / (uint64_t{scale_} * 1000000);
  return LONG(std::min<unsigned __int128>(samples, length_));
}

void VideoSound::Play(uint64_t fromUs, uint64_t toUs) {
  Stop();
  if (!out_) return;
  next_ = SampleAt(fromUs);
  end_ = SampleAt(toUs);
  Feed();
}

void VideoSound::Stop() {
  if (!out_) return;
  // An empty range keeps a later Feed from queueing anything until the next Play.
  next_ = end_ = 0;
  waveOutReset(out_);
  for (Buffer& b : buffers_) b.queued = false;
}

void VideoSound::Feed() {
  if (!out_) return;
  // Buffers come back in the order written, so they are refilled in turn.
  for (int i = 0; i < kBuffers && next_ < end_; ++i) {
    Buffer& b = buffers_[ring_];
    if (b.queued && !(b.header.dwFlags & WHDR_DONE)) break;
    b.queued = false;
    if (!Fill(b)) {
      next_ = end_;  // an unreadable track ends its sound, not the video
      break;
    }
    b.queued = waveOutWrite(out_, &b.header, sizeof b.header) == MMSYSERR_NOERROR;
    ring_ = (ring_ + 1) % kBuffers;
  }
}

bool VideoSound::Fill(Buffer& b) {
  if (b.header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(out_, &b.header, sizeof b.header);
  // The last buffer may be short: with 10000 samples left and 4410 a buffer, the fills are 4410,
  // 4410 and 1180.
  LONG samples = std::min(bufferSamples_, end_ - next_);
  LONG bytes = 0, read = 0;
  if (AVIStreamRead(stream_, first_ + next_, samples, b.bytes.data(), LONG(b.bytes.size()), &bytes, &read) !=
          AVIERR_OK ||
      read <= 0 || bytes <= 0)
    return false;
  // Moves by what was read, which may be less than asked, so the next fill leaves no gap.
  next_ += read;
  b.header = WAVEHDR{};
  b.header.lpData = b.bytes.data();
  b.header.dwBufferLength = DWORD(bytes);
  return waveOutPrepareHeader(out_, &b.header, sizeof b.header) == MMSYSERR_NOERROR;
}

}  // namespace orv::platform
