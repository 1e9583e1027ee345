// MIDI files from the writer read back with times worked out by hand from
// their tempo maps; damaged files are refused or cut where they break.
#include "platform/mm/midi_file.h"

#include <gtest/gtest.h>

#include "tools/midi_writer.h"

namespace {

namespace w = orv::writer;
using orv::platform::MidiEvent;
using orv::platform::MidiFile;

MidiFile Read(const w::Bytes& bytes) {
  MidiFile file;
  std::string error;
  EXPECT_TRUE(file.Parse(bytes.data(), bytes.size(), &error)) << error;
  return file;
}

std::vector<uint64_t> NoteOnTimes(const MidiFile& file) {
  std::vector<uint64_t> times;
  for (const MidiEvent& e : file.Events()) {
    if ((e.status & 0xF0) == 0x90) times.push_back(e.timeUs);
  }
  return times;
}

// 480 ticks a quarter: two quarters at 500000 us (1 s), then 250000 us a
// quarter from tick 960; the track ends at tick 1920.
w::MidiSong TempoChangeSong() {
  w::MidiSong song;
  song.format = 0;
  w::MidiTrack t;
  t.Tempo(0, 500000);
  t.Tempo(960, 250000);
  t.Note(0, 240, 0, 60);     // 0 ms
  t.Note(480, 240, 0, 62);   // 500 ms
  t.Note(1200, 240, 0, 64);  // 1000 + 240 x 250000 / 480 us = 1125 ms
  t.End(1920);               // 1000 + 500 = 1500 ms
  song.tracks.push_back(t);
  return song;
}

TEST(MidiFile, TimesFollowTheTempoMap) {
  MidiFile file = Read(w::WriteMidiFile(TempoChangeSong()));
  EXPECT_EQ(file.LengthMs(), 1500u);
  EXPECT_EQ(file.LengthUs(), 1500000u);
  EXPECT_EQ(NoteOnTimes(file), (std::vector<uint64_t>{0, 500000, 1125000}));
  EXPECT_EQ(file.TempoAt(999999), 500000u);
  EXPECT_EQ(file.TempoAt(1000000), 250000u);
}

TEST(MidiFile, RunningStatusReadsAsFullStatus) {
  w::MidiSong song = TempoChangeSong();
  for (uint8_t controller : {7, 10, 91}) song.tracks[0].Controller(0, 3, controller, 64);
  song.runningStatus = false;
  w::Bytes full = w::WriteMidiFile(song);
  song.runningStatus = true;
  w::Bytes running = w::WriteMidiFile(song);
  ASSERT_LT(running.size(), full.size());
  MidiFile a = Read(full), b = Read(running);
  ASSERT_EQ(a.Events().size(), b.Events().size());
  ASSERT_EQ(a.Events().size(), 9u);
  for (size_t i = 0; i < a.Events().size(); ++i) {
    EXPECT_EQ(a.Events()[i].status, b.Events()[i].status);
    EXPECT_EQ(a.Events()[i].data1, b.Events()[i].data1);
    EXPECT_EQ(a.Events()[i].data2, b.Events()[i].data2);
    EXPECT_EQ(a.Events()[i].timeUs, b.Events()[i].timeUs);
  }
}

TEST(MidiFile, FormatOneMergesTracksAndTakesTempoFromAnyTrack) {
  w::MidiSong song;
  song.tracks.resize(3);
  song.tracks[0].Tempo(0, 600000);  // 1250 us a tick
  song.tracks[0].End(480);
  song.tracks[1].Note(960, 480, 1, 50);  // 1200 ms
  song.tracks[1].End(2400);              // the longest track: see below
  song.tracks[2].Tempo(1440, 300000);    // a tempo change outside the first track
  song.tracks[2].Note(960, 10, 2, 70);   // same tick as track 1: after it
  song.tracks[2].Note(1920, 10, 2, 72);  // 1800 ms + 480 x 625 us = 2100 ms
  MidiFile file = Read(w::WriteMidiFile(song));
  EXPECT_EQ(file.TrackCount(), 3);
  // 1440 x 1250 us = 1800 ms, then 960 x 625 us = 600 ms.
  EXPECT_EQ(file.LengthMs(), 2400u);
  EXPECT_EQ(NoteOnTimes(file), (std::vector<uint64_t>{1200000, 1200000, 2100000}));
  EXPECT_EQ(file.Events()[0].data1, 50);
  EXPECT_EQ(file.Events()[1].data1, 70);
}

TEST(MidiFile, RoundingDoesNotPileUpOverManySmallSteps) {
  // 333333 us a quarter over 96 ticks: one tick is 3472.22 us.
  w::MidiSong song;
  song.format = 0;
  song.division = 96;
  w::MidiTrack t;
  t.Tempo(0, 333333);
  for (uint32_t tick = 1; tick <= 1000; ++tick) t.Note(tick, 0, 0, 60, 1);
  song.tracks.push_back(t);
  MidiFile file = Read(w::WriteMidiFile(song));
  std::vector<uint64_t> times = NoteOnTimes(file);
  ASSERT_EQ(times.size(), 1000u);
  EXPECT_EQ(times[0], 3472u);                    // 333333 / 96
  EXPECT_EQ(times[999], 3472218u);               // 1000 x 333333 / 96 = 3472218.75
  EXPECT_EQ(file.LengthUs(), 3472218u);
}

TEST(MidiFile, SmpteTiming) {
  struct Case {
    uint16_t division;
    uint32_t tick;
    uint64_t us;
  } cases[] = {
      {0xE728, 2500, 2500000},  // 25 frames x 40 ticks: 1000 ticks a second
      {0xE850, 48, 25000},      // 24 frames x 80 ticks
      {0xE20A, 300, 1000000},   // 30 frames x 10 ticks
      {0xE30A, 300, 1001000},   // 30 drop-frame: 29.97 frames a second
  };
  for (const Case& c : cases) {
    w::MidiSong song;
    song.format = 0;
    song.division = c.division;
    w::MidiTrack t;
    t.Tempo(0, 100000);  // no effect on SMPTE timing
    t.Note(c.tick, 0, 0, 60);
    song.tracks.push_back(t);
    MidiFile file = Read(w::WriteMidiFile(song));
    EXPECT_EQ(NoteOnTimes(file), std::vector<uint64_t>{c.us}) << std::hex << c.division;
    EXPECT_GT(file.FramesPerSecond(), 0);
  }
}

TEST(MidiFile, RmidWrapperHoldsTheSameSong) {
  w::Bytes plain = w::WriteMidiFile(TempoChangeSong());
  MidiFile wrapped = Read(w::WrapRmid(plain));
  EXPECT_EQ(wrapped.LengthMs(), 1500u);
  EXPECT_EQ(NoteOnTimes(wrapped).size(), 3u);
}

TEST(MidiFile, SysexAndMetaEventsCancelRunningStatus) {
  w::MidiSong song;
  song.format = 0;
  w::MidiTrack t;
  t.Note(0, 0, 0, 60);
  t.Raw(0, {0xF0, 0x02, 0x01, 0xF7});
  // A data byte after the sysex has no status to repeat: the track ends.
  t.Raw(10, {0x3C, 0x40});
  song.tracks.push_back(t);
  song.runningStatus = false;
  MidiFile file = Read(w::WriteMidiFile(song));
  EXPECT_EQ(file.Events().size(), 2u);
  EXPECT_EQ(file.LengthUs(), 0u);
}

// Cut short or lying files: what lies before the damage plays; a file
// with nothing playable is refused.
TEST(MidiFile, DamagedFiles) {
  const w::Bytes good = w::WriteMidiFile(TempoChangeSong());
  struct Case {
    const char* name;
    w::Bytes bytes;
    bool reads;
    size_t events;  // when it reads
  };
  auto with = [&](size_t at, std::initializer_list<uint8_t> patch) {
    w::Bytes b = good;
    std::copy(patch.begin(), patch.end(), b.begin() + at);
    return b;
  };
  auto cut = [&](size_t size) { return w::Bytes(good.begin(), good.begin() + size); };
  // Header 14 bytes, track header 8: events start at 22. The first event:
  // the tempo at 22..28, then the first note on at 29..32.
  w::Bytes longTrack = good;
  longTrack.push_back(0x00);
  // One tick of 16.7 s, 2^28 - 1 ticks in: far past 32-bit milliseconds.
  w::Bytes hugeDeltas = w::WriteMidiFile([] {
    w::MidiSong s;
    s.format = 0;
    s.division = 1;
    w::MidiTrack t;
    t.Tempo(0, 0xFFFFFF);
    t.Raw(0x0FFFFFFF, {0xFF, 0x01, 0x00});
    s.tracks.push_back(t);
    return s;
  }());
  Case cases[] = {
      {"empty", {}, false, 0},
      {"header cut", cut(10), false, 0},
      {"not a MIDI file", with(0, {'R', 'I', 'F', 'F'}), false, 0},
      {"header longer than the file", with(4, {0x7F, 0xFF, 0xFF, 0xFF}), false, 0},
      {"format 2", with(9, {2}), false, 0},
      {"no tracks declared", with(10, {0, 0}), false, 0},
      {"zero division", with(12, {0, 0}), false, 0},
      {"SMPTE with 23 frames", with(12, {0xE9, 0x28}), false, 0},
      {"SMPTE with no ticks a frame", with(12, {0xE7, 0x00}), false, 0},
      {"no track chunk", cut(14), false, 0},
      {"many tracks declared, one there", with(10, {0xFF, 0xFF}), true, 6},
      {"track claims more than the file", with(18, {0x7F, 0xFF, 0xFF, 0xFF}), true, 6},
      {"cut inside the first note", cut(31), true, 0},
      {"cut after the first note", cut(33), true, 1},
      {"meta length past the end", with(25, {0x8F, 0xFF, 0xFF, 0x7F}), true, 0},
      {"quantity of five bytes", with(22, {0x81, 0x81, 0x81, 0x81, 0x01}), true, 0},
      {"a status byte of the system", with(23, {0xF4}), true, 0},
      {"data byte above 127", with(31, {0xBC}), true, 0},
      {"trailing bytes", longTrack, true, 6},
      {"longer than 32-bit milliseconds", hugeDeltas, false, 0},
  };
  for (const Case& c : cases) {
    MidiFile file;
    std::string error;
    bool reads = file.Parse(c.bytes.data(), c.bytes.size(), &error);
    EXPECT_EQ(reads, c.reads) << c.name << ": " << error;
    if (reads && c.reads) {
      EXPECT_EQ(file.Events().size(), c.events) << c.name;
    }
    if (!reads) {
      EXPECT_FALSE(error.empty()) << c.name;
    }
  }
  MidiFile none;
  EXPECT_FALSE(none.Parse(nullptr, 0, nullptr));
}

TEST(MidiFile, RmidWithoutDataOrWithLyingSizes) {
  w::Bytes plain = w::WriteMidiFile(TempoChangeSong());
  w::Bytes noData = w::WrapRmid(plain);
  std::copy_n("junk", 4, noData.begin() + 12);
  MidiFile file;
  EXPECT_FALSE(file.Parse(noData.data(), noData.size(), nullptr));
  // A data chunk that claims more than the file still holds the song.
  w::Bytes lying = w::WrapRmid(plain);
  lying[16] = 0xFF;
  lying[17] = 0xFF;
  lying[18] = 0xFF;
  EXPECT_TRUE(file.Parse(lying.data(), lying.size(), nullptr));
  EXPECT_EQ(file.LengthMs(), 1500u);
  // A RIFF size smaller than its own header holds nothing.
  w::Bytes tiny = w::WrapRmid(plain);
  std::fill_n(tiny.begin() + 4, 4, 0);
  EXPECT_FALSE(file.Parse(tiny.data(), tiny.size(), nullptr));
}

}  // namespace
