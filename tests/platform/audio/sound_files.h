// Sound files for the audio tests: made by sox in the test run, read back
// with a small RIFF reader of the tests' own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/mm/wave_format.h"

namespace orv::test {

struct WaveFile {
  std::vector<uint8_t> format;  // the whole "fmt " chunk (a WAVEFORMATEX and its extra bytes)
  std::vector<uint8_t> data;
  const WAVEFORMATEX& Format() const { return *reinterpret_cast<const WAVEFORMATEX*>(format.data()); }
  // Interleaved 16-bit samples of a PCM 16 file.
  std::vector<int16_t> Samples() const {
    std::vector<int16_t> s(data.size() / 2);
    std::memcpy(s.data(), data.data(), s.size() * 2);
    return s;
  }
};

inline uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// False when the file is not a RIFF WAVE with "fmt " and "data".
inline bool ReadWave(const std::string& path, WaveFile* out) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) return false;
  size_t at = 12;
  bool fmt = false, data = false;
  while (at + 8 <= b.size()) {
    uint32_t size = Le32(b.data() + at + 4);
    size_t body = at + 8;
    size_t end = std::min(b.size(), body + size_t(size));
    if (!std::memcmp(b.data() + at, "fmt ", 4)) {
      out->format.assign(b.begin() + body, b.begin() + end);
      if (out->format.size() < sizeof(WAVEFORMATEX)) out->format.resize(sizeof(WAVEFORMATEX), 0);
      fmt = true;
    } else if (!std::memcmp(b.data() + at, "data", 4)) {
      out->data.assign(b.begin() + body, b.begin() + end);
      data = true;
    }
    at = body + size + (size & 1);
  }
  return fmt && data;
}

// A path in the test's temporary folder.
inline std::string SoundPath(const std::string& name) {
  return testing::TempDir() + "audio_" + std::to_string(getpid()) + "_" + name;
}

// Runs sox with `args` (paths in the tests' own temporary folder).
inline bool Sox(const std::string& args) {
  std::string command = "sox -D " + args + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// Makes a sound with sox (`make`: sox's arguments, "%s" where the file
// goes) and sox's own decoding of it (`decode`: the output's options);
// reads both and removes the files.
inline bool MakeWithReference(const std::string& name, const std::string& make, const std::string& decode,
                              WaveFile* wave, WaveFile* reference) {
  std::string source = SoundPath(name + ".wav");
  std::string decoded = SoundPath(name + "_ref.wav");
  std::string args = make;
  for (size_t at; (at = args.find("%s")) != std::string::npos;) args.replace(at, 2, source);
  bool ok = Sox(args) && Sox(source + " " + decode + " " + decoded) && ReadWave(source, wave) &&
            ReadWave(decoded, reference);
  std::remove(source.c_str());
  std::remove(decoded.c_str());
  return ok;
}

}  // namespace orv::test
