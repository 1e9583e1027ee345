// ORVVideoWaveSource: an AVI video's sound track as a wave source for the
// wave channel, read through the video stream into a ring of its own
// buffers, about one video frame's worth each.
#pragma once

#include <cstdint>
#include <vector>

#include "media/wave_source.h"

class KZAVI;

class ORVVideoWaveSource : public ORVWaveSource {
 public:
  // `stream` (not owned) must outlive the source.
  explicit ORVVideoWaveSource(KZAVI* stream);
  // Tells the sound manager the source is going away before its buffers
  // are freed, so the device never plays freed memory.
  ~ORVVideoWaveSource() override;
  ORVVideoWaveSource(const ORVVideoWaveSource&) = delete;
  ORVVideoWaveSource& operator=(const ORVVideoWaveSource&) = delete;

  // Allocates the buffers of the plan; FALSE without a sound track.
  BOOL Open() override;
  void Close() override;
  // The stream header's initial-frames count of buffers, or one second's
  // worth of video frames when it is 0; each holds one frame's sound plus
  // one block.
  void GetBufferPlan(int32_t& count, int32_t& bytes) override;
  // The PCM format the stream delivers; null without a sound track.
  const WAVEFORMATEX* GetFormat() override;
  uint32_t GetDataSize() override { return dataSize; }
  // Reads up to `length` bytes (at most a buffer's) into a free buffer;
  // the buffer's index is the handle, -1 when none is free or the read
  // fails.
  int32_t Lock(uint32_t offset, const uint8_t*& data, uint32_t& length) override;
  void Unlock(int32_t handle) override;
  ORVWaveSource* Clone() override { return new ORVVideoWaveSource(stream); }

  bool IsOpen() const { return open != 0; }

 private:
  struct Buffer {
    std::vector<uint8_t> data;
    uint32_t bytesInUse = 0;
    bool inUse = false;
  };

  KZAVI* stream;
  uint32_t dataSize = 0;
  int32_t bufferBytes = 0;
  int32_t bufferCount = 0;
  int32_t open = 0;
  std::vector<Buffer> buffers;
};
