// The headers of an AVI file as it stores them: the main header and each
// stream's header, format and name. The demuxer reads the data; the
// records the callers see come from here, unrounded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vfw/avifile.h"

namespace orv::platform {

// Header lists beyond this are not an AVI's: the demuxer itself keeps no
// more than a few kilobytes of them.
constexpr uint32_t kMaxAviHeaderBytes = 1u << 20;
// Chunk names give streams two decimal digits.
constexpr uint32_t kMaxAviStreams = 100;

struct AviMainHeader {
  DWORD microSecPerFrame = 0;
  DWORD maxBytesPerSec = 0;
  DWORD flags = 0;
  DWORD totalFrames = 0;
  DWORD streams = 0;
  DWORD suggestedBufferSize = 0;
  DWORD width = 0;
  DWORD height = 0;
};

struct AviStreamHeaders {
  AVISTREAMINFO info{};         // the stream header's fields
  std::vector<uint8_t> format;  // the stream's "strf" chunk
};

struct AviHeaders {
  AviMainHeader main;
  std::vector<AviStreamHeaders> streams;
};

// Reads the headers of the AVI open on `fd`; false (with a reason) when the
// file does not start as one or its header list is damaged.
bool ReadAviHeaders(int fd, AviHeaders* headers, std::string* reason);

}  // namespace orv::platform
