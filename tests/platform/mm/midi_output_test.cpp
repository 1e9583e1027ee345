// A MIDI file played by the sequencer device reaches the mixed sound
// output in virtual time: the recording sounds from the play's start, falls
// silent after its end, and follows the synthesizer line's volume.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/backend/audio.h"
#include "platform/backend/backend.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "tests/platform/audio/sound_files.h"
#include "tests/support/temp_tree.h"
#include "tools/midi_writer.h"

namespace {

namespace w = orv::writer;
namespace audio = orv::platform::audio;

constexpr size_t kRate = 44100;

DWORD Now() { return orv::platform::Backend::Get().Now(); }

double Rms(const std::vector<int16_t>& s, size_t firstFrame, size_t frames) {
  double sum = 0;
  size_t end = std::min(s.size(), 2 * (firstFrame + frames));
  for (size_t i = 2 * firstFrame; i < end; ++i) sum += double(s[i]) * s[i];
  return end > 2 * firstFrame ? std::sqrt(sum / double(end - 2 * firstFrame)) : 0;
}

// Records a play of a one-second note at 120 beats a minute; answers the
// frame of the recording where the play started.
size_t RecordPlay(const TempTree& tree, std::vector<int16_t>* samples) {
  w::MidiSong song;
  song.format = 0;
  w::MidiTrack t;
  t.Program(0, 0, 0);
  t.Note(0, 960, 0, 60, 110);
  song.tracks.push_back(t);
  tree.File("note.mid", [&] {
    w::Bytes b = w::WriteMidiFile(song);
    return std::string(b.begin(), b.end());
  }());
  std::string element = tree.Path("note.mid");
  MCI_OPEN_PARMS open{};
  open.lpstrDeviceType = "sequencer";
  open.lpstrElementName = element.c_str();
  EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)), 0u);
  std::string recording = tree.Path("out.wav");
  EXPECT_TRUE(audio::RecordTo(recording.c_str()));
  DWORD recordStart = Now();
  Sleep(100);
  size_t playFrame = size_t(Now() - recordStart) * kRate / 1000;
  MCI_PLAY_PARMS play{};
  EXPECT_EQ(mciSendCommand(open.wDeviceID, MCI_PLAY, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&play)), 0u);
  Sleep(2500);  // the note dies away
  audio::RecordTo("");
  orv::test::WaveFile out;
  EXPECT_TRUE(orv::test::ReadWave(recording, &out));
  *samples = out.Samples();
  mciSendCommand(open.wDeviceID, MCI_CLOSE, MCI_WAIT, 0);
  return playFrame;
}

TEST(MidiOutput, TheRecordingSoundsFromThePlaysStartToItsEnd) {
  TempTree tree;
  std::vector<int16_t> s;
  size_t start = RecordPlay(tree, &s);
  ASSERT_GT(s.size(), 2 * (start + 3 * kRate));
  size_t firstSound = 0;
  while (firstSound < s.size() / 2 && s[2 * firstSound] == 0 && s[2 * firstSound + 1] == 0) ++firstSound;
  EXPECT_EQ(firstSound / 44, start / 44);  // within a millisecond
  double during = Rms(s, start, kRate / 2);
  double after = Rms(s, start + kRate * 3, kRate / 4);
  EXPECT_GT(during, 300.0);
  EXPECT_LT(after, during / 50);
}

TEST(MidiOutput, TheSynthesizerLineScalesIt) {
  audio::SetLineVolume(audio::Line::Synthesizer, 0, 65535);
  TempTree tree;
  std::vector<int16_t> s;
  size_t start = RecordPlay(tree, &s);
  double left = 0, right = 0;
  for (size_t i = start; i < start + kRate / 2 && 2 * i + 1 < s.size(); ++i) {
    left += std::abs(s[2 * i]);
    right += std::abs(s[2 * i + 1]);
  }
  EXPECT_EQ(left, 0.0);
  EXPECT_GT(right, 0.0);
}

}  // namespace
