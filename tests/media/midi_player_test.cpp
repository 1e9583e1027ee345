// The MIDI channel: MIDI files written by the tools' MIDI writer play on
// the sequencer for their length on the virtual clock, loop, stop for their
// owner and fade on the synthesizer line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/midi_player.h"
#include "media/sound_object.h"
#include "runtime/resource_object.h"
#include "tests/media/sound_manager_fixture.h"
#include "tools/midi_writer.h"

namespace sound_test {
namespace {

using orv::action::kMidiStarted;
using orv::action::kMidiStopped;

// A MIDI object on page (0,4,1) in view (3,0,1) whose file is `path`,
// recording the notices that reach it.
class MidiOwner : public ORVPlayerMidiObject {
 public:
  // The number serves both the object and its file resource, and it is the owner number under
  // which notices are logged, so owners in one test need different numbers.
  MidiOwner(int32_t number, const std::string& path)
      : ORVPlayerMidiObject(ORVObjectCode(2, 1, 0).GetClassId(), number) {
    auto* file = new ORVPlayerExternalResourceObject(orv::classid::kExternalResourceObject, number);
    file->GetResourceProperties()->identifier.fileName = path.c_str();
    file->GetResourceProperties()->identifier.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
    InsertAfter(file, nullptr);
    viewCode = ORVObjectCode(3, 0, 1);
    pageCode = ORVObjectCode(0, 4, 1);
    Register();
  }
  // Record logs the verb with the current virtual time and returns TRUE. VerbsOf and TimeOf later
  // look the entry up by this object's number.
  BOOL ReceiveAction(ORVObjectAction* action, ORVActionContext&) override { return Record(*action, code.number); }
};

class MidiPlayerTest : public SoundManagerTest {
 protected:
  // The base SetUp has to run first because it creates manager. A skip here leaves out the test
  // body, but TearDown still runs.
  void SetUp() override {
    SoundManagerTest::SetUp();
    if (manager->GetMidiPlayer()->GetDeviceCount() == 0) GTEST_SKIP() << "no synthesizer sound font";
  }
  void TearDown() override {
    for (const std::string& p : files) std::remove(p.c_str());
    SoundManagerTest::TearDown();
  }
  // A scale of `notes` quarter notes at 120 a minute: notes x 500 ms.
  std::string Tune(int notes) { return Save(orv::writer::WriteMidiFile(orv::writer::ScaleTune(notes))); }
  // The process id keeps parallel runs apart and files.size() keeps the files of one test apart.
  // The path is recorded after the name is built, so the next call gets the next number, and
  // TearDown removes what is listed.
  std::string Save(const orv::writer::Bytes& bytes) {
    const std::string path =
        testing::TempDir() + "midi_player_" + std::to_string(getpid()) + "_" + std::to_string(files.size()) + ".mid";
    EXPECT_TRUE(orv::writer::SaveBytes(path, bytes));
    files.push_back(path);
    return path;
  }
  std::vector<std::string> files;
};

TEST_F(MidiPlayerTest, AFilePlaysForItsLengthAndItsOwnerHearsTheStopAtTheEnd) {
  MidiOwner owner(1, Tune(8));
  const uint32_t start = timeGetTime();
  EXPECT_EQ(manager->PlayMidi(&owner, 0, 0, -1), 4000);
  EXPECT_EQ(VerbsOf(1), (std::vector<uint32_t>{kMidiStarted}));
  EXPECT_TRUE(manager->GetMidiPlayer()->IsPlaying());
  RunFor(3900);
  EXPECT_EQ(VerbsOf(1), (std::vector<uint32_t>{kMidiStarted}));
  // Takes the clock from 3900 to 4200 ms, across the end at 4000.
  RunFor(300);
  EXPECT_EQ(VerbsOf(1), (std::vector<uint32_t>{kMidiStarted, kMidiStopped}));
  EXPECT_NEAR(TimeOf(1, kMidiStopped) - int64_t(start), 4000, 60);
  EXPECT_FALSE(manager->GetMidiPlayer()->IsPlaying());
}

TEST_F(MidiPlayerTest, LengthsCountTheRangeAndThePasses) {
  MidiOwner owner(1, Tune(20));  // 10 s
  struct Case {
    // The result is (loops + 1) * (to - from), where a to of -1 means the end of the tune: {1,
    // 2000, -1} gives 2 * (10000 - 2000) = 16000 and {2, 1000, 3000} gives 3 * 2000 = 6000.
    // Endless loops have no length and answer -1.
    int32_t loops, from, to, expected;
  } cases[] = {{1, 2000, -1, 16000}, {0, 0, 4000, 4000}, {-1, 0, -1, -1}, {2, 1000, 3000, 6000}, {0, 3000, 1000, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(manager->PlayMidi(&owner, c.loops, c.from, c.to), c.expected) << c.loops << " " << c.from << " " << c.to;
  // A range that ends before it starts is refused before anything is
  // announced.
  manager->StopMidi(nullptr);
  // Cleared after the stop, so that notices from the plays above are not counted against the
  // refused one.
  Log().clear();
  EXPECT_EQ(manager->PlayMidi(&owner, 0, 3000, 1000), 0);
  EXPECT_TRUE(Log().empty());
}

TEST_F(MidiPlayerTest, LoopsReplayAndOneStopFollowsTheLastPass) {
  MidiOwner owner(1, Tune(2));  // 1 s
  const uint32_t start = timeGetTime();
  EXPECT_EQ(manager->PlayMidi(&owner, 2, 0, -1), 3000);
  // 2800 ms lies inside the third pass, so playing on shows that both repeats happen. The single
  // stop in the log shows that the ends of the earlier passes are not announced.
  RunFor(2800);
  EXPECT_TRUE(manager->GetMidiPlayer()->IsPlaying());
  RunFor(400);
  EXPECT_EQ(VerbsOf(1), (std::vector<uint32_t>{kMidiStarted, kMidiStopped}));
  EXPECT_NEAR(TimeOf(1, kMidiStopped) - int64_t(start), 3000, 100);
}

TEST_F(MidiPlayerTest, EndlessLoopsPlayUntilStoppedAndStopsAreForTheOwner) {
  MidiOwner owner(1, Tune(2)), other(2, Tune(2));
  EXPECT_EQ(manager->PlayMidi(&owner, -1, 0, -1), -1);
  RunFor(4500);
  EXPECT_TRUE(manager->GetMidiPlayer()->IsPlaying());
  // A stop that names an owner works only if that owner's tune is playing; nullptr below stops the
  // tune whoever owns it.
  manager->StopMidi(&other);
  EXPECT_TRUE(manager->GetMidiPlayer()->IsPlaying());
  manager->StopMidi(nullptr);
  EXPECT_FALSE(manager->GetMidiPlayer()->IsOpen());
  // Longer than one pass of the tune, so a further pass or a second stop notice would show up in
  // the log.
  RunFor(1500);
  EXPECT_EQ(VerbsOf(1), (std::vector<uint32_t>{kMidiStarted, kMidiStopped}));
}

TEST_F(MidiPlayerTest, ASecondPlayStopsTheFirstForItsOwner) {
  MidiOwner first(1, Tune(8)), second(2, Tune(2));
  manager->PlayMidi(&first, 0, 0, -1);
  RunFor(500);
  manager->PlayMidi(&second, 0, 0, -1);
  // Nothing is pumped between the second play and this check, so PlayMidi itself must deliver the
  // first owner's stop, and do so before the second owner's start.
  ASSERT_EQ(Log().size(), 3u);
  EXPECT_EQ(Log()[1].owner, 1);
  EXPECT_EQ(Log()[1].verb, kMidiStopped);
  EXPECT_EQ(Log()[2].owner, 2);
  EXPECT_EQ(Log()[2].verb, kMidiStarted);
  RunFor(1200);
  EXPECT_EQ(VerbsOf(1), (std::vector<uint32_t>{kMidiStarted, kMidiStopped}));
  EXPECT_EQ(VerbsOf(2), (std::vector<uint32_t>{kMidiStarted, kMidiStopped}));
}

TEST_F(MidiPlayerTest, FilesThatCannotPlayAnswerZeroAndAnnounceNothing) {
  orv::writer::Bytes text = {'n', 'o', 't', ' ', 'M', 'I', 'D', 'I', '\n'};
  orv::writer::Bytes cut = orv::writer::WriteMidiFile(orv::writer::ScaleTune(8));
  // Twenty bytes keep the 14-byte MIDI header chunk and only six bytes of what follows, too few
  // for a track's eight-byte chunk header.
  cut.resize(20);
  MidiOwner notMidi(1, Save(text)), missing(2, testing::TempDir() + "no_such_tune.mid"), damaged(3, Save(cut));
  EXPECT_EQ(manager->PlayMidi(&notMidi, 0, 0, -1), 0);
  EXPECT_EQ(manager->PlayMidi(&missing, 0, 0, -1), 0);
  EXPECT_EQ(manager->PlayMidi(&damaged, 0, 0, -1), 0);
  // Unlike MidiOwner, this object is given no file resource, so there is no path to open.
  ORVPlayerMidiObject noFile(ORVObjectCode(2, 1, 0).GetClassId(), 4);
  EXPECT_EQ(manager->PlayMidi(&noFile, 0, 0, -1), 0);
  EXPECT_FALSE(manager->GetMidiPlayer()->IsOpen());
  // Runs the queue, so that a notice posted late rather than sent at once would also be caught.
  RunFor(200);
  EXPECT_TRUE(Log().empty());
}

TEST_F(MidiPlayerTest, FadesGoOntoTheSynthesizerLineWhileMidiPlays) {
  MidiOwner owner(1, Tune(8));
  manager->SetMidiVolume(100);
  auto notPlaying = ManagerAction(orv::action::kSetVolume, ORVSoundManager::kMidiKind, 0);
  notPlaying->volume = 20;
  app->ExecuteAction(notPlaying.get());
  EXPECT_EQ(manager->GetMidiVolume(), 100);  // nothing plays: nothing to fade
  manager->PlayMidi(&owner, 0, 0, -1);
  // A relative change of -50 from 100 ends at 50. The 600 ms run below outlasts the 400 ms fade,
  // so the final value is what gets read.
  auto down = ManagerAction(orv::action::kSetVolume, ORVSoundManager::kMidiKind, 400);
  down->volume = -50;
  down->relative = 1;
  app->ExecuteAction(down.get());
  RunFor(600);
  EXPECT_EQ(manager->GetMidiVolume(), 50);
  // The line's range is 0 to 65535, and integer division makes 50 percent 32767.
  EXPECT_EQ(SynthLine(), 50 * 65535 / 100);
  // A stop with a fade: down to nothing, then stopped.
  auto stop = ManagerAction(orv::action::kStop, ORVSoundManager::kMidiKind, 300);
  // Only about 600 ms of the 4000 ms tune have played, so the stop notice comes from this action
  // and not from the tune's end.
  app->ExecuteAction(stop.get());
  RunFor(400);
  EXPECT_EQ(SynthLine(), 0);
  EXPECT_EQ(VerbsOf(1), (std::vector<uint32_t>{kMidiStarted, kMidiStopped}));
}

}  // namespace
}  // namespace sound_test
