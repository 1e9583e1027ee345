// Fuzzes the compression manager with WAVE files: the "fmt " chunk opens a
// conversion to 16-bit PCM at the same rate and channels, the "data" chunk
// is converted. Only the calls' answers may come back: no crash, no read or
// write out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/vfw/acm.h"

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12 || std::memcmp(data, "RIFF", 4) || std::memcmp(data + 8, "WAVE", 4)) return 0;
  std::vector<uint8_t> format;
  const uint8_t* sound = nullptr;
  size_t soundBytes = 0;
  for (size_t at = 12; at + 8 <= size;) {
    uint64_t chunk = Le32(data + at + 4);
    size_t body = at + 8;
    size_t have = static_cast<size_t>(std::min<uint64_t>(chunk, size - body));
    if (!std::memcmp(data + at, "fmt ", 4) && have >= 16) {
      format.assign(data + body, data + body + have);
      if (format.size() < sizeof(WAVEFORMATEX)) format.resize(sizeof(WAVEFORMATEX), 0);
    } else if (!std::memcmp(data + at, "data", 4)) {
      sound = data + body;
      soundBytes = have;
    }
    at = static_cast<size_t>(std::min<uint64_t>(size, body + chunk + (chunk & 1)));
  }
  if (format.empty() || !sound) return 0;
  auto* source = reinterpret_cast<WAVEFORMATEX*>(format.data());
  // The extra bytes claimed must be there, as a wave source makes sure.
  source->cbSize = static_cast<WORD>(std::min<size_t>(source->cbSize, format.size() - sizeof(WAVEFORMATEX)));
  WORD channels = source->nChannels;
  WAVEFORMATEX to{WAVE_FORMAT_PCM, channels, source->nSamplesPerSec, 0, static_cast<WORD>(channels * 2), 16, 0};
  to.nAvgBytesPerSec = to.nSamplesPerSec * to.nBlockAlign;
  HACMSTREAM stream = nullptr;
  if (acmStreamOpen(&stream, nullptr, source, &to, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR)
    return 0;
  DWORD outBytes = 0;
  if (acmStreamSize(stream, static_cast<DWORD>(soundBytes), &outBytes, ACM_STREAMSIZEF_SOURCE) == MMSYSERR_NOERROR &&
      outBytes <= (16u << 20)) {
    std::vector<uint8_t> out(outBytes);
    ACMSTREAMHEADER h{};
    h.cbStruct = sizeof h;
    h.pbSrc = const_cast<uint8_t*>(sound);
    h.cbSrcLength = static_cast<DWORD>(soundBytes);
    h.pbDst = out.data();
    h.cbDstLength = outBytes;
    acmStreamPrepareHeader(stream, &h, 0);
    if (acmStreamConvert(stream, &h, ACM_STREAMCONVERTF_BLOCKALIGN) == MMSYSERR_NOERROR &&
        (h.cbDstLengthUsed > outBytes || h.cbSrcLengthUsed > soundBytes))
      __builtin_trap();
    acmStreamUnprepareHeader(stream, &h, 0);
  }
  acmStreamClose(stream, 0);
  return 0;
}
