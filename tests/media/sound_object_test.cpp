// Sound objects on a page with the real sound manager: they start with
// their page, stop the channels they name first, fade in and out, and
// turn the manager's notices into 700 and 701 at the sound's real times.
#include <gtest/gtest.h>

#include "media/midi_player.h"
#include "tests/media/sound_object_fixture.h"
#include "tools/midi_writer.h"

namespace sound_object_test {
namespace {

using Props = ORVSoundObject::ORVSoundProperties;
constexpr uint32_t kMarker = 4242;

// An object whose event posts `kMarker` to (9,9,n) when `source` sends `cue`.
graphical_test::TestKind* AddWatcher(ORVPlayerPage& page, int32_t number, uint32_t cue, const ORVObjectCode& source) {
  auto* watcher = new graphical_test::TestKind(number);
  watcher->properties.rect = ORVRect(0, 0, 10, 10);
  auto* event = new ORVEvent;
  auto* action = new ORVObjectAction;
  action->target = ORVObjectCode(9, 9, number);
  action->actionCode = kMarker;
  event->CreateActionList()->Append(0, action);
  watcher->properties.events.Append(event);
  watcher->properties.eventMap.Append(new ORVSynchronizationTrigger(int32_t(cue), source), 0);
  page.InsertAfter(watcher, nullptr);
  return watcher;
}

// The times the marker of watcher n was posted.
std::vector<uint32_t> MarkerTimes(const SoundApp& app, int32_t n) {
  std::vector<uint32_t> out;
  for (const Posted& p : app.PostsOf(kMarker, ORVObjectCode(9, 9, n))) out.push_back(p.at);
  return out;
}

TEST_F(SoundObjectTest, StartsWithItsPageAndItsNoticesFireOtherObjectsEvents) {
  // The watchers come first: objects attached after an auto-started sound
  // are not yet there to hear its start.
  const ORVObjectCode waveCode(2, 0, 10);
  AddWatcher(*page, 20, orv::action::kSyncStarted, waveCode);
  AddWatcher(*page, 21, orv::action::kSyncStopped, waveCode);
  ORVPlayerWaveObject* wave = AddWave(10, Props::kPlayWhenShown, Tone("tone.wav", 2.5));
  // The page stops every channel when it is entered, before its own sounds start.
  page->GetPageProperties()->soundStops = 7;
  const uint32_t start = timeGetTime();
  Enter();
  EXPECT_TRUE(manager->GetWavePlayer()->IsPlaying());
  EXPECT_EQ(MarkerTimes(*app, 20), std::vector<uint32_t>{start});
  RunUntil(start + 2400);
  EXPECT_TRUE(manager->GetWavePlayer()->IsPlaying());
  EXPECT_TRUE(MarkerTimes(*app, 21).empty());
  RunUntil(start + 3000);
  EXPECT_FALSE(manager->GetWavePlayer()->IsPlaying());
  const std::vector<uint32_t> stopped = MarkerTimes(*app, 21);
  ASSERT_EQ(stopped.size(), 1u);
  // Its last buffer comes back when the sound ends; the loop sees it within a step.
  EXPECT_GE(stopped[0], start + 2500);
  EXPECT_LE(stopped[0], start + 2510);
  ASSERT_EQ(BroadcastsFrom(wave).size(), 2u);
}

// A tune of quarter notes: `fast` at 120 a minute (500 ms each), then a
// tempo change to 60 and `slow` more (1000 ms each).
orv::writer::MidiSong TwoTempoTune(int fast, int slow) {
  orv::writer::MidiSong song;
  song.tracks.emplace_back();
  orv::writer::MidiTrack& track = song.tracks.back();
  track.Tempo(0, 500000);
  track.Program(0, 0, 0);
  const uint32_t quarter = song.division;
  uint32_t tick = 0;
  for (int i = 0; i < fast + slow; ++i, tick += quarter) {
    if (i == fast) track.Tempo(tick, 1000000);
    track.Note(tick, quarter, 0, uint8_t(60 + i % 12));
  }
  track.End(tick);
  return song;
}

// MIDI objects started by their page: the watchers' events run at the
// start and at the real end of the tune, its passes and its fade-out.
TEST_F(SoundObjectTest, MidiNoticesFireOtherObjectsEventsAtTheTunesTimes) {
  struct Case {
    const char* name;
    orv::writer::MidiSong song;
    int16_t loops;
    int32_t start, end, fadeOut;
    uint32_t stopsAt;
  };
  const Case cases[] = {
      {"one pass", orv::writer::ScaleTune(6), 0, 0, -1, 0, 3000},
      {"tempo change", TwoTempoTune(4, 2), 0, 0, -1, 0, 4000},
      {"two passes", orv::writer::ScaleTune(4), 1, 0, -1, 0, 4000},
      {"a range", orv::writer::ScaleTune(8), 0, 1000, 2500, 0, 1500},
      {"fade-out", orv::writer::ScaleTune(6), 0, 0, -1, 1000, 3000},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const std::string path = files.Path("tune" + std::to_string(n++) + ".mid");
    ASSERT_TRUE(orv::writer::SaveBytes(path, orv::writer::WriteMidiFile(c.song)));
    const ORVObjectCode midiCode(2, 1, 10);
    AddWatcher(*page, 20, orv::action::kSyncStarted, midiCode);
    AddWatcher(*page, 21, orv::action::kSyncStopped, midiCode);
    ORVPlayerMidiObject* midi = AddMidi(10, Props::kPlayWhenShown, path);
    Props* p = midi->GetSoundProperties();
    p->loops = c.loops;
    p->start = c.start;
    p->end = c.end;
    p->fadeOut = c.fadeOut;
    const uint32_t start = timeGetTime();
    Enter();
    if (manager->GetMidiPlayer()->GetDeviceCount() == 0) GTEST_SKIP() << "no synthesizer sound font";
    ASSERT_TRUE(manager->GetMidiPlayer()->IsPlaying());
    EXPECT_EQ(MarkerTimes(*app, 20), std::vector<uint32_t>{start});
    if (c.fadeOut) {
      const std::vector<Posted> stops = app->PostsOf(orv::action::kStop, midi->code);
      ASSERT_EQ(stops.size(), 1u);
      EXPECT_EQ(stops[0].delay, c.stopsAt - uint32_t(c.fadeOut));
    }
    RunUntil(start + c.stopsAt - 100);
    EXPECT_TRUE(manager->GetMidiPlayer()->IsPlaying());
    EXPECT_TRUE(MarkerTimes(*app, 21).empty());
    RunUntil(start + c.stopsAt + 300);
    EXPECT_FALSE(manager->GetMidiPlayer()->IsPlaying());
    const std::vector<uint32_t> stopped = MarkerTimes(*app, 21);
    ASSERT_EQ(stopped.size(), 1u);
    // The tune's own end comes within a step; the fade's closing Stop
    // lands on the queue's 55 ms grid, so up to a step either side.
    EXPECT_GE(stopped[0], start + c.stopsAt - (c.fadeOut ? 60 : 0));
    EXPECT_LE(stopped[0], start + c.stopsAt + 60);
    EXPECT_EQ(MarkerTimes(*app, 20).size(), 1u) << "a second pass is no new start";
    if (c.fadeOut) {
      EXPECT_EQ(SynthLine(), 0);
    }
  }
}

TEST_F(SoundObjectTest, StopsTheNamedChannelsBeforeItPlays) {
  ORVPlayerWaveObject* wave =
      AddWave(10, Props::kPlayWhenShown | Props::kStopWaveFirst | Props::kStopCDFirst, Tone("tone.wav", 1));
  Enter();
  std::vector<uint32_t> order;
  for (const Seen& s : app->executed)
    if (s.target == orv::code::kSoundManager || s.target == wave->code) order.push_back(s.code);
  // The channel's started notice comes back once the play succeeded.
  EXPECT_EQ(order, (std::vector<uint32_t>{orv::action::kStopWave, orv::action::kStopCD, orv::action::kPlay,
                                          orv::action::kWaveStarted}));
}

TEST_F(SoundObjectTest, PlaysOnlyWhenAttachedVisibleInAnInteractiveView) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool interactive, hasSound, plays;
  };
  const Case cases[] = {
      {"auto-start", Props::kPlayWhenShown, true, true, true},
      {"no auto-start flag", 0, true, true, false},
      {"print view", Props::kPlayWhenShown, false, true, false},
      {"no resource child", Props::kPlayWhenShown, true, false, false},
  };
  const std::string tone = Tone("tone.wav", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    view->interactive = c.interactive;
    ORVPlayerWaveObject* wave = AddWave(10, c.flags, c.hasSound ? tone : "");
    Enter();
    EXPECT_EQ(manager->GetWavePlayer()->IsPlaying(), c.plays ? TRUE : FALSE);
    // A Play action plays whatever the flags say, given a sound.
    ORVSoundObjectAction play;
    play.actionCode = orv::action::kPlay;
    EXPECT_TRUE(Send(wave, play));
    EXPECT_EQ(manager->GetWavePlayer()->IsPlaying(), c.hasSound ? TRUE : FALSE);
  }
}

TEST_F(SoundObjectTest, AFadeOutStopIsPostedToEndWithTheSound) {
  ORVPlayerWaveObject* wave = AddWave(10, Props::kPlayWhenShown, Tone("tone.wav", 10));
  wave->GetSoundProperties()->fadeOut = 2000;
  wave->GetSoundProperties()->volume = 80;
  const uint32_t start = timeGetTime();
  Enter();
  const std::vector<Posted> stops = app->PostsOf(orv::action::kStop, wave->code);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].delay, 8000u);
  EXPECT_EQ(WaveLine(), 65535 * 80 / 100);
  RunUntil(start + 7900);
  EXPECT_EQ(WaveLine(), 65535 * 80 / 100) << "no fade before its time";
  RunUntil(start + 9000);
  const int32_t halfway = WaveLine();
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 65535 * 80 / 100);
  // The fading Stop posts its own end, 2000 ms on.
  const std::vector<Posted> after = app->PostsOf(orv::action::kStop, wave->code);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1].delay, 2000u);
  RunUntil(start + 10300);
  EXPECT_FALSE(manager->GetWavePlayer()->IsPlaying());
  EXPECT_EQ(WaveLine(), 0);
  std::vector<Seen> notices = BroadcastsFrom(wave);
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1].code, orv::action::kSyncStopped);
  EXPECT_GE(notices[1].at, start + 9900);
  EXPECT_LE(notices[1].at, start + 10200);
}

TEST_F(SoundObjectTest, AnEndlessSoundPostsNoFadeOut) {
  ORVPlayerWaveObject* wave = AddWave(10, Props::kPlayWhenShown, Tone("tone.wav", 1));
  wave->GetSoundProperties()->fadeOut = 500;
  wave->GetSoundProperties()->loops = -1;
  Enter();
  EXPECT_TRUE(manager->GetWavePlayer()->IsPlaying());
  EXPECT_TRUE(app->PostsOf(orv::action::kStop, wave->code).empty());
}

TEST_F(SoundObjectTest, AFadeInStartsSilentAndRisesToTheVolume) {
  ORVPlayerWaveObject* wave = AddWave(10, Props::kPlayWhenShown, Tone("tone.wav", 3));
  wave->GetSoundProperties()->fadeIn = 1000;
  wave->GetSoundProperties()->volume = 60;
  const uint32_t start = timeGetTime();
  Enter();
  EXPECT_LT(WaveLine(), 65535 * 10 / 100) << "the first step of the fade";
  RunUntil(start + 500);
  EXPECT_GT(WaveLine(), 65535 * 20 / 100);
  EXPECT_LT(WaveLine(), 65535 * 60 / 100);
  RunUntil(start + 1300);
  EXPECT_EQ(WaveLine(), 65535 * 60 / 100);
  EXPECT_EQ(manager->GetWaveVolume(), 60);
}

TEST_F(SoundObjectTest, SetVolumeFadesTheChannelToItsTarget) {
  ORVPlayerWaveObject* wave = AddWave(10, Props::kPlayWhenShown, Tone("tone.wav", 5));
  wave->GetSoundProperties()->volume = 50;
  Enter();
  struct Case {
    uint8_t relative;
    int16_t volume;
    int32_t expect;
  };
  // Relative 20 on 50 is 70; relative -90 on 70 clamps at 0; absolute 150 at 100.
  for (const Case& c : {Case{1, 20, 70}, Case{1, -90, 0}, Case{0, 150, 100}, Case{0, 35, 35}}) {
    ORVSoundObjectAction volume;
    volume.actionCode = orv::action::kSetVolume;
    volume.relative = c.relative;
    volume.volume = c.volume;
    EXPECT_TRUE(Send(wave, volume));
    EXPECT_EQ(manager->GetWaveVolume(), c.expect);
  }
  // With a fade time it gets there in steps.
  ORVSoundObjectAction fade;
  fade.actionCode = orv::action::kSetVolume;
  fade.volume = 85;
  fade.fadeTime = 1000;
  const uint32_t start = timeGetTime();
  ASSERT_TRUE(Send(wave, fade));
  RunUntil(start + 500);
  EXPECT_GT(manager->GetWaveVolume(), 35);
  EXPECT_LT(manager->GetWaveVolume(), 85);
  RunUntil(start + 1200);
  EXPECT_EQ(manager->GetWaveVolume(), 85);
}

TEST_F(SoundObjectTest, AStopWithAFadeEndsTheSoundAfterIt) {
  ORVPlayerWaveObject* wave = AddWave(10, Props::kPlayWhenShown, Tone("tone.wav", 5));
  const uint32_t start = timeGetTime();
  Enter();
  ORVSoundObjectAction stop;
  stop.actionCode = orv::action::kStop;
  stop.fadeTime = 600;
  ASSERT_TRUE(Send(wave, stop));
  RunUntil(start + 300);
  EXPECT_TRUE(manager->GetWavePlayer()->IsPlaying());
  EXPECT_LT(manager->GetWaveVolume(), 100);
  RunUntil(start + 800);
  EXPECT_FALSE(manager->GetWavePlayer()->IsPlaying());
  // Without a fade it stops at once.
  ORVSoundObjectAction play;
  play.actionCode = orv::action::kPlay;
  ASSERT_TRUE(Send(wave, play));
  ASSERT_TRUE(manager->GetWavePlayer()->IsPlaying());
  stop.fadeTime = 0;
  ASSERT_TRUE(Send(wave, stop));
  EXPECT_FALSE(manager->GetWavePlayer()->IsPlaying());
}

TEST_F(SoundObjectTest, LeavingThePageStopsOnlyASoundThatAsksForIt) {
  const std::string tone = Tone("tone.wav", 5);
  for (bool stopsOnDetach : {true, false}) {
    SCOPED_TRACE(stopsOnDetach);
    TearDown();
    SetUp();
    AddWave(10, Props::kPlayWhenShown | (stopsOnDetach ? Props::kStopOnDetach : 0), tone);
    Enter();
    ASSERT_TRUE(manager->GetWavePlayer()->IsPlaying());
    page->Leave(view.get());
    entered = false;
    EXPECT_EQ(manager->GetWavePlayer()->IsPlaying(), stopsOnDetach ? FALSE : TRUE);
  }
}

// A later play on the channel is not stopped by the first object's stop.
TEST_F(SoundObjectTest, AnotherObjectsStopLeavesTheNewSoundPlaying) {
  const std::string tone = Tone("tone.wav", 5);
  ORVPlayerWaveObject* first = AddWave(10, Props::kPlayWhenShown, tone);
  ORVPlayerWaveObject* second = AddWave(20, 0, tone);
  Enter();
  ORVSoundObjectAction play;
  play.actionCode = orv::action::kPlay;
  ASSERT_TRUE(Send(second, play));
  ORVSoundObjectAction stop;
  stop.actionCode = orv::action::kStop;
  ASSERT_TRUE(Send(first, stop));
  EXPECT_TRUE(manager->GetWavePlayer()->IsPlaying());
  ASSERT_TRUE(Send(second, stop));
  EXPECT_FALSE(manager->GetWavePlayer()->IsPlaying());
  // The first heard its sound stop when the second replaced it.
  std::vector<Seen> firstNotices = BroadcastsFrom(first);
  ASSERT_EQ(firstNotices.size(), 2u);
  EXPECT_EQ(firstNotices[1].code, orv::action::kSyncStopped);
}

TEST_F(SoundObjectTest, PauseAndResumeAreTakenByWaveAndMidiOnly) {
  ORVPlayerWaveObject* wave = AddWave(10, 0);
  ORVPlayerMidiObject* midi = AddMidi(20, 0);
  ORVPlayerCDAudioObject* cd = AddCD(30, 0);
  Enter();
  for (uint32_t verb : {orv::action::kPause, orv::action::kResume}) {
    ORVSoundObjectAction a;
    a.actionCode = verb;
    EXPECT_TRUE(Send(wave, a));
    EXPECT_TRUE(Send(midi, a));
    EXPECT_FALSE(Send(cd, a));
  }
}

// No drive: the CD does not play, so nothing announces or fades it.
TEST_F(SoundObjectTest, ACDThatCannotPlayAnnouncesNothing) {
  ORVPlayerCDAudioObject* cd = AddCD(30, Props::kPlayWhenShown);
  cd->GetSoundProperties()->fadeOut = 1000;
  Enter();
  EXPECT_TRUE(BroadcastsFrom(cd).empty());
  EXPECT_TRUE(app->PostsOf(orv::action::kStop, cd->code).empty());
  ORVPlayerMidiObject* midi = AddMidi(40, 0, files.Path("missing.mid"));
  ORVSoundObjectAction play;
  play.actionCode = orv::action::kPlay;
  EXPECT_TRUE(Send(midi, play));
  EXPECT_TRUE(BroadcastsFrom(midi).empty());
}

}  // namespace
}  // namespace sound_object_test
