// The sound track of an AVI file as PCM: read as the file stores it and,
// when compressed, converted by the compression manager, in whole source
// blocks ("granules" of output samples) held in one growing buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mm/wave_out.h"
#include "platform/types.h"
#include "platform/vfw/acm.h"
#include "platform/vfw/avifile.h"

class KZAVIAudio {
 public:
  // `format` is the track's as the file holds it (its extra bytes
  // included), `stream` the track (not owned), `samplesPerFrame` a hint of
  // how much is read at a time.
  KZAVIAudio(const WAVEFORMATEX* format, PAVISTREAM stream, int32_t samplesPerFrame);
  ~KZAVIAudio();
  KZAVIAudio(const KZAVIAudio&) = delete;
  KZAVIAudio& operator=(const KZAVIAudio&) = delete;

  // `count` output samples from `first` into `buffer`, which holds `bytes`;
  // `bytes` comes back as what was copied, fewer at the track's end. FALSE
  // when the track cannot be read or the buffer is too small.
  BOOL Read(int32_t first, int32_t count, uint8_t* buffer, int32_t& bytes);

  // PCM with the track's channels and rate, 8 or 16 bits.
  const WAVEFORMATEX& GetOutputFormat() const { return output; }
  // Output samples per source block; -1 when the track is unusable.
  int32_t GetGranule() const { return granule; }

 private:
  BOOL Fill(int32_t first, int32_t count);
  // Reads `blocks` source blocks from `block` and converts them; false when
  // nothing could be read or converted.
  bool ReadConverted(int32_t block, int32_t blocks, int32_t& made);
  void FindGranule();

  std::vector<uint8_t> trackFormat;  // as the file holds it
  WAVEFORMATEX output{};
  PAVISTREAM stream;
  int32_t sampleBytes = 0;  // bytes of one output sample
  int32_t granule = -1;
  HACMSTREAM converter = nullptr;  // compressed tracks only
  std::vector<uint8_t> buffer;
  std::vector<uint8_t> source;  // compressed blocks before conversion
  int32_t bufferFirst = 0;      // output sample at the buffer's start
  int32_t bufferSamples = 0;    // output samples it holds
};
