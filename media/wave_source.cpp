#include "media/wave_source.h"

#include <algorithm>
#include <cstring>

#include "orvfile/resource_manager.h"
#include "platform/mm/wave_format_check.h"
#include "runtime/app.h"

namespace {

constexpr uint16_t kPcmTag = 1;
// The WAVEFORMATEX fields before the extra-size word.
constexpr uint32_t kFormatBaseBytes = 16;
constexpr uint32_t kFormatBytes = 18;
constexpr uint32_t kChunkHeaderBytes = 8;

uint32_t U32At(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
bool TagIs(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// The "fmt " chunk's data as a format of at least 18 bytes; empty when it
// cannot be played.
std::vector<uint8_t> CopyFormat(const uint8_t* data, uint32_t size) {
  if (size < kFormatBaseBytes) return {};
  std::vector<uint8_t> format(std::max(size, kFormatBytes), 0);
  std::memcpy(format.data(), data, size);
  auto* f = reinterpret_cast<WAVEFORMATEX*>(format.data());
  // The extra bytes a compressed format claims must be in the chunk.
  if (f->wFormatTag == kPcmTag || size < kFormatBytes)
    f->cbSize = 0;
  else
    f->cbSize = uint16_t(std::min<uint32_t>(f->cbSize, size - kFormatBytes));
  // Fields that would divide by zero or stream nothing refuse the sound.
  if (!orv::platform::WaveFormatIsSound(*f)) return {};
  return format;
}

ORVResourceManager* Manager() { return gORVApp ? gORVApp->GetResourceManager() : nullptr; }

}  // namespace

ORVWaveLayout ReadWaveLayout(const uint8_t* bytes, uint32_t length, uint64_t fileSize) {
  ORVWaveLayout layout;
  if (!bytes || length < 12 || !TagIs(bytes, "RIFF") || !TagIs(bytes + 8, "WAVE")) return layout;
  const uint32_t riffSize = U32At(bytes + 4);
  if (riffSize > fileSize) return layout;
  // Positions in 64 bits: a size near 2^32 must not wrap the walk.
  for (uint64_t at = 12; at + kChunkHeaderBytes <= length;) {
    const uint8_t* chunk = bytes + at;
    const uint64_t size = U32At(chunk + 4);
    const uint64_t dataAt = at + kChunkHeaderBytes;
    if (TagIs(chunk, "fmt ")) {
      if (dataAt + size > length) return layout;
      layout.format = CopyFormat(bytes + dataAt, uint32_t(size));
      if (layout.format.empty()) return layout;
    } else if (TagIs(chunk, "data") && !layout.format.empty()) {
      // The samples must lie within the RIFF size and the file.
      if (size > riffSize || dataAt + size > fileSize) return layout;
      layout.dataOffset = uint32_t(dataAt);
      layout.dataSize = uint32_t(size);
      layout.ok = true;
      return layout;
    }
    at = dataAt + size + (size & 1);
  }
  return layout;
}

ORVResourceWaveSource::ORVResourceWaveSource(int32_t resourceId) : resource(resourceId) {}

BOOL ORVResourceWaveSource::Open() {
  format.clear();
  dataSize = 0;
  dataOffset = 0;
  noData = false;
  ORVResourceManager* manager = Manager();
  if (!manager || resource == 0) return FALSE;
  const int32_t fileSize = manager->GetResourceSize(resource);
  if (fileSize <= 0) return FALSE;
  // A sound shorter than the header area is read whole: a longer request
  // would fail its load.
  const uint32_t headerBytes = std::min<uint32_t>(kHeaderBytes, uint32_t(fileSize));
  const int32_t block = manager->RequestBlock(resource, 0, 0, 0, headerBytes, false, false);
  if (!block || !manager->LockBlock(block)) return FALSE;
  uint8_t* data = nullptr;
  uint32_t length = 0, offset = 0;
  manager->GetBlockInfo(block, data, length, offset);
  ORVWaveLayout layout;
  if (data && offset == 0) layout = ReadWaveLayout(data, std::min(length, headerBytes), uint64_t(fileSize));
  manager->UnlockBlock(block);
  if (!layout.ok) {
    noData = !layout.format.empty();
    return FALSE;
  }
  format = std::move(layout.format);
  dataSize = layout.dataSize;
  dataOffset = layout.dataOffset;
  return TRUE;
}

void ORVResourceWaveSource::Close() { format.clear(); }

void ORVResourceWaveSource::GetBufferPlan(int32_t& count, int32_t& bytes) {
  count = 8;
  const WAVEFORMATEX* f = GetFormat();
  bytes = f ? int32_t(std::min<uint32_t>(f->nAvgBytesPerSec, 0x7FFFFFFF)) : 0;
}

const WAVEFORMATEX* ORVResourceWaveSource::GetFormat() {
  return format.empty() ? nullptr : reinterpret_cast<const WAVEFORMATEX*>(format.data());
}

int32_t ORVResourceWaveSource::Lock(uint32_t offset, const uint8_t*& data, uint32_t& length) {
  ORVResourceManager* manager = Manager();
  if (!manager || length == 0) return -1;
  const uint64_t from = uint64_t(dataOffset) + offset;
  if (from > 0xFFFFFFFFu) return -1;
  const int32_t block = manager->RequestBlock(resource, kStreamKey, 0, uint32_t(from), length, false, false);
  if (!block || !manager->LockBlock(block)) return -1;
  uint8_t* blockData = nullptr;
  uint32_t blockLength = 0, blockOffset = 0;
  manager->GetBlockInfo(block, blockData, blockLength, blockOffset);
  // A block found for the range may start before it.
  if (!blockData || blockOffset > from || uint64_t(blockOffset) + blockLength <= from) {
    manager->UnlockBlock(block);
    return -1;
  }
  const uint32_t skip = uint32_t(from - blockOffset);
  data = blockData + skip;
  length = std::min(length, blockLength - skip);
  return block;
}

void ORVResourceWaveSource::Unlock(int32_t handle) {
  if (ORVResourceManager* manager = Manager()) manager->UnlockBlock(handle);
}
