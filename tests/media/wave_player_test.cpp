// The wave player streaming sox's files through the headless wave-out: the
// mixed output, recorded, matches sox's own decoding of the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "media/wave_player.h"
#include "media/wave_source.h"
#include "platform/backend/audio.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/time.h"
#include "runtime/update_controller.h"
#include "tests/media/wave_player_fixture.h"

namespace media_test {
namespace {

// Both files are made at the output's 44 100 Hz, so nothing is resampled and the tolerance can be
// 0. Play only opens and prepares the sound; Record starts it, runs the loop until it ends and
// reads the recording back. The refill in the second case comes from the source's plan of eight
// one-second buffers: 9.5 s do not fit in 8 s.
TEST_F(WavePlayerTest, PcmStreamsSampleForSample) {
  struct Case {
    const char* name;
    const char* options;
    double seconds;
  };
  // The stereo sound is longer than the ring: its buffers are refilled.
  const Case cases[] = {{"u8.wav", "-c 1 -b 8 -e unsigned-integer", 2.5}, {"s16.wav", "-c 2 -b 16", 9.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Make(c.name, c.options, c.seconds);
    ORVResourceWaveSource source(files.Resource(c.name));
    ORVWavePlayer player(&controller);
    ASSERT_GT(player.GetDeviceCount(), 0);
    ASSERT_TRUE(player.Play(&source, 0, 0, -1));
    const std::vector<int16_t> recorded = Record(player);
    EXPECT_TRUE(player.IsFinished());
    EXPECT_FALSE(player.IsPlaying());
    ExpectSamples(recorded, Decoded(path), 0);
    player.Close();
    EXPECT_EQ(source.GetFormat(), nullptr) << "Close closes the source";
  }
}

TEST_F(WavePlayerTest, AdpcmStreamsCloseToSoxsDecoding) {
  for (const char* encoding : {"ima-adpcm", "ms-adpcm"}) {
    SCOPED_TRACE(encoding);
    const std::string name = std::string(encoding) + ".wav";
    const std::string path = Make(name, "-c 2 -e " + std::string(encoding), 3);
    ORVResourceWaveSource source(files.Resource(name));
    ORVWavePlayer player(&controller);
    ASSERT_TRUE(player.Play(&source, 0, 0, -1));
    const std::vector<int16_t> recorded = Record(player);
    EXPECT_TRUE(player.IsFinished());
    const std::vector<int16_t> expected = Decoded(path);
    // 44100 * 2 * 29 / 10 is 255 780 samples, or 2.9 s of stereo. ExpectSamples compares only as
    // many samples as it is given, so a decoding that came out short would otherwise let a broken
    // recording pass.
    ASSERT_GT(expected.size(), 44100u * 2 * 29 / 10);
    // Decoders of ADPCM round their steps differently: within 0.4% of full scale.
    ExpectSamples(recorded, expected, 128);
  }
}

TEST_F(WavePlayerTest, PlaysTheRangeAskedFor) {
  const std::string path = Make("range.wav", "-c 2 -b 16", 3);
  const std::vector<int16_t> all = Decoded(path);
  // One millisecond is 44.1 frames, so the product is taken before the division to stay in whole
  // numbers: 1500 ms gives 1500 * 441 / 10 = 66 150 frames, then times 2 channels = 132 300
  // samples.
  auto from = [&](size_t ms, size_t toMs) {
    return std::vector<int16_t>(all.begin() + long(ms * 441 / 10 * 2), all.begin() + long(toMs * 441 / 10 * 2));
  };
  struct Case {
    int32_t start, end;
    bool plays;
    size_t expectFrom, expectTo;  // ms of the file
  };
  // The data is 3000 ms long, and a start exactly there is still accepted: it plays an empty range
  // and finishes, while 3500 is refused. An end of -1 means the end of the data, and a larger end
  // such as 9000 is cut back to it.
  const Case cases[] = {
      {1000, 1000, false, 0, 0},   // an end not above the start
      {1000, 500, false, 0, 0},
      {3500, -1, false, 0, 0},     // a start past the data
      {-10, -1, false, 0, 0},
      {1000, -1, true, 1000, 3000},
      {500, 1500, true, 500, 1500},
      {2000, 9000, true, 2000, 3000},  // an end past the data: to the end
      {3000, -1, true, 3000, 3000},    // nothing left: ends at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
    ORVResourceWaveSource source(files.Resource("range.wav"));
    ORVWavePlayer player(&controller);
    ASSERT_EQ(player.Play(&source, 0, c.start, c.end), c.plays ? TRUE : FALSE);
    // A refused play must leave nothing open, so the player and the source are both checked before
    // the next case; there is nothing to record.
    if (!c.plays) {
      EXPECT_EQ(source.GetFormat(), nullptr) << "a refused play leaves the source closed";
      EXPECT_FALSE(player.IsOpen());
      continue;
    }
    const std::vector<int16_t> recorded = Record(player);
    EXPECT_TRUE(player.IsFinished());
    ExpectSamples(recorded, from(c.expectFrom, c.expectTo), 0);
  }
}

TEST_F(WavePlayerTest, LoopsPlayTheRangeAgainFromTheStartByte) {
  const std::string path = Make("loop.wav", "-c 2 -b 16", 2.5);
  const std::vector<int16_t> once = Decoded(path);
  std::vector<int16_t> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  ORVResourceWaveSource source(files.Resource("loop.wav"));
  ORVWavePlayer player(&controller);
  // The second argument counts repeats, not passes: 1 plays the range twice, which is why the
  // expected samples are the file joined to itself with no gap.
  ASSERT_TRUE(player.Play(&source, 1, 0, -1));
  const uint32_t started = timeGetTime();
  ExpectSamples(Record(player), twice, 0);
  // The end is found once the last buffer is back: within a refill step.
  EXPECT_GE(timeGetTime() - started, 5000u);
  // Two passes of 2.5 s make 5000 ms. Pump advances the clock 10 ms at a time, so the end may be
  // noticed up to two steps late.
  EXPECT_LE(timeGetTime() - started, 5000u + 20);

  // A second pass from one second on repeats only that part.
  const std::vector<int16_t> tail(once.begin() + 44100 * 2, once.end());
  std::vector<int16_t> tails = tail;
  tails.insert(tails.end(), tail.begin(), tail.end());
  // The player is used again without a Close after it finished. The tail is 1.5 s long and is
  // heard twice; a loop that went back to byte 0 would bring in the first second and fail the
  // comparison.
  ASSERT_TRUE(player.Play(&source, 1, 1000, -1));
  ExpectSamples(Record(player), tails, 0);
}

TEST_F(WavePlayerTest, EndlessLoopsPlayUntilStopped) {
  Make("endless.wav", "-c 1 -b 16", 0.3);
  ORVResourceWaveSource source(files.Resource("endless.wav"));
  ORVWavePlayer player(&controller);
  ASSERT_TRUE(player.Play(&source, -1, 0, -1));
  player.Start();
  // The sound never ends by itself, so Pump returns on its time limit, after about thirteen passes
  // of 0.3 s.
  Pump(player, 4000);
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_FALSE(player.IsFinished());
  const uint32_t position = player.GetPosition();
  // The position adds up over the passes. If it began again with each loop, it could not exceed
  // 300.
  EXPECT_GE(position, 3900u);
  EXPECT_LE(position, 4020u);
  player.Stop();
  EXPECT_FALSE(player.IsFinished()) << "stopped, not ended";
  EXPECT_EQ(player.GetPosition(), 0u);
}

TEST_F(WavePlayerTest, StoppingLeavesNoDoneMessageBehind) {
  Make("stop.wav", "-c 2 -b 16", 5);
  ORVResourceWaveSource source(files.Resource("stop.wav"));
  ORVWavePlayer player(&controller);
  ASSERT_TRUE(player.Play(&source, 0, 0, -1));
  player.Start();
  Step(1500);  // one buffer back, seven queued
  ASSERT_TRUE(player.IsPlaying());
  // Sleep moves the clock without dispatching, so the second buffer, done at 2000 ms, leaves its
  // message in the queue. Stop has to take it out, or the loop of the next play would dispatch a
  // message that belongs to this one.
  Sleep(1000);  // another done, not yet dispatched
  player.Stop();
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, player.GetWindow(), MM_WOM_DONE, MM_WOM_DONE, PM_NOREMOVE));
  EXPECT_TRUE(source.GetFormat() != nullptr) << "the source stays open until Close";
  // Played again after the stop, it starts afresh.
  const std::string path = files.Path("stop.wav");
  ASSERT_TRUE(player.Play(&source, 0, 4000, -1));
  ExpectSamples(Record(player), [&] {
    const std::vector<int16_t> all = Decoded(path);
    return std::vector<int16_t>(all.begin() + 44100 * 4 * 2, all.end());
  }(), 0);
}

// Either way of refilling keeps the sound going on its own.
TEST_F(WavePlayerTest, RefillsFromDoneMessagesAloneAndFromUpdatesAlone) {
  // Ten seconds are more than the ring holds, so the sound can only be complete if buffers were
  // refilled on the way.
  const std::string path = Make("refill.wav", "-c 2 -b 16", 10);
  const std::vector<int16_t> expected = Decoded(path);
  for (bool messages : {true, false}) {
    SCOPED_TRACE(messages ? "done messages" : "updates");
    ORVResourceWaveSource source(files.Resource("refill.wav"));
    ORVWavePlayer player(&controller);
    ASSERT_TRUE(player.Play(&source, 0, 0, -1));
    const std::string out = files.Path("refill-recorded.wav");
    ASSERT_TRUE(audio::RecordTo(out.c_str()));
    player.Start();
    // This replaces Record, whose loop both dispatches messages and runs the updates. The limit of
    // 1200 steps of 10 ms is 12 s, two more than the sound needs, so a stalled player fails the
    // test instead of hanging it.
    for (int i = 0; i < 1200 && player.IsPlaying(); ++i) {
      Sleep(10);
      MSG msg;
      if (messages) {
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      } else {
        // The done messages are taken off the queue and dropped, so that only the controller's
        // updates can refill the ring.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        controller.Run();
      }
    }
    audio::RecordTo("");
    EXPECT_TRUE(player.IsFinished());
    ExpectSamples(Samples16(out), expected, 0);
  }
}

// A sound whose file loses its data while it plays ends where the data
// ends instead of playing silence for ever.
TEST_F(WavePlayerTest, DataThatCannotBeReadEndsTheSound) {
  Make("vanish.wav", "-c 2 -b 16", 10);
  ORVResourceWaveSource source(files.Resource("vanish.wav"));
  ORVWavePlayer player(&controller);
  ASSERT_TRUE(player.Play(&source, 2, 0, -1));
  player.Start();
  Step(1500);  // seconds 0 to 9 are read
  const Bytes all = ReadAll(files.Path("vanish.wav"));
  // Keeps the 44 header bytes and nine seconds at 176 400 bytes each (44 100 frames of 4 bytes).
  // That is what has been read by now: eight buffers at the start and one refill after the first
  // second. The next read is the first to find its data gone.
  WriteAll(files.Path("vanish.wav"), Bytes(all.begin(), all.begin() + 44 + 176400 * 9));
  Pump(player, 40000);
  EXPECT_TRUE(player.IsFinished());
  // Pump gives up only 40 s after the 1.5 s already played, so a clock below 40 000 shows that the
  // player ended the sound itself.
  EXPECT_LT(timeGetTime(), 40000u);
}

// A source of another kind whose format would make the ring divide by zero.
class ZeroRateSource : public ORVWaveSource {
 public:
  BOOL Open() override { return TRUE; }
  void Close() override { closed = true; }
  void GetBufferPlan(int32_t& count, int32_t& bytes) override { count = 8, bytes = 0; }
  const WAVEFORMATEX* GetFormat() override { return &format; }
  uint32_t GetDataSize() override { return sizeof(data); }
  // Lends the bytes from the offset on and cuts the length to what is left: offset 60 with length
  // 10 gives 4. The offset must not exceed 64, since the subtraction is unsigned. One fixed handle
  // is enough because Unlock has nothing to release.
  int32_t Lock(uint32_t offset, const uint8_t*& bytes, uint32_t& length) override {
    bytes = data + offset;
    length = std::min<uint32_t>(length, sizeof(data) - offset);
    return 1;
  }
  void Unlock(int32_t) override {}
  ORVWaveSource* Clone() override { return new ZeroRateSource; }
  // Only the average byte rate, the fourth value, is 0; the other fields describe ordinary 8-bit
  // mono at 8000 Hz, so a refusal can be put down to that field.
  WAVEFORMATEX format{1, 1, 8000, 0, 1, 8, 0};
  uint8_t data[64] = {};
  bool closed = false;
};

// The source itself opens without complaint, so the refusal has to come from the player, which
// must then also close what it opened.
TEST_F(WavePlayerTest, AFormatWithoutAByteRateIsRefused) {
  ZeroRateSource source;
  ORVWavePlayer player(&controller);
  EXPECT_FALSE(player.Play(&source, 0, 0, -1));
  EXPECT_TRUE(source.closed);
  EXPECT_FALSE(player.IsOpen());
}

TEST_F(WavePlayerTest, GetPositionCountsFromThePlaysStart) {
  Make("position.wav", "-c 2 -b 16", 4);
  ORVResourceWaveSource source(files.Resource("position.wav"));
  ORVWavePlayer player(&controller);
  EXPECT_EQ(player.GetPosition(), 0u) << "closed";
  ASSERT_TRUE(player.Play(&source, 0, 2000, -1));
  EXPECT_EQ(player.GetPosition(), 0u) << "open, not started";
  player.Start();
  Step(500);
  // Play began at 2000 ms of the file, yet the position is 500: it measures the time played, not
  // the place in the file.
  EXPECT_NEAR(double(player.GetPosition()), 500.0, 2.0);
  Step(700);
  EXPECT_NEAR(double(player.GetPosition()), 1200.0, 2.0);
  // After 1200 ms, 800 ms of the two-second range remain, well within the limit, so the loop stops
  // because the sound ended.
  Pump(player, 5000);
  EXPECT_EQ(player.GetPosition(), 0u) << "finished";
}

}  // namespace
}  // namespace media_test
