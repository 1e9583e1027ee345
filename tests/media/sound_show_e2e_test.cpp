// The real player, headless, makes its sound manager at start-up: a page
// whose wave and MIDI objects start when it is shown is heard in the
// recording of the mixed output, and falls silent when both have ended.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/objects/e2e_fixture.h"
#include "orvfile/resource_identifier.h"
#include "tools/midi_writer.h"
#include "tools/resource_records.h"
#include "tools/sound_records.h"

namespace {

namespace fs = std::filesystem;
namespace w = orv::writer;

// The recorded output's samples (16-bit stereo at 44 100 Hz): the data
// chunk of the WAVE file, found by walking its chunks.
std::vector<int16_t> RecordedSamples(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | uint32_t(bytes[at + 7]) << 24;
    if (std::string(bytes.begin() + long(at), bytes.begin() + long(at) + 4) == "data") {
      const size_t end = std::min<size_t>(bytes.size(), at + 8 + size);
      for (size_t i = at + 8; i + 1 < end; i += 2) samples.push_back(int16_t(bytes[i] | bytes[i + 1] << 8));
      break;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

// The loudest sample between two times (ms).
int32_t Peak(const std::vector<int16_t>& samples, int32_t fromMs, int32_t toMs) {
  int32_t peak = 0;
  const size_t first = size_t(fromMs) * 441 / 10 * 2, last = std::min(samples.size(), size_t(toMs) * 441 / 10 * 2);
  for (size_t i = first; i < last; ++i) peak = std::max(peak, std::abs(int32_t(samples[i])));
  return peak;
}

TEST(SoundShowE2E, APageWithSoundsIsHeardAndThenFallsSilent) {
  objects_e2e::Show show;
  const fs::path dir = orv::test::ScratchDir("media-e2e-sound-show");
  // A second of a tone made by sox, stored in the publication.
  const fs::path tone = dir / "tone.wav";
  ASSERT_EQ(std::system(("sox -q -n -r 22050 -b 16 -c 1 '" + tone.string() + "' synth 1 sine 440 vol 0.5").c_str()), 0);
  std::ifstream toneFile(tone, std::ios::binary);
  w::Bytes wave((std::istreambuf_iterator<char>(toneFile)), std::istreambuf_iterator<char>());
  w::AddInternalResourceData(show.Container(), 5, wave);
  w::SoundRecord plays;
  w::AddWaveObject(show.Page(), 10, plays, 5);
  // Four notes (2 s) beside the publication.
  ASSERT_TRUE(w::SaveBytes((dir / "TUNE.MID").string(), w::WriteMidiFile(w::ScaleTune(4))));
  w::AddMidiObject(show.Page(), 20, plays, "TUNE.MID", ORVExternalResourceIdentifier::kPublicationFolder);

  const fs::path player = orv::test::PlayerBeside(dir, show.Container());
  const fs::path recording = dir / "out.wav";
  const auto run = orv::test::RunProgram(player, {"/s"}, dir, "3500 quit\n",
                                         {{"ORV_DESKTOP", "800x600x24"}, {"ORV_AUDIO_OUT", recording.string()}});
  EXPECT_EQ(run.status, 0) << run.stderrText;
  const std::vector<int16_t> samples = RecordedSamples(recording);
  ASSERT_GT(samples.size(), size_t(3000) * 441 / 10 * 2) << run.stderrText;
  // Tone and tune together, then the tune alone, then nothing.
  EXPECT_GT(Peak(samples, 100, 900), 3000);
  EXPECT_GT(Peak(samples, 1200, 1800), 300);
  EXPECT_LT(Peak(samples, 2600, 3400), 50);
}

}  // namespace
