// Test publications: written by the writer (or from literal bytes) into a
// temporary file and opened as a compiled container.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"
#include "orvfile/win32_file.h"
#include "tests/support/temp_file.h"
#include "tools/container_writer.h"

namespace orv_test {

using orv::writer::Bytes;

// A file that is removed when the test ends.
class TempFile : public orv::test::TempBytesFile {
 public:
  explicit TempFile(const Bytes& bytes) : TempBytesFile(bytes, "container", ".orv") {}
};

using Opened = orv::test::OpenedCopy;

inline void OpenTop(ORVFile& f, uint32_t slot, int32_t inMemory = 1, int32_t indexData = 1) {
  uint8_t id[4] = {uint8_t(slot), uint8_t(slot >> 8), uint8_t(slot >> 16), uint8_t(slot >> 24)};
  f.OpenFolder(id, 4, 0, inMemory, indexData);
}

inline void OpenId(ORVFile& f, const Bytes& id, int32_t inMemory = 1, int32_t indexData = 1) {
  f.OpenFolder(id.empty() ? nullptr : id.data(), static_cast<uint32_t>(id.size()), 0, inMemory, indexData);
}

// Everything left in the innermost folder's data entry.
inline Bytes ReadRest(ORVFile& f) {
  Bytes out;
  uint8_t buf[4096];
  for (;;) {
    uint32_t got = 0;
    f.Read(buf, sizeof buf, got);
    if (got == 0) break;
    out.insert(out.end(), buf, buf + got);
  }
  return out;
}

}  // namespace orv_test
