// Fuzzes the WAVE chunk reader over the header area of a sound resource:
// whatever it accepts must lie inside the file and give a format the wave
// player can divide by. Nothing it reads may crash it or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/wave_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The header area on a heap copy of its own, so a read past it is caught.
  const size_t header = size < ORVResourceWaveSource::kHeaderBytes ? size : ORVResourceWaveSource::kHeaderBytes;
  std::vector<uint8_t> bytes(data, data + header);
  const ORVWaveLayout layout = ReadWaveLayout(bytes.data(), uint32_t(header), size);
  if (!layout.ok) return 0;
  if (uint64_t(layout.dataOffset) + layout.dataSize > size) std::abort();
  if (layout.format.size() < sizeof(WAVEFORMATEX)) std::abort();
  const auto* f = reinterpret_cast<const WAVEFORMATEX*>(layout.format.data());
  if (!f->nChannels || !f->nSamplesPerSec || !f->nBlockAlign || !f->nAvgBytesPerSec) std::abort();
  if (sizeof(WAVEFORMATEX) + f->cbSize > layout.format.size()) std::abort();
  return 0;
}
