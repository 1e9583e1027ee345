// The mixed output of the real player, headless, recorded through
// ORV_AUDIO_OUT: each kind of WAVE file sox writes is heard as sox decodes
// it; a stop with a fade lowers the sound to silence at the fade's end; a
// set-volume action scales what follows.
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/media/wave_fixture.h"
#include "tests/objects/e2e_fixture.h"
#include "tools/sound_records.h"

namespace objects_e2e {
namespace {

constexpr uint32_t kSoundSlot = 40;
constexpr int32_t kWave = 10;
constexpr uint32_t kStop = 201, kSetVolume = 300;

// The recording is 16-bit stereo at 44 100 Hz from the run's start.
size_t SampleAt(int32_t ms) { return size_t(ms) * 441 / 10 * 2; }
int32_t MsOf(size_t sample) { return int32_t(sample / 2 * 10 / 441); }

int32_t Peak(const std::vector<int16_t>& s, int32_t fromMs, int32_t toMs) {
  int32_t peak = 0;
  for (size_t i = SampleAt(fromMs); i < std::min(s.size(), SampleAt(toMs)); ++i)
    peak = std::max(peak, std::abs(int32_t(s[i])));
  return peak;
}

size_t FirstSound(const std::vector<int16_t>& s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] != 0) return i;
  return s.size();
}

// A page whose wave object (kWave) plays the file from the start; its
// events (one auto-start trigger each) send the given sound actions.
struct SoundShow {
  explicit SoundShow(const std::string& wave, size_t events)
      : show(0x808080, 640, 480, 640, 480, {}, -1, 0, Indices(events)) {
    w::AddInternalResourceData(show.Container(), kSoundSlot, media_test::ReadAll(wave));
    w::SoundRecord record;
    record.flags = w::kSoundPlaysWhenShown | w::kSoundStopsWave;
    w::AddWaveObject(show.Page(), kWave, record, kSoundSlot);
    for (size_t i = 0; i < events; ++i) w::AddAutoStartTrigger(*show.PageEvents().map);
  }
  static std::vector<int16_t> Indices(size_t n) {
    std::vector<int16_t> v;
    for (size_t i = 0; i < n; ++i) v.push_back(int16_t(i));
    return v;
  }
  void Action(int32_t delay, w::SoundActionRecord a) {
    w::Folder& event = w::AddEvent(*show.PageEvents().events, {delay});
    a.common.target = w::Code8{w::kSoundCategory, w::kWaveObjectType, kWave};
    a.common.view = w::Code8{0, 3, 1};
    a.common.page = w::Code8{0, 4, 1};
    w::AddSoundAction(event, a, true);
  }
  // Plays until `quitAt` and answers the recording.
  std::vector<int16_t> Record(const TempTree& tree, const std::string& name, uint32_t quitAt) {
    const std::string recording = tree.Path(name + ".wav");
    Played p = Play(name, show.Container(), {quitAt}, {{"ORV_AUDIO_OUT", recording}});
    EXPECT_EQ(p.run.status, 0) << p.run.Joined() << p.run.stderrText;
    return media_test::Samples16(recording);
  }
  Show show;
};

struct KindCase {
  const char* name;
  const char* encoding;  // sox's output options
  int tolerance;         // per sample, against sox's decoding
};

class WaveKindsE2E : public testing::TestWithParam<KindCase> {};

TEST_P(WaveKindsE2E, TheRecordingIsTheFileAsSoxDecodesIt) {
  const KindCase& c = GetParam();
  TempTree tree;
  const std::string wave = tree.Path("tone.wav"), decoded = tree.Path("decoded.wav");
  // Starting at its peak, so the recording shows where it begins.
  ASSERT_TRUE(media_test::Sox(std::string("-n -r 44100 ") + c.encoding + " " + wave + " synth 0.6 sine 440 0 25"));
  ASSERT_TRUE(media_test::Sox(wave + " -r 44100 -c 2 -b 16 -e signed-integer " + decoded));
  const std::vector<int16_t> expected = media_test::Samples16(decoded);
  ASSERT_GT(expected.size(), SampleAt(500));

  SoundShow s(wave, 0);
  const std::vector<int16_t> recorded = s.Record(tree, c.name, 1200);
  const size_t first = FirstSound(recorded);
  ASSERT_GE(recorded.size(), first + expected.size());
  EXPECT_LT(MsOf(first), 100);  // the page's sound starts with the page
  int worst = 0;
  size_t worstAt = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const int d = std::abs(recorded[first + i] - expected[i]);
    if (d > worst) worst = d, worstAt = i;
  }
  EXPECT_LE(worst, c.tolerance) << "at sample " << worstAt << " of " << expected.size();
  // The length is the file's: nothing after it.
  EXPECT_EQ(Peak(recorded, MsOf(first + expected.size()) + 2, 1150), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WaveKindsE2E,
                         testing::Values(KindCase{"Pcm8Mono", "-c 1 -b 8 -e unsigned-integer", 0},
                                         KindCase{"Pcm16Stereo", "-c 2 -b 16", 0},
                                         // Decoders round ADPCM steps differently: within 0.4% of full scale.
                                         KindCase{"ImaAdpcm", "-c 2 -e ima-adpcm", 128},
                                         KindCase{"MsAdpcm", "-c 2 -e ms-adpcm", 128}),
                         [](const testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

// The recording of a 4 s tone at half of full scale (44.1 kHz stereo) with
// the given actions at their delays; full scale until the first.
using Timed = std::vector<std::pair<int32_t, w::SoundActionRecord>>;
std::vector<int16_t> HalfScaleTone(const char* name, const Timed& actions, uint32_t quitAt) {
  TempTree tree;
  const std::string wave = tree.Path("long.wav");
  EXPECT_TRUE(media_test::Sox("-n -r 44100 -c 2 -b 16 " + wave + " synth 4 sine 440 vol 0.5"));
  SoundShow s(wave, actions.size());
  for (const auto& [delay, action] : actions) s.Action(delay, action);
  std::vector<int16_t> out = s.Record(tree, name, quitAt);
  EXPECT_GT(out.size(), SampleAt(int32_t(quitAt) - 100));
  EXPECT_NEAR(Peak(out, 300, 900), 16384, 200);
  out.resize(std::max(out.size(), SampleAt(int32_t(quitAt))));
  return out;
}

w::SoundActionRecord Verb(uint32_t code, int32_t fadeTime, int16_t volume = 100) {
  w::SoundActionRecord a;
  a.common.code = code;
  a.fadeTime = fadeTime;
  a.volume = volume;
  return a;
}

TEST(WaveOutputE2E, AStopWithAFadeFallsToSilenceWhenTheFadeEnds) {
  const std::vector<int16_t> out = HalfScaleTone("fade-stop", {{1000, Verb(kStop, 1000)}}, 3500);
  const int32_t full = Peak(out, 300, 900);
  // Falling, window by window, from the fade's start.
  int32_t last = full;
  for (int32_t t = 1100; t < 2000; t += 100) {
    const int32_t p = Peak(out, t, t + 100);
    EXPECT_LE(p, last) << "at " << t << " ms";
    last = p;
  }
  const int32_t middle = Peak(out, 1450, 1550);
  EXPECT_GT(middle, full / 4);
  EXPECT_LT(middle, full * 3 / 4);
  // Silent from the fade's end (the event falls on the queue's grid, the
  // fade steps every 100 ms), never before it, and nothing after.
  size_t lastSound = out.size();
  while (lastSound > 0 && out[lastSound - 1] == 0) --lastSound;
  EXPECT_GE(MsOf(lastSound), 1850);
  EXPECT_LE(MsOf(lastSound), 2200);
}

TEST(WaveOutputE2E, ASetVolumeScalesTheOutputFromItsTime) {
  const std::vector<int16_t> out =
      HalfScaleTone("set-volume", {{1000, Verb(kSetVolume, 0, 50)}, {2000, Verb(kSetVolume, 0, 25)}}, 3000);
  const double full = Peak(out, 300, 900);
  EXPECT_NEAR(Peak(out, 1200, 1900) / full, 0.50, 0.01);
  EXPECT_NEAR(Peak(out, 2200, 2900) / full, 0.25, 0.01);
}

}  // namespace
}  // namespace objects_e2e
