// The CD channel: without a drive every play fails cleanly; on a disc of the
// test's own (standing in for the device) the tracks, lengths, loops and
// notices follow the player's rules.
#include <gtest/gtest.h>

#include <vector>

#include "media/cd_player.h"
#include "tests/media/sound_manager_fixture.h"

namespace sound_test {
namespace {

using orv::action::kCDStarted;
using orv::action::kCDStopped;

// One command as the fake drive received it. The from and to fields are filled for MCI_PLAY and
// stay 0 for other messages.
struct Command {
  UINT message;
  DWORD_PTR flags;
  DWORD from;
  DWORD to;
};

// Ten tracks; positions in MSF (minutes, seconds, frames).
struct Disc {
  // Entry i is the start of track i + 1, as MCI counts tracks from 1.
  std::vector<DWORD> tracks;
  DWORD length = MCI_MAKE_MSF(26, 39, 25);
  bool failPlay = false;
  std::vector<Command> log;
  std::vector<Command> Plays() const {
    std::vector<Command> plays;
    for (const Command& c : log)
      if (c.message == MCI_PLAY) plays.push_back(c);
    return plays;
  }
};

// The command sender is a plain function with no place for a context argument, so FakeDrive and
// the tests share their disc through this static. It outlives a single test, hence the reset in
// SetUp.
Disc& TheDisc() {
  static Disc disc;
  return disc;
}

// Plays the device's part: param is cast to the structure that belongs to the message, answers are
// written into it, and the command is logged. A refused open or status returns before the log; a
// refused play is logged first, so Plays still counts it.
MCIERROR FakeDrive(MCIDEVICEID, UINT message, DWORD_PTR flags, DWORD_PTR param) {
  Disc& disc = TheDisc();
  Command command{message, flags, 0, 0};
  switch (message) {
    case MCI_OPEN: {
      auto* open = reinterpret_cast<MCI_OPEN_PARMS*>(param);
      if (!(flags & MCI_OPEN_TYPE) || std::string(open->lpstrDeviceType) != "cdaudio") return MCIERR_INVALID_DEVICE_NAME;
      // The same id, 7, comes back in the notice that EndOfPlay posts.
      open->wDeviceID = 7;
      break;
    }
    case MCI_STATUS: {
      auto* status = reinterpret_cast<MCI_STATUS_PARMS*>(param);
      if (status->dwItem == MCI_STATUS_NUMBER_OF_TRACKS) {
        status->dwReturn = disc.tracks.size();
      } else if (status->dwItem == MCI_STATUS_LENGTH && !(flags & MCI_TRACK)) {
        status->dwReturn = disc.length;
      } else if (status->dwItem == MCI_STATUS_POSITION && (flags & MCI_TRACK)) {
        if (status->dwTrack < 1 || status->dwTrack > disc.tracks.size()) return MCIERR_OUTOFRANGE;
        status->dwReturn = disc.tracks[status->dwTrack - 1];
      } else {
        return MCIERR_UNSUPPORTED_FUNCTION;
      }
      break;
    }
    case MCI_PLAY: {
      auto* play = reinterpret_cast<MCI_PLAY_PARMS*>(param);
      command.from = play->dwFrom;
      command.to = play->dwTo;
      if (disc.failPlay) {
        disc.log.push_back(command);
        return MCIERR_HARDWARE;
      }
      break;
    }
    default:
      break;
  }
  disc.log.push_back(command);
  return 0;
}

class CDPlayerTest : public SoundManagerTest {
 protected:
  void SetUp() override {
    SoundManagerTest::SetUp();
    // A fresh Disc drops the log and the failPlay setting of the test before; the disc stays
    // unused until InsertDisc installs FakeDrive.
    TheDisc() = Disc();
    TheDisc().tracks = {MCI_MAKE_MSF(1, 20, 50),  MCI_MAKE_MSF(3, 10, 0),  MCI_MAKE_MSF(5, 0, 0),
                        MCI_MAKE_MSF(7, 30, 10),  MCI_MAKE_MSF(10, 0, 0),  MCI_MAKE_MSF(12, 0, 0),
                        MCI_MAKE_MSF(15, 0, 0),   MCI_MAKE_MSF(18, 0, 0),  MCI_MAKE_MSF(21, 0, 0),
                        MCI_MAKE_MSF(25, 0, 0)};
  }
  void TearDown() override {
    // The fake goes before the base class tears down, so nothing done there reaches the test's
    // disc.
    ORVCDPlayer::SetCommandSender(nullptr);
    SoundManagerTest::TearDown();
  }
  void InsertDisc() { ORVCDPlayer::SetCommandSender(FakeDrive); }
  // The device's end-of-play notice, through the player's window.
  void EndOfPlay() {
    // The notice is posted, not sent, so it waits in the queue until RunFor lets the player's
    // window handle it.
    PostMessage(manager->GetCDPlayer()->GetWindow(), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 7);
    RunFor(1);
  }
};

TEST_F(CDPlayerTest, WithoutADriveAPlayFailsCleanly) {
  Listener owner(1);
  EXPECT_EQ(manager->PlayCDAudio(&owner, 0, 3, -1), 0);
  // The player and its window exist after the failed play; it is the device that did not open. A
  // play without end (loops -1) fails with 0 as well, which keeps failure apart from the length -1
  // of an endless play.
  ASSERT_NE(manager->GetCDPlayer(), nullptr);
  EXPECT_FALSE(manager->GetCDPlayer()->IsOpen());
  EXPECT_NE(manager->GetCDPlayer()->GetWindow(), nullptr);
  EXPECT_EQ(manager->PlayCDAudio(&owner, -1, 1, 5), 0);
  manager->StopCDAudio(&owner);
  manager->FadeCDVolume(0, 30, &owner);
  RunFor(100);
  // Neither started nor stopped: the owner broadcasts nothing.
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(manager->GetCDVolume(), 30);
}

TEST_F(CDPlayerTest, LengthsAreTheDistanceBetweenTrackStartsAt13MsAFrame) {
  InsertDisc();
  ORVCDPlayer player(nullptr);
  player.ComputeLength(1, 2);
  // A position is minutes * 60000 + seconds * 1000 + frames * 13: 1:20:50 is 60000 + 20000 + 650 =
  // 80650, and 3:10:00 is 190000, so track 1 lasts 109350 ms.
  EXPECT_EQ(player.GetLength(), 190000 - 80650);
  EXPECT_EQ(ORVCDPlayer::MsfToMilliseconds(MCI_MAKE_MSF(1, 20, 50)), 80650);
}

TEST_F(CDPlayerTest, TrackChoiceTable) {
  InsertDisc();
  // The length covers all passes, loops + 1 of them, and is -1 for an endless play. The end track
  // is not played itself: from 2 to 5 stops where 5 starts, 410000 ms, and three passes make
  // 1230000. For a play to the end of the disc, the end is the first track's start plus the disc's
  // length: 80650 + 1599325, less 1500000 for track 10, gives 179975.
  struct Case {
    int32_t loops, from, to;
    DWORD playFrom;
    bool hasTo;
    DWORD playTo;
    int32_t length;
  } cases[] = {
      // One track: to becomes from + 1.
      {0, 3, -1, 3, true, 4, 450130 - 300000},
      // The default start 0 is the first track.
      {0, 0, -1, 1, true, 2, 190000 - 80650},
      // The last track runs to the end of the disc.
      {0, 10, -1, 10, false, 0, 80650 + 1599325 - 1500000},
      // A range of tracks, passes counted.
      {2, 2, 5, 2, true, 5, 3 * (600000 - 190000)},
      // To track 99 means to the end.
      {0, 9, 99, 9, false, 0, 80650 + 1599325 - 1260000},
      {-1, 4, -1, 4, true, 5, -1},
  };
  for (const Case& c : cases) {
    // The cases share one disc, so the log is emptied to let each count its own single play.
    TheDisc().log.clear();
    ORVCDPlayer player(nullptr);
    player.Play(c.loops, c.from, c.to);
    const auto plays = TheDisc().Plays();
    ASSERT_EQ(plays.size(), 1u) << c.from;
    EXPECT_TRUE(plays[0].flags & MCI_NOTIFY);
    EXPECT_TRUE(plays[0].flags & MCI_FROM);
    EXPECT_EQ(plays[0].from, c.playFrom) << c.from;
    // Playing to the end of the disc is asked for by leaving out MCI_TO; the to field then has no
    // meaning and is not compared.
    EXPECT_EQ((plays[0].flags & MCI_TO) != 0, c.hasTo) << c.from;
    if (c.hasTo) EXPECT_EQ(plays[0].to, c.playTo) << c.from;
    EXPECT_EQ(player.GetLength(), c.length) << c.from << " " << c.to;
  }
}

TEST_F(CDPlayerTest, LoopsReplayOnEachEndThenTheOwnerHearsTheStop) {
  InsertDisc();
  Listener owner(1);
  // One loop means two passes, and the returned length counts both: 2 * 150130 = 300260 ms. The
  // owner hears one start for the pair, since the replay below adds no second kCDStarted.
  EXPECT_EQ(manager->PlayCDAudio(&owner, 1, 3, -1), 2 * 150130);
  EXPECT_EQ(VerbsOf(1), (std::vector<uint32_t>{kCDStarted}));
  EndOfPlay();  // one loop left: played again
  EXPECT_EQ(TheDisc().Plays().size(), 2u);
  EXPECT_EQ(TheDisc().Plays()[1].from, 3u);
  EXPECT_EQ(TheDisc().Plays()[1].to, 4u);
  EXPECT_TRUE(manager->GetCDPlayer()->IsOpen());
  EndOfPlay();  // none left
  EXPECT_FALSE(manager->GetCDPlayer()->IsOpen());
  EXPECT_EQ(TheDisc().Plays().size(), 2u);
  EXPECT_EQ(VerbsOf(1), (std::vector<uint32_t>{kCDStarted, kCDStopped}));
  EndOfPlay();  // a late notice of a closed device does nothing
  EXPECT_EQ(Log().size(), 2u);
}

TEST_F(CDPlayerTest, StopsAreForTheOwnerOnlyAndAFailedPlayAnnouncesNothing) {
  InsertDisc();
  Listener owner(1), other(2);
  manager->PlayCDAudio(&owner, -1, 2, -1);
  // The play is endless, so it cannot end by itself between the two stops; the difference comes
  // from who asks.
  manager->StopCDAudio(&other);
  EXPECT_TRUE(manager->GetCDPlayer()->IsOpen());
  manager->StopCDAudio(&owner);
  EXPECT_FALSE(manager->GetCDPlayer()->IsOpen());
  EXPECT_EQ(VerbsOf(1), (std::vector<uint32_t>{kCDStarted, kCDStopped}));
  Log().clear();
  TheDisc().failPlay = true;
  // The drive opens and reports its tracks, and fails at MCI_PLAY alone. The player must then
  // close the device again and broadcast neither a start nor a stop.
  EXPECT_EQ(manager->PlayCDAudio(&owner, 0, 2, -1), 0);
  EXPECT_FALSE(manager->GetCDPlayer()->IsOpen());
  EXPECT_TRUE(Log().empty());
}

}  // namespace
}  // namespace sound_test
