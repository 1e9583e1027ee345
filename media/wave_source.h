// Wave sources: what the wave player streams. A source tells the player the
// sound's format and size and lends it stretches of the data. The resource
// source reads a RIFF/WAVE resource through the resource manager's blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mm/wave_out.h"
#include "platform/types.h"

class ORVWaveSource {
 public:
  virtual ~ORVWaveSource() = default;

  // Prepares for reading; TRUE on success.
  virtual BOOL Open() = 0;
  virtual void Close() = 0;
  // How many player buffers of how many bytes.
  virtual void GetBufferPlan(int32_t& count, int32_t& bytes) = 0;
  // The format of the data; null while the source is not open.
  virtual const WAVEFORMATEX* GetFormat() = 0;
  virtual uint32_t GetDataSize() = 0;
  // Lends up to `length` bytes from `offset` of the data; the length may
  // come back smaller. Answers a handle for Unlock, or -1.
  virtual int32_t Lock(uint32_t offset, const uint8_t*& data, uint32_t& length) = 0;
  virtual void Unlock(int32_t handle) = 0;
  // A new, unopened source over the same data, owned by the caller.
  virtual ORVWaveSource* Clone() = 0;
};

// Where a RIFF/WAVE file keeps its format and its samples, or why it cannot
// be played. The walk stays inside `bytes` and checks every size against
// `fileSize` (the whole file's).
struct ORVWaveLayout {
  bool ok = false;
  std::vector<uint8_t> format;  // the "fmt " data, at least 18 bytes
  uint32_t dataOffset = 0;      // from the start of the file
  uint32_t dataSize = 0;        // cut to what the file holds
};
ORVWaveLayout ReadWaveLayout(const uint8_t* bytes, uint32_t length, uint64_t fileSize);

// A sound resource of the resource manager, by its id.
class ORVResourceWaveSource : public ORVWaveSource {
 public:
  // The first bytes searched for the format and the data chunk.
  static constexpr uint32_t kHeaderBytes = 512;
  // Blocks of sound data are requested under this key.
  static constexpr int32_t kStreamKey = 1;

  explicit ORVResourceWaveSource(int32_t resource);
  ~ORVResourceWaveSource() override = default;

  BOOL Open() override;
  void Close() override;
  // Eight buffers of one second each.
  void GetBufferPlan(int32_t& count, int32_t& bytes) override;
  const WAVEFORMATEX* GetFormat() override;
  uint32_t GetDataSize() override { return dataSize; }
  // The block id is the handle.
  int32_t Lock(uint32_t offset, const uint8_t*& data, uint32_t& length) override;
  void Unlock(int32_t handle) override;
  ORVWaveSource* Clone() override { return new ORVResourceWaveSource(resource); }

  int32_t GetResource() const { return resource; }
  // The last Open found a format but no data it could play.
  bool FoundNoData() const { return noData; }

 private:
  std::vector<uint8_t> format;  // empty while closed
  int32_t resource;
  uint32_t dataSize = 0;
  uint32_t dataOffset = 0;
  bool noData = false;
};
