// AVI files for the video tests: made by ffmpeg in the test run, with
// ffmpeg's own decoding of their frames and the sound they were made from.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/platform/audio/sound_files.h"

namespace orv::test {

inline std::string VideoPath(const std::string& name) {
  return testing::TempDir() + "vfw_" + std::to_string(getpid()) + "_" + name;
}

inline bool Ffmpeg(const std::string& args) {
  std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y " + args + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// One kind of test file: the video codec and pixel format, and the sound
// (ffmpeg's PCM codec, rate and channels; none when empty).
struct AviKind {
  const char* name;
  const char* video;  // ffmpeg's output options for the picture
  int rate;           // frames per second
  const char* audio;  // "pcm_u8" or "pcm_s16le", or ""
  int sampleRate;
  int channels;
};

struct AviFile {
  std::string path;
  WaveFile sound;  // the PCM the sound track was made from
};

constexpr int kAviWidth = 64, kAviHeight = 48, kAviFrames = 12;

// A test picture moving over the frames, with a sine tone when asked.
inline bool MakeAvi(const AviKind& kind, AviFile* out) {
  out->path = VideoPath(std::string(kind.name) + ".avi");
  // The picture ends on its own after kAviFrames frames: an output cut at
  // a frame count would drop the sound ffmpeg's input threads had not yet
  // handed over.
  const int us = kAviFrames * 1000000 / kind.rate;
  char duration[32];
  std::snprintf(duration, sizeof duration, "%d.%06d", us / 1000000, us % 1000000);
  std::string input = "-f lavfi -i testsrc=size=" + std::to_string(kAviWidth) + "x" + std::to_string(kAviHeight) +
                      ":rate=" + std::to_string(kind.rate) + ":duration=" + duration + " ";
  if (!*kind.audio) return Ffmpeg(input + kind.video + " " + out->path);
  std::string wav = VideoPath(std::string(kind.name) + ".wav");
  // Shorter than the picture, so that all of it is muxed.
  double seconds = 0.75 * kAviFrames / kind.rate;
  if (!Ffmpeg("-f lavfi -i sine=frequency=441:sample_rate=" + std::to_string(kind.sampleRate) + " -ac " +
              std::to_string(kind.channels) + " -t " + std::to_string(seconds) + " -c:a " + kind.audio + " " + wav))
    return false;
  bool ok = ReadWave(wav, &out->sound) &&
            Ffmpeg(input + "-i " + wav + " " + kind.video + " -c:a copy " + out->path);
  std::remove(wav.c_str());
  return ok;
}

// The file of a kind, made once for the whole run and removed at its end.
inline const AviFile& MadeAvi(const AviKind& kind) {
  struct MadeFiles {
    std::map<std::string, AviFile> files;
    ~MadeFiles() {
      for (auto& [name, file] : files) std::remove(file.path.c_str());
    }
  };
  static MadeFiles made;
  auto found = made.files.find(kind.name);
  if (found != made.files.end()) return found->second;
  AviFile file;
  EXPECT_TRUE(MakeAvi(kind, &file)) << kind.name;
  return made.files[kind.name] = file;
}

// ffmpeg's decoding of frame `n` of any video, top-down BGR rows without
// padding.
inline std::vector<uint8_t> ReferenceFrame(const std::string& path, int n) {
  // Beside the tests' own files, wherever the video is.
  std::string raw = VideoPath("reference_" + std::to_string(n) + ".bgr");
  std::vector<uint8_t> bytes;
  if (Ffmpeg("-i '" + path + "' -vf 'select=eq(n\\," + std::to_string(n) + ")' -frames:v 1 -f rawvideo -pix_fmt bgr24 " +
             raw))
    bytes = ReadBytes(raw);
  std::remove(raw.c_str());
  return bytes;
}

}  // namespace orv::test
