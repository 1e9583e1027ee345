// The sound manager's wave channel, fades, volume actions, mixer lines and
// notices, on the virtual clock with the layer's own mixer and wave-out.
#include "tests/media/sound_manager_fixture.h"

#include "media/wave_player.h"

namespace sound_test {
namespace {

using orv::action::kWaveStarted;
using orv::action::kWaveStopped;

// The clock is moved 1 ms at a time and each change of the line is recorded with its time, so the
// fade is judged by what reaches the mixer and not by what was posted.
TEST_F(SoundManagerTest, AFadeStepsEvery100MsAndEndsExactlyOnItsTarget) {
  manager->SetWaveVolume(100);
  ASSERT_EQ(WaveLine(), 65535);
  const uint32_t start = timeGetTime();
  manager->FadeWaveSourceVolume(1000, 0, nullptr);
  struct Step {
    uint32_t at;
    int32_t line;
  };
  std::vector<Step> steps;
  int32_t last = WaveLine();
  // The loop watches for 400 ms beyond the fade's length, so a last step that comes late is still
  // recorded.
  while (orv::TimeBefore(timeGetTime(), start + 1400)) {
    RunFor(1);
    if (WaveLine() != last) {
      last = WaveLine();
      steps.push_back({timeGetTime() - start, last});
    }
  }
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back().line, 0);
  EXPECT_GE(steps.back().at, 1000u);
  EXPECT_LT(steps.back().at, 1000u + 160u);  // the queue's grid, no later
  // Steps 100 ms apart, each falling on the queue's 55 ms grid (which may
  // bring it forward).
  EXPECT_GE(steps.size(), 9u);
  // A 1000 ms fade has ten steps at 100 ms; if they came on each 55 ms point of the grid there
  // would be about 18. The bounds of 9 and 20 leave room for both.
  EXPECT_LE(steps.size(), 20u);
  for (size_t i = 1; i < steps.size(); ++i) {
    EXPECT_LT(steps[i].line, steps[i - 1].line);
    EXPECT_LE(steps[i].at - steps[i - 1].at, 100u);
  }
  // Each intermediate volume is the straight line's value at its time.
  for (const Step& s : steps)
    if (s.line != 0) EXPECT_NEAR(s.line, 65535 * (1000 - int64_t(s.at)) / 1000, 1400);
  EXPECT_EQ(manager->GetWaveVolume(), 0);
  // Nothing is stepped after the end.
  const size_t posts = app->PostsOf(orv::action::kFadeStepWave, orv::code::kSoundManager).size();
  // Posts are counted because a stray step would set 0 again and could not be seen in the volume.
  RunFor(500);
  EXPECT_EQ(app->PostsOf(orv::action::kFadeStepWave, orv::code::kSoundManager).size(), posts);
}

TEST_F(SoundManagerTest, ADirectVolumeEndsTheChannelsFade) {
  manager->SetWaveVolume(100);
  manager->FadeWaveSourceVolume(1000, 0, nullptr);
  RunFor(300);
  manager->SetWaveVolume(80);
  // 300 ms and 1200 ms together pass the fade's planned end at 1000 ms, so each step it could
  // still have queued has come due.
  RunFor(1200);
  // The fade's queued steps would have forced it down to 0.
  EXPECT_EQ(manager->GetWaveVolume(), 80);
  EXPECT_EQ(WaveLine(), 80 * 65535 / 100);
}

TEST_F(SoundManagerTest, ANewFadeReplacesTheOldOne) {
  manager->SetCDVolume(0);
  manager->FadeCDVolume(1000, 100, nullptr);
  RunFor(400);
  manager->FadeCDVolume(200, 10, nullptr);
  // This runs to 1900 ms, past the end of both fades. A step left over from the first one would
  // have pulled the volume up towards 100.
  RunFor(1500);
  EXPECT_EQ(manager->GetCDVolume(), 10);
}

TEST_F(SoundManagerTest, SetVolumeActionsFadeEachNamedChannelToTheClampedTarget) {
  struct Case {
    int32_t current;
    uint8_t relative;
    int16_t volume;
    int32_t expected;
  } cases[] = {{20, 1, -30, 0}, {50, 1, 20, 70}, {90, 1, 30, 100}, {40, 0, 150, 100}, {40, 0, 25, 25}};
  for (const Case& c : cases) {
    manager->SetWaveVolume(c.current);
    manager->SetCDVolume(c.current);
    // With a fade time of 0 the target is reached before ExecuteAction returns, so the checks need
    // no run of the clock. Relative volumes are added to the current one and then clamped: 20 - 30
    // gives 0, 90 + 30 gives 100. An absolute 150 is clamped to 100 as well.
    auto action = ManagerAction(orv::action::kSetVolume, ORVSoundManager::kWaveKind | ORVSoundManager::kCDKind, 0);
    action->relative = c.relative;
    action->volume = c.volume;
    EXPECT_TRUE(app->ExecuteAction(action.get()));
    EXPECT_EQ(manager->GetWaveVolume(), c.expected) << c.current << " " << c.volume;
    EXPECT_EQ(manager->GetCDVolume(), c.expected);
  }
  // Only the channels named change, over the fade time.
  manager->SetWaveVolume(10);
  manager->SetCDVolume(10);
  auto cdOnly = ManagerAction(orv::action::kSetVolume, ORVSoundManager::kCDKind, 500);
  cdOnly->volume = 60;
  app->ExecuteAction(cdOnly.get());
  // With a fade time the call itself leaves the volume alone; the first change comes from a later
  // step.
  EXPECT_EQ(manager->GetCDVolume(), 10);
  RunFor(700);
  EXPECT_EQ(manager->GetCDVolume(), 60);
  EXPECT_EQ(manager->GetWaveVolume(), 10);
}

TEST_F(SoundManagerTest, TheManagerAnswersItsCodeAndNotUnknownVerbs) {
  const ORVObjectCode none(0, 0, 0);
  EXPECT_EQ(app->GetReceiverDirectory()->Find(orv::code::kSoundManager, none, none), manager);
  EXPECT_EQ(app->FindObject(orv::code::kSoundManager, none, none), manager);
  ORVObjectAction other;
  other.target = orv::code::kSoundManager;
  other.actionCode = orv::action::kPlay;
  EXPECT_FALSE(app->ExecuteAction(&other));
}

TEST_F(SoundManagerTest, VolumesGoOntoTheLinesAsShareOfWhatWasFoundAndAreRestoredExactly) {
  // A manager puts back the levels it found when it goes. The fixture's manager must therefore go
  // before the lines are set, or its restoring would overwrite them.
  app->AdoptSoundManager(nullptr, nullptr, nullptr);
  orv::platform::audio::SetLineVolume(orv::platform::audio::Line::WaveOut, 52428, 39321);  // 80 % and 60 %
  orv::platform::audio::SetLineVolume(orv::platform::audio::Line::Synthesizer, 50000, 50000);
  manager = new ORVSoundManager;
  // The application gets the deleter along with the manager, so `manager` must not be used after
  // the next AdoptSoundManager call.
  app->AdoptSoundManager(manager, [](ORVSoundManager* m) { delete m; }, manager);
  manager->SetWaveVolume(50);
  manager->SetMidiVolume(-20);  // clamped to 0
  WORD left = 0, right = 0;
  orv::platform::audio::GetLineVolume(orv::platform::audio::Line::WaveOut, &left, &right);
  // Each side is scaled from its own found level, which keeps the balance: 52428 * 50 / 100 is
  // 26214, and 39321 * 50 / 100 is 19660 with the half dropped.
  EXPECT_EQ(left, 26214);
  EXPECT_EQ(right, 19660);
  EXPECT_EQ(SynthLine(), 0);
  app->AdoptSoundManager(nullptr, nullptr, nullptr);
  orv::platform::audio::GetLineVolume(orv::platform::audio::Line::WaveOut, &left, &right);
  EXPECT_EQ(left, 52428);
  EXPECT_EQ(right, 39321);
  EXPECT_EQ(SynthLine(), 50000);  // not 49806, as a save in percent would give back
}

TEST_F(SoundManagerTest, PercentLineCallsScaleToFullScale) {
  EXPECT_TRUE(ORVSoundManager::SetMixerLineVolume(MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, 50, 100));
  WORD left = 0, right = 0;
  orv::platform::audio::GetLineVolume(orv::platform::audio::Line::CompactDisc, &left, &right);
  EXPECT_EQ(left, 32767);
  EXPECT_EQ(right, 65535);
  int32_t l = 0, r = 0;
  EXPECT_TRUE(ORVSoundManager::GetMixerLineVolume(MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, &l, &r));
  // Both directions round down, so a percentage may read back one lower: 50 % is stored as 32767,
  // and 32767 * 100 / 65535 is just under 50.
  EXPECT_EQ(l, 49);
  EXPECT_EQ(r, 100);
  EXPECT_FALSE(ORVSoundManager::SetMixerLineVolume(MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 50, 50));
}

// ---- the wave channel -------------------------------------------------------------

TEST_F(SoundManagerTest, AWavePlaysForItsLengthAndItsOwnerHearsStartAndStop) {
  Listener owner(1);
  auto tone = SoxTone(1.0);
  ASSERT_NE(tone, nullptr);
  ASSERT_EQ(tone->data.size(), 8000u);
  int32_t number = 0;
  const uint32_t start = timeGetTime();
  // The result is the play's length in milliseconds: the tone's 8000 bytes last one second. The
  // source passes to the channel here, hence the release.
  EXPECT_EQ(manager->PlayWave(tone.release(), &number, &owner, 0, 0, -1), 1000);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(VerbsOf(1), (std::vector<uint32_t>{kWaveStarted}));
  RunFor(500);
  // The position may trail the clock, so up to 100 ms of lag is accepted.
  EXPECT_GE(manager->GetWavePosition(nullptr), 400);
  RunFor(1000);
  EXPECT_EQ(VerbsOf(1), (std::vector<uint32_t>{kWaveStarted, kWaveStopped}));
  const int64_t stopped = TimeOf(1, kWaveStopped) - start;
  EXPECT_GE(stopped, 1000);
  EXPECT_LE(stopped, 1200);
  EXPECT_EQ(manager->GetWavePosition(nullptr), -2);  // finished on its own
}

TEST_F(SoundManagerTest, ASecondWaveStopsTheFirstAndItsOwnerHearsFirst) {
  Listener first(1), second(2);
  int32_t n1 = 0, n2 = 0;
  manager->PlayWave(SoxTone(2.0).release(), &n1, &first, 0, 0, -1);
  RunFor(200);
  manager->PlayWave(SoxTone(2.0).release(), &n2, &second, 0, 0, -1);
  // Play numbers rise by one with each successful play, which lets a later stop or fade say which
  // play it means.
  EXPECT_EQ(n2, n1 + 1);
  ASSERT_EQ(Log().size(), 3u);
  EXPECT_EQ(Log()[0].owner, 1);
  EXPECT_EQ(Log()[1].verb, kWaveStopped);
  EXPECT_EQ(Log()[1].owner, 1);
  EXPECT_EQ(Log()[2].verb, kWaveStarted);
  EXPECT_EQ(Log()[2].owner, 2);
}

TEST_F(SoundManagerTest, LengthsCountThePlayedRangeAndTheLoops) {
  struct Case {
    int32_t loops, start, end, expected;
  } cases[] = {
      {0, 0, -1, 2000},    {2, 0, -1, 6000},    {-1, 0, -1, -1},     {0, 500, -1, 1500},
      {1, 500, 1500, 2000}, {0, 0, 9000, 2000}, {0, 1000, 1000, 0},  // an empty range is refused
  };
  // The length is the played range times one more than the loops: 500 to 1500 with one loop is 2 *
  // 1000 = 2000. An end of -1 or one past the sound means the sound's end, so 9000 counts as 2000.
  // Endless loops give -1.
  for (const Case& c : cases) {
    auto tone = SoxTone(2.0);
    // The pointer is lent with get, so that `tone` still frees a source that is refused. Any
    // result but 0 is a success, including the -1 of an endless play.
    const int32_t length = manager->PlayWave(tone.get(), nullptr, nullptr, c.loops, c.start, c.end);
    EXPECT_EQ(length, c.expected) << c.loops << " " << c.start << " " << c.end;
    // The channel owns the source from a successful play on.
    if (length != 0) tone.release();
  }
  manager->StopAll();
  // A refused source stays the caller's.
  auto kept = SoxTone(1.0);
  // The start at 2000 ms lies past the end of a 1000 ms tone, which leaves nothing to play.
  EXPECT_EQ(manager->PlayWaveSource(kept.get(), nullptr, 0, 2000, -1), 0);
}

TEST_F(SoundManagerTest, StopWaveStopsOnlyTheCurrentPlay) {
  Listener a(1), b(2);
  manager->StopWave(0);  // nothing ever played: nothing happens
  manager->StopWave(1);
  EXPECT_TRUE(Log().empty());
  int32_t first = 0, second = 0;
  manager->PlayWave(SoxTone(3.0).release(), &first, &a, 0, 0, -1);
  manager->PlayWave(SoxTone(3.0).release(), &second, &b, 0, 0, -1);
  // Clearing the log drops the notices of the two starts and the replacement, so whatever appears
  // next comes from the calls below.
  Log().clear();
  // The first object's late stop and fade leave the sound that replaced it.
  manager->StopWave(first);
  manager->SetWaveVolume(70);
  // The number is that of the replaced play, so the fade is ignored; the same call with `second`
  // takes effect at once because its time is 0.
  manager->FadeWaveVolume(0, 10, first);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(manager->GetWaveVolume(), 70);
  EXPECT_GE(manager->GetWavePosition(nullptr), 0);
  manager->FadeWaveVolume(0, 10, second);
  EXPECT_EQ(manager->GetWaveVolume(), 10);
  manager->StopWave(second);
  EXPECT_EQ(VerbsOf(2), (std::vector<uint32_t>{kWaveStopped}));
  // A play ended by a call reports -1, while one that ran out by itself reports -2.
  EXPECT_EQ(manager->GetWavePosition(nullptr), -1);
}

TEST_F(SoundManagerTest, AStopWithAFadeLowersTheChannelThenStopsItWhenTheFadeHasRun) {
  Listener owner(1);
  manager->SetWaveVolume(100);
  manager->PlayWave(SoxTone(3.0).release(), nullptr, &owner, 0, 0, -1);
  const uint32_t start = timeGetTime();
  auto stop = ManagerAction(orv::action::kStop, ORVSoundManager::kWaveKind, 500);
  EXPECT_TRUE(app->ExecuteAction(stop.get()));
  RunFor(300);
  // At 300 of 500 ms the straight line stands at 40; the limit of 60 allows for a step that has
  // not come yet.
  EXPECT_LT(manager->GetWaveVolume(), 60);
  EXPECT_GT(manager->GetWaveVolume(), 0);
  RunFor(400);
  // The channel's volume stays at 0 after the stop; it does not go back to the 100 it had before.
  EXPECT_EQ(manager->GetWaveVolume(), 0);
  EXPECT_EQ(VerbsOf(1), (std::vector<uint32_t>{kWaveStarted, kWaveStopped}));
  const int64_t stopped = TimeOf(1, kWaveStopped) - start;
  EXPECT_GE(stopped, 500 - 55);  // the clone's due time on the queue's grid
  EXPECT_LE(stopped, 560);
}

TEST_F(SoundManagerTest, WithoutAnOwnerNoNoticeIsSentAndAReleasedSourceSendsNone) {
  Listener owner(1);
  manager->PlayWave(SoxTone(1.0).release(), nullptr, nullptr, 0, 0, -1);
  RunFor(1300);
  EXPECT_TRUE(Log().empty());
  auto kept = SoxTone(2.0);
  EXPECT_EQ(manager->PlayWaveSource(kept.get(), &owner, 0, 0, -1), 2000);
  EXPECT_EQ(manager->GetWavePosition(kept.get()), 0);
  // The copy has the same contents but another address. It gets -1 because the position is asked
  // for by the source object itself, not by its data.
  MemoryWaveSource other = *kept;
  EXPECT_EQ(manager->GetWavePosition(&other), -1);
  // The release ends the play without a stopped notice and closes the player, while `kept` still
  // owns the source.
  manager->ReleaseWaveSource(kept.get());
  EXPECT_EQ(VerbsOf(1), (std::vector<uint32_t>{kWaveStarted}));
  EXPECT_EQ(manager->GetWavePosition(kept.get()), -1);
  EXPECT_FALSE(manager->GetWavePlayer()->IsOpen());
}

// A plain Stop stops every channel; 1100 to 1102 stop theirs, whatever plays.
TEST_F(SoundManagerTest, PlainStopActionsStopWhateverPlays) {
  for (uint32_t verb : {orv::action::kStop, orv::action::kStopWave}) {
    Log().clear();
    Listener owner(1);
    manager->PlayWave(SoxTone(3.0).release(), nullptr, &owner, 0, 0, -1);
    ORVObjectAction stop;
    stop.target = orv::code::kSoundManager;
    stop.actionCode = verb;
    EXPECT_TRUE(app->ExecuteAction(&stop));
    EXPECT_EQ(VerbsOf(1), (std::vector<uint32_t>{kWaveStarted, kWaveStopped})) << verb;
    // Stops for the other two channels are accepted even with nothing playing there, and they must
    // add no notice to the wave owner's two.
    for (uint32_t other : {orv::action::kStopMidi, orv::action::kStopCD}) {
      stop.actionCode = other;
      EXPECT_TRUE(app->ExecuteAction(&stop));
    }
    EXPECT_EQ(Log().size(), 2u);
  }
}

}  // namespace
}  // namespace sound_test
