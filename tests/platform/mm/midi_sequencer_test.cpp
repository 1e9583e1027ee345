// The sequencer in the audio timeline: each event reaches the synthesizer
// at the frame its time gives, whatever the block size; plays from the
// middle set the channels up first; the real synthesizer sounds the notes.
#include "platform/mm/midi_sequencer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/mm/midi_synth.h"
#include "tools/midi_writer.h"

namespace {

namespace w = orv::writer;
using orv::platform::MidiEvent;
using orv::platform::MidiFile;
using orv::platform::MidiSequencer;

constexpr int kRate = 44100;

struct Sent {
  uint64_t frame;
  uint8_t status, data1;
};

class RecordingSink : public orv::platform::MidiSink {
 public:
  void Reset() override { ++resets; }
  void Send(const MidiEvent& e) override { sent.push_back(Sent{frames, e.status, e.data1}); }
  void AllNotesOff() override { notesOffAt.push_back(frames); }
  void Synthesize(int16_t* out, size_t count) override {
    for (size_t i = 0; i < 2 * count; ++i) out[i] = 7;
    frames += count;
  }
  uint64_t frames = 0;
  int resets = 0;
  std::vector<Sent> sent;
  std::vector<uint64_t> notesOffAt;
};

// 480 ticks a quarter at 500000 us, then 250000 us from tick 960.
std::shared_ptr<MidiFile> TempoFile() {
  w::MidiSong song;
  song.format = 0;
  w::MidiTrack t;
  t.Tempo(0, 500000);
  t.Tempo(960, 250000);
  t.Program(0, 0, 19);
  t.Note(0, 240, 0, 60);           // 0 and 250 ms
  t.Controller(600, 0, 7, 80);     // 625 ms
  t.Note(1200, 240, 0, 64);        // 1125 and 1250 ms
  t.End(1920);                     // 1500 ms
  song.tracks.push_back(t);
  w::Bytes bytes = w::WriteMidiFile(song);
  auto file = std::make_shared<MidiFile>();
  EXPECT_TRUE(file->Parse(bytes.data(), bytes.size(), nullptr));
  return file;
}

uint64_t FrameAt(uint64_t ms) { return (ms * kRate + 999) / 1000; }

std::vector<Sent> PlayInBlocks(size_t block, uint64_t fromUs, uint64_t toUs, RecordingSink* sink) {
  MidiSequencer seq(TempoFile());
  seq.Start(fromUs, toUs, kRate, *sink);
  std::vector<int16_t> buffer(2 * block);
  for (int i = 0; i < 200000 && seq.Playing(); ++i) seq.Render(*sink, buffer.data(), block);
  EXPECT_FALSE(seq.Playing());
  return sink->sent;
}

TEST(MidiSequencer, EventsSoundAtTheirFramesWhateverTheBlockSize) {
  const std::vector<uint64_t> expected = {0, 0, FrameAt(250), FrameAt(625), FrameAt(1125), FrameAt(1250)};
  for (size_t block : {1u, 64u, 1000u, 44100u, 100000u}) {
    RecordingSink sink;
    std::vector<Sent> sent = PlayInBlocks(block, 0, UINT64_MAX, &sink);
    ASSERT_EQ(sent.size(), expected.size()) << block;
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].frame, expected[i]) << block << " event " << i;
    EXPECT_EQ(sink.resets, 1);
    // The play ends at 1500 ms exactly and lets every note go there.
    ASSERT_EQ(sink.notesOffAt.size(), 1u);
    EXPECT_EQ(sink.notesOffAt[0], FrameAt(1500)) << block;
  }
}

TEST(MidiSequencer, PlayFromTheMiddleSetsTheChannelsUpButSkipsEarlierNotes) {
  RecordingSink sink;
  // From 700 ms to 1200 ms: program and controller first, then only the
  // note on at 1125 ms (its note off at 1250 ms is past the end).
  std::vector<Sent> sent = PlayInBlocks(512, 700000, 1200000, &sink);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].status, 0xC0);
  EXPECT_EQ(sent[0].data1, 19);
  EXPECT_EQ(sent[1].status, 0xB0);
  EXPECT_EQ(sent[0].frame, 0u);
  EXPECT_EQ(sent[1].frame, 0u);
  EXPECT_EQ(sent[2].status, 0x90);
  EXPECT_EQ(sent[2].frame, FrameAt(1125 - 700));
  ASSERT_EQ(sink.notesOffAt.size(), 1u);
  EXPECT_EQ(sink.notesOffAt[0], FrameAt(500));
}

TEST(MidiSequencer, StopLetsGoOfTheNotesAndTheSynthesizerRunsOn) {
  RecordingSink sink;
  MidiSequencer seq(TempoFile());
  seq.Start(0, UINT64_MAX, kRate, sink);
  int16_t block[2 * 441];
  seq.Render(sink, block, 441);
  EXPECT_EQ(seq.PositionUs(), 10000u);
  seq.Stop(sink);
  EXPECT_EQ(sink.notesOffAt.size(), 1u);
  seq.Render(sink, block, 441);
  EXPECT_EQ(sink.frames, 882u);
  EXPECT_EQ(sink.sent.size(), 2u);  // nothing sent after the stop
  // Ranges past the end are held to it.
  seq.Start(5000000, 9000000, kRate, sink);
  EXPECT_EQ(seq.PositionUs(), 1500000u);
}

double Rms(const std::vector<int16_t>& frames, size_t first, size_t count) {
  double sum = 0;
  for (size_t i = 2 * first; i < 2 * (first + count); ++i) sum += double(frames[i]) * frames[i];
  return std::sqrt(sum / (2.0 * count));
}

TEST(MidiSynth, SoundsTheNotesOfTheSoundFont) {
  std::string error;
  auto synth = orv::platform::MidiSynth::Make(kRate, &error);
  ASSERT_TRUE(synth) << error;
  MidiSequencer seq(TempoFile());
  seq.Start(0, UINT64_MAX, kRate, *synth);
  std::vector<int16_t> out(2 * kRate * 2);
  for (size_t at = 0; at < out.size() / 2; at += 1024)
    seq.Render(*synth, out.data() + 2 * at, std::min<size_t>(1024, out.size() / 2 - at));
  // A note sounds from 0 to 250 ms; nothing from 400 to 1100 ms; a note
  // again at 1125 ms.
  double first = Rms(out, 0, FrameAt(250));
  double gap = Rms(out, FrameAt(600), FrameAt(400));
  double second = Rms(out, FrameAt(1125), FrameAt(125));
  EXPECT_GT(first, 200.0);
  EXPECT_GT(second, 4 * gap);
  EXPECT_GT(first, 4 * gap);
}

TEST(MidiSynth, MissingSoundFontMeansNoDevice) {
  std::string saved = orv::platform::SoundFontPath();
  orv::platform::SetSoundFontPath("/nonexistent/none.sf2");
  std::string error;
  EXPECT_FALSE(orv::platform::MidiSynth::Make(kRate, &error));
  EXPECT_NE(error.find("none.sf2"), std::string::npos);
  EXPECT_FALSE(orv::platform::SoundFontPresent());
  orv::platform::SetSoundFontPath(saved);
  EXPECT_TRUE(orv::platform::SoundFontPresent());
}

}  // namespace
