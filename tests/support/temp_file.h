// A temporary file holding given bytes, and a compiled container opened
// over one; both are removed when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "orvfile/compiled_file.h"
#include "orvfile/win32_file.h"
#include "tools/container_writer.h"

namespace orv::test {

// The prefix keeps the files of each test group apart in the shared
// temporary folder.
class TempBytesFile {
 public:
  TempBytesFile(const orv::writer::Bytes& bytes, const char* prefix, const char* suffix) {
    static int counter = 0;
    path = testing::TempDir() + prefix + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + suffix;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  ~TempBytesFile() { std::remove(path.c_str()); }
  TempBytesFile(const TempBytesFile&) = delete;
  TempBytesFile& operator=(const TempBytesFile&) = delete;
  std::string path;
};

// An opened container over a temporary copy of the bytes.
struct OpenedCopy {
  explicit OpenedCopy(const orv::writer::Bytes& bytes)
      : temp(bytes, "container", ".orv"), file(new KZWin32File(KZString(temp.path.c_str()))) {
    opened = file.Open(0, 0);
  }
  TempBytesFile temp;
  ORVCompiledFile file;
  int32_t opened = 0;
};

}  // namespace orv::test
