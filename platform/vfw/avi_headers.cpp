/*
 * Parses the start of a RIFF file by hand, from the signature to the end of the header list.
 * ReadAviHeaders finds that list, loads it whole and splits it into chunks, and ReadStream does
 * the same for each stream list inside it. Chunks only point into the loaded list, so they live no
 * longer than it does. Each size is tested before the bytes it covers are used. A failure leaves a
 * reason, and the result may be partly filled by then.
 */
#include "platform/vfw/avi_headers.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orv::platform {
namespace {

// Built byte by byte, so neither alignment nor the machine's byte order matters; the top byte is
// made unsigned before it is shifted into the sign position.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
bool Is(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// All or nothing: short reads are continued, and an end of file before the last byte is a failure.
bool ReadAt(int fd, uint64_t offset, void* buffer, size_t bytes) {
  auto* out = static_cast<uint8_t*>(buffer);
  while (bytes > 0) {
    ssize_t got = pread(fd, out, bytes, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    offset += uint64_t(got);
    bytes -= size_t(got);
  }
  return true;
}

// One chunk inside a list held in memory: [body, body + size) lies within
// the list, or the list is damaged.
struct Chunk {
  const uint8_t* tag;
  const uint8_t* body;
  uint32_t size;
};

// The chunks of a list body; false when one claims more than the list holds.
bool ListChunks(const uint8_t* data, size_t bytes, std::vector<Chunk>* chunks) {
  size_t at = 0;
  while (at + 8 <= bytes) {
    uint32_t size = Le32(data + at + 4);
    // The loop condition guarantees 8 bytes at `at`, so the subtraction cannot wrap. Fewer than 8
    // bytes left at the end are ignored.
    if (size > bytes - at - 8) return false;
    chunks->push_back({data + at, data + at + 8, size});
    // Chunks are padded to an even length: one of 5 bytes moves on by 14. A missing last pad byte
    // merely ends the loop.
    at += 8 + size_t(size) + (size & 1);
  }
  return true;
}

// Needs 48 bytes, which ReadStream checks. The frame rectangle comes after them and stays zero in
// shorter headers; its corners are signed 16-bit values, so 0xFFFF is -1.
AVISTREAMINFO StreamInfo(const uint8_t* h, uint32_t size) {
  AVISTREAMINFO info{};
  info.fccType = Le32(h);
  info.fccHandler = Le32(h + 4);
  info.dwFlags = Le32(h + 8);
  info.wPriority = Le16(h + 12);
  info.wLanguage = Le16(h + 14);
  info.dwInitialFrames = Le32(h + 16);
  info.dwScale = Le32(h + 20);
  info.dwRate = Le32(h + 24);
  info.dwStart = Le32(h + 28);
  info.dwLength = Le32(h + 32);
  info.dwSuggestedBufferSize = Le32(h + 36);
  info.dwQuality = Le32(h + 40);
  info.dwSampleSize = Le32(h + 44);
  if (size >= 56) {
    info.rcFrame.left = int16_t(Le16(h + 48));
    info.rcFrame.top = int16_t(Le16(h + 50));
    info.rcFrame.right = int16_t(Le16(h + 52));
    info.rcFrame.bottom = int16_t(Le16(h + 54));
  }
  return info;
}

bool ReadStream(const Chunk& list, AviStreamHeaders* stream, std::string* reason) {
  std::vector<Chunk> chunks;
  // The first four bytes are the list's type, and the caller has made sure they are there.
  if (!ListChunks(list.body + 4, list.size - 4, &chunks)) {
    *reason = "a stream header list is cut short";
    return false;
  }
  bool header = false, format = false;
  for (const Chunk& c : chunks) {
    if (Is(c.tag, "strh") && !header) {
      if (c.size < 48) {
        *reason = "a stream header is too short";
        return false;
      }
      stream->info = StreamInfo(c.body, c.size);
      header = true;
    } else if (Is(c.tag, "strf") && !format) {
      stream->format.assign(c.body, c.body + c.size);
      format = true;
    } else if (Is(c.tag, "strn")) {
      // A long name is cut to leave room for the ending zero.
      size_t n = std::min<size_t>(c.size, sizeof(stream->info.szName) - 1);
      std::memcpy(stream->info.szName, c.body, n);
      stream->info.szName[n] = 0;
    }
  }
  if (!header || !format) {
    *reason = "a stream has no header or no format";
    return false;
  }
  return true;
}

}  // namespace

bool ReadAviHeaders(int fd, AviHeaders* headers, std::string* reason) {
  uint8_t riff[24];
  if (!ReadAt(fd, 0, riff, sizeof riff) || !Is(riff, "RIFF") || !Is(riff + 8, "AVI ")) {
    *reason = "not an AVI file";
    return false;
  }
  // The header list comes first; JUNK may pad before it.
  uint64_t at = 12;
  uint8_t chunk[12];
  for (int skipped = 0;; ++skipped) {
    // The header list must be among the first 17 chunks, so a file of endless small chunks cannot
    // hold the search up.
    if (skipped > 16 || !ReadAt(fd, at, chunk, sizeof chunk)) {
      *reason = "no header list";
      return false;
    }
    if (Is(chunk, "LIST") && Is(chunk + 8, "hdrl")) break;
    // A chunk at 12 with 29 bytes puts the next at 50: 8 for its head and 1 for padding. The sum
    // is 64-bit, so large sizes do not wrap.
    at += 8 + uint64_t(Le32(chunk + 4)) + (Le32(chunk + 4) & 1);
  }
  uint32_t listSize = Le32(chunk + 4);
  // The lower bound keeps the subtraction below from wrapping, the upper one limits what a file
  // can make this allocate.
  if (listSize < 4 || listSize > kMaxAviHeaderBytes) {
    *reason = "the header list's size is not an AVI's";
    return false;
  }
  std::vector<uint8_t> list(listSize - 4);
  if (!ReadAt(fd, at + 12, list.data(), list.size())) {
    *reason = "the header list is cut short";
    return false;
  }
  std::vector<Chunk> chunks;
  if (!ListChunks(list.data(), list.size(), &chunks)) {
    *reason = "the header list is damaged";
    return false;
  }
  bool main = false;
  for (const Chunk& c : chunks) {
    if (Is(c.tag, "avih") && !main) {
      if (c.size < 40) {
        *reason = "the main header is too short";
        return false;
      }
      AviMainHeader& m = headers->main;
      m.microSecPerFrame = Le32(c.body);
      m.maxBytesPerSec = Le32(c.body + 4);
      m.flags = Le32(c.body + 12);
      m.totalFrames = Le32(c.body + 16);
      // Stored as the file states it; the streams themselves come from the lists found, whatever
      // this number says.
      m.streams = Le32(c.body + 24);
      m.suggestedBufferSize = Le32(c.body + 28);
      m.width = Le32(c.body + 32);
      m.height = Le32(c.body + 36);
      main = true;
    } else if (Is(c.tag, "LIST") && c.size >= 4 && Is(c.body, "strl")) {
      if (headers->streams.size() == kMaxAviStreams) {
        *reason = "too many streams";
        return false;
      }
      AviStreamHeaders stream;
      if (!ReadStream(c, &stream, reason)) return false;
      headers->streams.push_back(std::move(stream));
    }
  }
  if (!main) {
    *reason = "no main header";
    return false;
  }
  return true;
}

}  // namespace orv::platform
