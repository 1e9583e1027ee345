// Sounds for the media tests: WAVE files made by sox in the test run, read
// back as sox decodes them, hand-built RIFF bytes for damaged files, and an
// application whose resource manager serves files as sound resources.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "orvfile/resource_manager.h"
#include "tests/graphics/null_app.h"
#include "tests/orvfile/resource_fixture.h"
#include "tests/support/temp_tree.h"

namespace media_test {

using Bytes = std::vector<uint8_t>;

inline bool Sox(const std::string& arguments) {
  return std::system(("sox -q " + arguments + " 2>/dev/null").c_str()) == 0;
}

inline Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

inline uint32_t U32At(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The 16-bit samples of the "data" chunk of a PCM WAVE file.
inline std::vector<int16_t> Samples16(const std::string& path) {
  const Bytes b = ReadAll(path);
  std::vector<int16_t> out;
  for (size_t at = 12; at + 8 <= b.size();) {
    const size_t size = U32At(b, at + 4);
    if (std::memcmp(&b[at], "data", 4) == 0) {
      for (size_t i = at + 8; i + 1 < b.size() && i + 1 < at + 8 + size; i += 2)
        out.push_back(int16_t(b[i] | b[i + 1] << 8));
      break;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

// RIFF bytes built chunk by chunk.
class Riff {
 public:
  Riff& Chunk(const char* tag, const Bytes& data, int64_t sizeDelta = 0) {
    body.insert(body.end(), tag, tag + 4);
    Put32(uint32_t(int64_t(data.size()) + sizeDelta));
    body.insert(body.end(), data.begin(), data.end());
    if (data.size() & 1) body.push_back(0);
    return *this;
  }
  // A PCM "fmt " chunk of 16 bytes.
  Riff& Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t align = 0,
               uint32_t average = 0) {
    if (!align) align = uint16_t(channels * bits / 8);
    if (!average) average = rate * align;
    Bytes f;
    auto put16 = [&](uint16_t v) { f.push_back(uint8_t(v)), f.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(uint16_t(v)), put16(uint16_t(v >> 16)); };
    put16(tag), put16(channels), put32(rate), put32(average), put16(align), put16(bits);
    return Chunk("fmt ", f);
  }
  // The file: "RIFF", the size (the real one plus riffDelta), "WAVE", the chunks.
  Bytes Build(int64_t riffDelta = 0) const {
    Bytes out = {'R', 'I', 'F', 'F'};
    const uint32_t size = uint32_t(int64_t(body.size()) + 4 + riffDelta);
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(size >> (8 * i)));
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }

 private:
  void Put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) body.push_back(uint8_t(v >> (8 * i)));
  }
  Bytes body;
};

// Files of a folder of the test's own, served by a real resource manager.
class SoundFiles {
 public:
  std::string Path(const std::string& name) const { return tree.Path(name); }
  int32_t Resource(const std::string& name) {
    return app.manager.GetExternalResource(orv_test::External(tree.Path(name), orv::restype::kWave), 0, 0, 0);
  }
  int32_t Resource(const std::string& name, const Bytes& bytes) {
    WriteAll(tree.Path(name), bytes);
    return Resource(name);
  }

  TempTree tree;
  orv_test::FakeResourceServices services;
  orv::test::ResourceApp app;
};

}  // namespace media_test
