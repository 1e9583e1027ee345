// AVI files for the video stream tests, made by ffmpeg once per run, with
// ffmpeg's own decoding of their frames and of their sound tracks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/platform/vfw/avi_files.h"

namespace avi_video_test {

using orv::test::AviFile;
using orv::test::AviKind;

// Picture kinds with and without sound; the sound of the last ones is at
// the output's rate, so it reaches the recording unchanged.
const AviKind kKinds[] = {
    {"kz_raw24", "-c:v rawvideo -pix_fmt bgr24", 10, "", 0, 0},
    {"kz_pal8", "-c:v rawvideo -pix_fmt pal8", 10, "", 0, 0},
    {"kz_pal8_u8", "-c:v rawvideo -pix_fmt pal8", 12, "pcm_u8", 11025, 1},
    {"kz_msvideo1", "-c:v msvideo1", 15, "", 0, 0},
    {"kz_cinepak_s16", "-c:v cinepak", 12, "pcm_s16le", 22050, 2},
    {"kz_raw24_30fps", "-c:v rawvideo -pix_fmt bgr24", 30, "pcm_s16le", 22050, 1},
    {"kz_msvideo1_s16_44k", "-c:v msvideo1", 15, "pcm_s16le", 44100, 2},
    {"kz_raw24_u8_44k", "-c:v rawvideo -pix_fmt bgr24", 15, "pcm_u8", 44100, 1},
    {"kz_raw24_ima_44k", "-c:v rawvideo -pix_fmt bgr24", 15, "adpcm_ima_wav", 44100, 2},
};

inline const AviKind& Kind(const std::string& name) {
  for (const AviKind& k : kKinds)
    if (name == k.name) return k;
  ADD_FAILURE() << "no kind " << name;
  return kKinds[0];
}

inline const AviFile& File(const std::string& name) { return orv::test::MadeAvi(Kind(name)); }

// A file of sound alone: a second of a 441 Hz tone.
inline std::string SoundOnlyFile(int sampleRate) {
  const std::string path = orv::test::VideoPath("kz_sound_only_" + std::to_string(sampleRate) + ".avi");
  EXPECT_TRUE(orv::test::Ffmpeg("-f lavfi -i sine=frequency=441:sample_rate=" + std::to_string(sampleRate) +
                                ":duration=1 -c:a pcm_s16le " + path));
  return path;
}

// ffmpeg's decoding of the file's sound track as PCM of `bits` bits, its
// channels and rate kept.
inline std::vector<uint8_t> DecodedSound(const std::string& path, int bits) {
  const std::string raw = path + ".sound.raw";
  const std::string to = bits == 16 ? "-f s16le -acodec pcm_s16le" : "-f u8 -acodec pcm_u8";
  std::vector<uint8_t> bytes;
  if (orv::test::Ffmpeg("-i " + path + " -map 0:a " + to + " " + raw)) bytes = orv::test::ReadBytes(raw);
  std::remove(raw.c_str());
  return bytes;
}

}  // namespace avi_video_test
