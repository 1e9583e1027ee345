// Text style records for test and demo publications: the defined mask, the
// values word and each field whose bit the mask sets, in the record's order
// (the indents first-line, left, right).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/container_writer.h"

namespace orv::writer {

struct TextStyleRecord {
  uint32_t mask = 0;
  uint32_t values = 0;
  std::string face;
  int32_t size = 12;
  uint32_t colour = 0;
  uint32_t background = 0xFFFFFF;
  uint32_t shadow = 0x969696;
  std::vector<int32_t> tags;
  int32_t alignment = 0;
  int32_t spacing = 1024;
  int32_t firstIndent = 0;
  int32_t leftIndent = 0;
  int32_t rightIndent = 0;
  std::vector<std::pair<uint32_t, int32_t>> tabs;  // kind, position
};

// The complete default style (every attribute defined).
TextStyleRecord DefaultTextStyle();

// Appends the record's fields to r.
Record& WriteTextStyle(Record& r, const TextStyleRecord& style);
Bytes EncodeTextStyle(const TextStyleRecord& style);

}  // namespace orv::writer
