/*
 * Serves an AVI sound stream as PCM addressed by output sample. The constructor fixes the output
 * format and the granule; a track it cannot use keeps granule at -1, and Read then refuses. Read
 * copies from a window of samples described by bufferFirst and bufferSamples, and calls Fill when
 * the request reaches outside it. Fill widens the range to whole granules and reads PCM straight
 * into the buffer, while compressed blocks go through ReadConverted and the open converter.
 */
#include "media/avi_audio.h"

#include <algorithm>
#include <cstring>

#include "platform/mm/wave_format_check.h"

KZAVIAudio::KZAVIAudio(const WAVEFORMATEX* format, PAVISTREAM track, int32_t samplesPerFrame) : stream(track) {
  if (!format || !stream || !orv::platform::WaveFormatIsSound(*format)) return;
  // For PCM, cbSize carries no meaning, so only the other formats bring extra bytes along.
  const size_t size = sizeof(WAVEFORMATEX) + (format->wFormatTag == WAVE_FORMAT_PCM ? 0 : format->cbSize);
  const auto* bytes = reinterpret_cast<const uint8_t*>(format);
  trackFormat.assign(bytes, bytes + size);

  output.wFormatTag = WAVE_FORMAT_PCM;
  output.nChannels = format->nChannels;
  output.nSamplesPerSec = format->nSamplesPerSec;
  // A depth other than 8 becomes 16: a stereo track of 4-bit compressed samples is answered with 2
  // * 16 / 8 = 4 bytes per output sample.
  output.wBitsPerSample = format->wBitsPerSample == 8 ? 8 : 16;
  output.nBlockAlign = WORD(output.nChannels * output.wBitsPerSample / 8);
  output.nAvgBytesPerSec = output.nSamplesPerSec * output.nBlockAlign;
  sampleBytes = output.nBlockAlign;
  buffer.resize(size_t(std::max(samplesPerFrame, 1)) * size_t(sampleBytes) + format->nBlockAlign);

  if (format->wFormatTag == WAVE_FORMAT_PCM) {
    // PCM is handed on as stored, so it must already be what we answer.
    if (orv::platform::PcmFormatIsPlayable(*format)) granule = 1;
    return;
  }
  FindGranule();
}

KZAVIAudio::~KZAVIAudio() {
  if (converter) acmStreamClose(converter, 0);
}

// The first block, converted once, says how many samples a block holds.
void KZAVIAudio::FindGranule() {
  const auto* track = reinterpret_cast<const WAVEFORMATEX*>(trackFormat.data());
  std::vector<uint8_t> block(track->nBlockAlign);
  LONG read = 0, samples = 0;
  if (AVIStreamRead(stream, 0, 1, block.data(), LONG(block.size()), &read, &samples) != AVIERR_OK || read <= 0)
    return;
  // The trial conversion runs on a stream of its own, so that converter starts out with no data
  // behind it.
  HACMSTREAM probe = nullptr;
  if (acmStreamOpen(&probe, nullptr, track, &output, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) !=
      MMSYSERR_NOERROR)
    return;
  DWORD size = 0;
  int32_t made = -1;
  if (acmStreamSize(probe, DWORD(read), &size, ACM_STREAMSIZEF_SOURCE) == MMSYSERR_NOERROR && size > 0) {
    std::vector<uint8_t> pcm(size);
    ACMSTREAMHEADER h{};
    h.cbStruct = sizeof h;
    h.pbSrc = block.data();
    h.cbSrcLength = DWORD(read);
    h.pbDst = pcm.data();
    h.cbDstLength = size;
    if (acmStreamConvert(probe, &h, ACM_STREAMCONVERTF_BLOCKALIGN) == MMSYSERR_NOERROR)
      made = int32_t(h.cbDstLengthUsed / DWORD(sampleBytes));
  }
  acmStreamClose(probe, 0);
  if (made <= 0) return;
  if (acmStreamOpen(&converter, nullptr, track, &output, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) !=
      MMSYSERR_NOERROR) {
    // Null tells Fill and the destructor that there is no converter; granule is still -1 here, so
    // the track stays unusable.
    converter = nullptr;
    return;
  }
  granule = made;
}

BOOL KZAVIAudio::Read(int32_t first, int32_t count, uint8_t* out, int32_t& bytes) {
  if (granule <= 0 || first < 0 || count < 0 || !out) return FALSE;
  const int64_t wanted = int64_t(count) * sampleBytes;
  if (bytes < wanted) return FALSE;
  const int64_t end = int64_t(first) + count;
  if (first < bufferFirst || end > int64_t(bufferFirst) + bufferSamples) Fill(first, count);
  // Counted after any Fill, which may have come up short: if the window covers samples 3000 to
  // 3999 at the track's end, a request for 1000 from 3500 gets 500.
  const int64_t held = (int64_t(bufferFirst) + bufferSamples - first) * sampleBytes;
  // Nothing from the first sample on: past the end, or unreadable.
  if (first < bufferFirst || held <= 0) return FALSE;
  bytes = int32_t(std::min(wanted, held));
  std::memcpy(out, buffer.data() + size_t(first - bufferFirst) * size_t(sampleBytes), size_t(bytes));
  return TRUE;
}

// Whole granules around the range; the buffer then holds what came from d.
BOOL KZAVIAudio::Fill(int32_t first, int32_t count) {
  // Emptied first, so that a failure below leaves a window from which Read can copy nothing.
  bufferSamples = 0;
  // Rounds the start down and the end up: with a granule of 1000, 1000 samples from 2500 give d =
  // 2000 and n = 2000. PCM has a granule of 1, so its range stays as asked.
  const int64_t d = int64_t(first) / granule * granule;
  const int64_t n = (int64_t(first) + count - d + granule - 1) / granule * granule;
  if (n <= 0 || d + n > INT32_MAX) return FALSE;
  bufferFirst = int32_t(d);
  int32_t made = 0;
  if (!converter) {
    if (buffer.size() < size_t(n) * size_t(sampleBytes)) buffer.resize(size_t(n) * size_t(sampleBytes));
    LONG read = 0, samples = 0;
    if (AVIStreamRead(stream, LONG(d), LONG(n), buffer.data(), LONG(buffer.size()), &read, &samples) !=
        AVIERR_OK)
      return FALSE;
    made = int32_t(read / sampleBytes);
  } else if (!ReadConverted(int32_t(d / granule), int32_t(n / granule), made)) {
    return FALSE;
  }
  bufferSamples = made;
  return made > 0;
}

bool KZAVIAudio::ReadConverted(int32_t block, int32_t blocks, int32_t& made) {
  const auto* track = reinterpret_cast<const WAVEFORMATEX*>(trackFormat.data());
  const size_t sourceBytes = size_t(blocks) * track->nBlockAlign;
  if (source.size() < sourceBytes) source.resize(sourceBytes);
  LONG read = 0, samples = 0;
  if (AVIStreamRead(stream, block, blocks, source.data(), LONG(sourceBytes), &read, &samples) != AVIERR_OK ||
      read <= 0)
    return false;
  DWORD size = 0;
  if (acmStreamSize(converter, DWORD(read), &size, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR) return false;
  if (buffer.size() < size) buffer.resize(size);
  ACMSTREAMHEADER h{};
  h.cbStruct = sizeof h;
  h.pbSrc = source.data();
  h.cbSrcLength = DWORD(read);
  h.pbDst = buffer.data();
  h.cbDstLength = DWORD(buffer.size());
  if (acmStreamConvert(converter, &h, ACM_STREAMCONVERTF_BLOCKALIGN) != MMSYSERR_NOERROR) return false;
  made = int32_t(h.cbDstLengthUsed / DWORD(sampleBytes));
  return made > 0;
}
