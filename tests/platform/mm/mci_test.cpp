// The MCI sequencer on the headless clock: lengths and positions in
// milliseconds, completion notices at the virtual time of the play's end,
// aborted and superseded notices posted before the command returns, the
// failing CD device, and the MIDI output's capabilities.
#include "platform/mm/mci.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/backend/backend.h"
#include "platform/mm/midi_synth.h"
#include "platform/user/user.h"
#include "tests/support/temp_tree.h"
#include "tests/support/test_window.h"
#include "tools/midi_writer.h"

namespace {

namespace w = orv::writer;

// Completion notices are read straight from the queue by Wait and Posted, so the window needs no
// handler of its own.
LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

// Read on the same clock that stamps messages, so a message's time less an earlier Now() gives an
// exact span.
DWORD Now() { return orv::platform::Backend::Get().Now(); }

// 1500 ms: two quarters at 500000 us, then four at 250000 us.
w::Bytes TempoSong() {
  w::MidiSong song;
  // The tempo changes sit in the first track and the notes in the second, so the length comes out
  // right only if a tempo applies across tracks. The first 960 ticks take 1000 ms; at half the
  // time per quarter the next 960 take 500 ms, 1500 in all.
  song.format = 1;
  song.tracks.resize(2);
  song.tracks[0].Tempo(0, 500000);
  song.tracks[0].Tempo(960, 250000);
  song.tracks[1].Note(0, 960, 0, 60);
  song.tracks[1].Note(960, 960, 0, 67);
  return w::WriteMidiFile(song);
}

// One MM_MCINOTIFY message: wParam carries the outcome, lParam the device id, and time is when it
// was posted, not when the test read it.
struct Notice {
  WPARAM code;
  LPARAM device;
  DWORD time;
};

// Fixture giving each test a fresh folder with tempo.mid and a window to receive notices. The
// helpers wrap mciSendCommand; tests start a play, let the clock move by Sleep or Wait, then
// compare positions and notice times exactly.
class Mci : public testing::Test {
 protected:
  void SetUp() override {
    window = orv::test::MakeTestWindow("MCI_TEST", PlainProc, "mci", WS_POPUP, 0, 0, 10, 10);
    song = tree.Path("tempo.mid");
    tree.File("tempo.mid", Text(TempoSong()));
  }

  // Built from the byte range, so zero bytes inside the MIDI data do not end the string.
  static std::string Text(const w::Bytes& b) { return std::string(b.begin(), b.end()); }

  // Passes only what is given: a null type or element also leaves its flag out, which is how the
  // failure cases ask for an incomplete open. The id is written on failure too, and comes from a
  // zeroed block, so a failed open should yield 0.
  MCIERROR OpenAs(const char* type, const char* element, MCIDEVICEID* id) {
    MCI_OPEN_PARMS open{};
    open.lpstrDeviceType = type;
    open.lpstrElementName = element;
    DWORD flags = MCI_WAIT | (type ? MCI_OPEN_TYPE : 0) | (element ? MCI_OPEN_ELEMENT : 0);
    MCIERROR error = mciSendCommand(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&open));
    *id = open.wDeviceID;
    return error;
  }

  // Later figures are all in milliseconds, so the format is set here rather than left to the
  // device's default. Failures are recorded with EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  MCIDEVICEID Open() {
    MCIDEVICEID id = 0;
    EXPECT_EQ(OpenAs("sequencer", song.c_str(), &id), 0u);
    MCI_SET_PARMS set{};
    set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    EXPECT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&set)), 0u);
    return id;
  }

  // The track counts only when extra holds MCI_TRACK. The result starts at 0, so a caller
  // expecting a failure should pass error to tell it from a real 0.
  DWORD Status(MCIDEVICEID id, DWORD item, DWORD extra = 0, DWORD track = 0, MCIERROR* error = nullptr) {
    MCI_STATUS_PARMS status{};
    status.dwItem = item;
    status.dwTrack = track;
    MCIERROR e = mciSendCommand(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT | extra,
                                reinterpret_cast<DWORD_PTR>(&status));
    if (error) *error = e;
    return static_cast<DWORD>(status.dwReturn);
  }

  // from and to are always filled in but mean something only with MCI_FROM and MCI_TO in flags.
  // Likewise the window is notified only when MCI_NOTIFY is given.
  MCIERROR Play(MCIDEVICEID id, DWORD flags, DWORD from = 0, DWORD to = 0) {
    MCI_PLAY_PARMS play{};
    play.dwCallback = reinterpret_cast<DWORD_PTR>(window);
    play.dwFrom = from;
    play.dwTo = to;
    return mciSendCommand(id, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&play));
  }

  MCIERROR Simple(MCIDEVICEID id, UINT command, DWORD flags = MCI_WAIT) {
    MCI_GENERIC_PARMS generic{reinterpret_cast<DWORD_PTR>(window)};
    return mciSendCommand(id, command, flags, reinterpret_cast<DWORD_PTR>(&generic));
  }

  // Only when a notice is due: a headless wait with nothing pending ends
  // the run.
  Notice Wait() {
    MSG msg;
    // Other messages are dropped without being dispatched. GetMessage answers 0 only for WM_QUIT,
    // which leads to the failure below.
    while (GetMessage(&msg, nullptr, 0, 0)) {
      if (msg.message == MM_MCINOTIFY) {
        EXPECT_EQ(msg.hwnd, window);
        return Notice{msg.wParam, msg.lParam, msg.time};
      }
    }
    ADD_FAILURE() << "no notice";
    // A zero code equals none of the MCI_NOTIFY results, so the caller's own check fails as well.
    return Notice{};
  }

  // The notices already posted, without waiting.
  std::vector<Notice> Posted() {
    std::vector<Notice> notices;
    MSG msg;
    // The filter leaves other messages queued, and PM_REMOVE means a second call reports only
    // notices posted since the first.
    while (PeekMessage(&msg, window, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE))
      notices.push_back(Notice{msg.wParam, msg.lParam, msg.time});
    return notices;
  }

  TempTree tree;
  HWND window = nullptr;
  // The path of tempo.mid inside the tree, not its contents.
  std::string song;
};

// Opening without a type relies on the extension, here in capitals and as a RIFF-wrapped .rmi;
// each way must give a separate device with the same answers.
TEST_F(Mci, SequencerOpensByTypeOrByExtensionAndAnswersItsStatus) {
  tree.File("UPPER.MID", Text(TempoSong()));
  tree.File("wrapped.rmi", Text(w::WrapRmid(TempoSong())));
  MCIDEVICEID byType = Open(), byName = 0, wrapped = 0;
  ASSERT_EQ(OpenAs(nullptr, tree.Path("UPPER.MID").c_str(), &byName), 0u);
  ASSERT_EQ(OpenAs(nullptr, tree.Path("wrapped.rmi").c_str(), &wrapped), 0u);
  EXPECT_NE(byType, byName);
  for (MCIDEVICEID id : {byType, byName, wrapped}) {
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 1500u);
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH, MCI_TRACK, 1), 1500u);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 0u);
    // The file holds two track chunks, but the sequencer reports the sequence as a single track,
    // so track 2 is out of range below.
    EXPECT_EQ(Status(id, MCI_STATUS_NUMBER_OF_TRACKS), 1u);
    EXPECT_EQ(Status(id, MCI_SEQ_STATUS_PORT), DWORD(MCI_SEQ_MAPPER));
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_STOP));
    EXPECT_EQ(Status(id, MCI_SEQ_STATUS_DIVTYPE), DWORD(MCI_SEQ_DIV_PPQN));
    // Beats per minute at the start: 60000000 / 500000 = 120.
    EXPECT_EQ(Status(id, MCI_SEQ_STATUS_TEMPO), 120u);
  }
  MCIERROR error = 0;
  Status(byType, MCI_STATUS_LENGTH, MCI_TRACK, 2, &error);
  EXPECT_EQ(error, DWORD(MCIERR_OUTOFRANGE));
  MCI_STATUS_PARMS status{};
  status.dwItem = MCI_STATUS_LENGTH;
  // The item is filled in but MCI_STATUS_ITEM is not set, so the request counts as having none.
  EXPECT_EQ(mciSendCommand(byType, MCI_STATUS, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status)),
            DWORD(MCIERR_MISSING_PARAMETER));
  for (MCIDEVICEID id : {byType, byName, wrapped}) EXPECT_EQ(Simple(id, MCI_CLOSE), 0u);
}

TEST_F(Mci, OpenFailures) {
  tree.Folder("folder.mid");
  // Opening a pipe for reading normally waits for a writer, so the device has to see that this is
  // no regular file first.
  ASSERT_EQ(mkfifo(tree.Path("pipe.mid").c_str(), 0600), 0);
  w::Bytes cut = TempoSong();
  // A MIDI header chunk takes 14 bytes, so 12 end inside it.
  cut.resize(12);
  tree.File("cut.mid", Text(cut));
  // The contents are valid; only the extension is unknown.
  tree.File("song.xyz", Text(TempoSong()));
  struct Case {
    const char* type;
    std::string element;
    MCIERROR error;
  } cases[] = {
      {"sequencer", tree.Path("missing.mid"), MCIERR_FILE_NOT_FOUND},
      {"sequencer", tree.Path("folder.mid"), MCIERR_INVALID_FILE},
      {"sequencer", tree.Path("pipe.mid"), MCIERR_INVALID_FILE},  // and does not block
      {"sequencer", tree.Path("cut.mid"), MCIERR_INVALID_FILE},
      {nullptr, tree.Path("song.xyz"), MCIERR_EXTENSION_NOT_FOUND},
      {"videodisc", tree.Path("tempo.mid"), MCIERR_INVALID_DEVICE_NAME},
      {"cdaudio", "", MCIERR_DEVICE_NOT_READY},
      {"sequencer", "", MCIERR_FILENAME_REQUIRED},
      {nullptr, "", MCIERR_DEVICE_TYPE_REQUIRED},
  };
  for (const Case& c : cases) {
    // A value no failed open should leave behind, so the check for 0 proves that the id was
    // cleared.
    MCIDEVICEID id = 77;
    // An empty element stands for none and becomes null, so OpenAs leaves out MCI_OPEN_ELEMENT.
    EXPECT_EQ(OpenAs(c.type, c.element.empty() ? nullptr : c.element.c_str(), &id), c.error)
        << (c.type ? c.type : "-") << " " << c.element;
    EXPECT_EQ(id, 0u);
  }
  EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, 0), DWORD(MCIERR_NULL_PARAMETER_BLOCK));
}

TEST_F(Mci, CdAudioFailsToOpenAsWithNoDrive) {
  MCI_OPEN_PARMS open{};
  open.lpstrDeviceType = "cdaudio";
  MCIERROR error = mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&open));
  EXPECT_NE(error, 0u);
  EXPECT_EQ(open.wDeviceID, 0u);
  char text[128];
  EXPECT_TRUE(mciGetErrorString(error, text, sizeof text));
  EXPECT_STREQ(text, "The device is not ready.");
  // Nothing was opened: the id 0 answers nothing.
  EXPECT_EQ(Simple(0, MCI_CLOSE), DWORD(MCIERR_INVALID_DEVICE_ID));
}

TEST_F(Mci, NotifiedPlayEndsAtTheVirtualTimeOfItsLength) {
  MCIDEVICEID id = Open();
  DWORD start = Now();
  ASSERT_EQ(Play(id, MCI_NOTIFY), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_PLAY));
  Notice n = Wait();
  EXPECT_EQ(n.code, WPARAM(MCI_NOTIFY_SUCCESSFUL));
  EXPECT_EQ(n.device, LPARAM(id));
  // The whole song, from 0 to 1500, to the millisecond.
  EXPECT_EQ(n.time - start, 1500u);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 1500u);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_STOP));
  EXPECT_TRUE(Posted().empty());
}

// A program that only polls must still see time pass: the looks themselves have to bring the
// virtual clock to the play's end, 900 - 200 = 700 ms on. The count keeps a stalled clock from
// hanging the test.
TEST_F(Mci, NoticeArrivesOnTimeInALoopThatNeverWaits) {
  MCIDEVICEID id = Open();
  DWORD start = Now();
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM | MCI_TO, 200, 900), 0u);
  MSG msg;
  int looks = 0;
  while (!PeekMessage(&msg, window, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE) && ++looks < 100000) {
  }
  EXPECT_EQ(msg.message, UINT(MM_MCINOTIFY));
  EXPECT_EQ(msg.wParam, WPARAM(MCI_NOTIFY_SUCCESSFUL));
  EXPECT_EQ(msg.time - start, 700u);
}

TEST_F(Mci, PositionRunsOnTheClockWithinFromAndTo) {
  MCIDEVICEID id = Open();
  DWORD start = Now();
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM | MCI_TO, 500, 1200), 0u);
  Sleep(300);
  // The position is counted from the start of the file, not of the play: 500 + 300.
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 800u);
  Notice n = Wait();
  EXPECT_EQ(n.code, WPARAM(MCI_NOTIFY_SUCCESSFUL));
  EXPECT_EQ(n.time - start, 700u);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 1200u);
}

TEST_F(Mci, StopAbortsAtOnceAndHoldsThePosition) {
  MCIDEVICEID id = Open();
  ASSERT_EQ(Play(id, MCI_NOTIFY), 0u);
  Sleep(100);
  ASSERT_EQ(Simple(id, MCI_STOP), 0u);
  // Read before any further sleep, so the notice must have been posted by the stop itself.
  std::vector<Notice> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].code, WPARAM(MCI_NOTIFY_ABORTED));
  EXPECT_EQ(posted[0].device, LPARAM(id));
  // Time that passes while stopped must not move the position.
  Sleep(200);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 100u);
  // A play without a start goes on from there.
  DWORD start = Now();
  ASSERT_EQ(Play(id, MCI_NOTIFY), 0u);
  Notice n = Wait();
  EXPECT_EQ(n.code, WPARAM(MCI_NOTIFY_SUCCESSFUL));
  // 1500 - 100 ms remain.
  EXPECT_EQ(n.time - start, 1400u);
}

// The code of the displaced notice depends on the new play: superseded if it asks for a notice
// itself, aborted if it does not.
TEST_F(Mci, NewPlaySupersedesOrAbortsThePendingNotice) {
  MCIDEVICEID id = Open();
  ASSERT_EQ(Play(id, MCI_NOTIFY), 0u);
  Sleep(50);
  DWORD start = Now();
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM, 1000), 0u);
  std::vector<Notice> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].code, WPARAM(MCI_NOTIFY_SUPERSEDED));
  Notice n = Wait();
  EXPECT_EQ(n.code, WPARAM(MCI_NOTIFY_SUCCESSFUL));
  // Counted from the second play, which covers 1000 to 1500.
  EXPECT_EQ(n.time - start, 500u);
  // A play that asks for no notice still ends the pending one.
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM, 0), 0u);
  ASSERT_EQ(Play(id, MCI_FROM, 0), 0u);
  posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].code, WPARAM(MCI_NOTIFY_ABORTED));
  ASSERT_EQ(Simple(id, MCI_STOP), 0u);
  // The play just stopped had asked for no notice, so stopping it posts none.
  EXPECT_TRUE(Posted().empty());
}

// Closing during a play posts the aborted notice first-hand, and the old id stays invalid even
// after another device opens.
TEST_F(Mci, CloseAbortsAndItsIdAnswersNothingAfter) {
  MCIDEVICEID id = Open();
  ASSERT_EQ(Play(id, MCI_NOTIFY), 0u);
  ASSERT_EQ(Simple(id, MCI_CLOSE), 0u);
  std::vector<Notice> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].code, WPARAM(MCI_NOTIFY_ABORTED));
  EXPECT_EQ(Simple(id, MCI_STOP), DWORD(MCIERR_INVALID_DEVICE_ID));
  MCIERROR error = 0;
  Status(id, MCI_STATUS_LENGTH, 0, 0, &error);
  EXPECT_EQ(error, DWORD(MCIERR_INVALID_DEVICE_ID));
  // The next device has another id.
  MCIDEVICEID next = Open();
  EXPECT_NE(next, id);
  EXPECT_EQ(Simple(id, MCI_CLOSE), DWORD(MCIERR_INVALID_DEVICE_ID));
}

// The song ends at 1500, so 1501 is the first position refused; a start after its end is refused
// too. A refused play posts no notice and leaves the device stopped.
TEST_F(Mci, RangesOutsideTheFileAreRefused) {
  MCIDEVICEID id = Open();
  struct Case {
    DWORD flags, from, to;
  } cases[] = {
      {MCI_FROM, 1501, 0},
      {MCI_TO, 0, 1501},
      {MCI_FROM | MCI_TO, 1000, 500},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(id, MCI_NOTIFY | c.flags, c.from, c.to), DWORD(MCIERR_OUTOFRANGE));
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_STOP));
  MCI_SEEK_PARMS seek{};
  seek.dwTo = 1501;
  EXPECT_EQ(mciSendCommand(id, MCI_SEEK, MCI_TO | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek)),
            DWORD(MCIERR_OUTOFRANGE));
  // A play of nothing ends at once.
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM | MCI_TO, 700, 700), 0u);
  Notice n = Wait();
  EXPECT_EQ(n.code, WPARAM(MCI_NOTIFY_SUCCESSFUL));
}

TEST_F(Mci, OnlyMillisecondsAsTimeFormat) {
  MCIDEVICEID id = Open();
  for (DWORD format : {DWORD(MCI_FORMAT_TMSF), DWORD(MCI_FORMAT_MSF), DWORD(MCI_SEQ_FORMAT_SONGPTR)}) {
    MCI_SET_PARMS set{};
    set.dwTimeFormat = format;
    EXPECT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set)),
              DWORD(MCIERR_BAD_TIME_FORMAT));
  }
  // The refused formats leave the one set by Open in force.
  EXPECT_EQ(Status(id, MCI_STATUS_TIME_FORMAT), DWORD(MCI_FORMAT_MILLISECONDS));
  MCI_SET_PARMS set{};
  EXPECT_EQ(mciSendCommand(id, MCI_SET, MCI_SET_AUDIO, reinterpret_cast<DWORD_PTR>(&set)),
            DWORD(MCIERR_UNSUPPORTED_FUNCTION));
}

TEST_F(Mci, PauseResumeAndSeek) {
  MCIDEVICEID id = Open();
  ASSERT_EQ(Play(id, MCI_NOTIFY), 0u);
  Sleep(300);
  ASSERT_EQ(Simple(id, MCI_PAUSE), 0u);
  // Pausing ends the pending notice, so the resume must ask for one again.
  EXPECT_EQ(Posted().size(), 1u);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_PAUSE));
  Sleep(1000);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 300u);
  DWORD start = Now();
  ASSERT_EQ(Simple(id, MCI_RESUME, MCI_NOTIFY), 0u);
  Notice n = Wait();
  EXPECT_EQ(n.code, WPARAM(MCI_NOTIFY_SUCCESSFUL));
  // The paused second does not count: 1500 - 300 = 1200.
  EXPECT_EQ(n.time - start, 1200u);

  MCI_SEEK_PARMS seek{};
  seek.dwTo = 1000;
  ASSERT_EQ(mciSendCommand(id, MCI_SEEK, MCI_TO | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek)), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 1000u);
  start = Now();
  ASSERT_EQ(Play(id, MCI_NOTIFY), 0u);
  // A play without MCI_FROM starts where the seek left off, 1500 - 1000 = 500.
  EXPECT_EQ(Wait().time - start, 500u);
  // The block still holds 1000 in dwTo, which is ignored without MCI_TO.
  ASSERT_EQ(mciSendCommand(id, MCI_SEEK, MCI_SEEK_TO_START, reinterpret_cast<DWORD_PTR>(&seek)), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 0u);
  EXPECT_EQ(mciSendCommand(id, MCI_SEEK, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek)),
            DWORD(MCIERR_MISSING_PARAMETER));
}

TEST_F(Mci, WaitingPlayReturnsAtItsEnd) {
  MCIDEVICEID id = Open();
  DWORD start = Now();
  ASSERT_EQ(Play(id, MCI_WAIT | MCI_FROM | MCI_TO, 250, 1000), 0u);
  // The command itself carries the virtual clock to the end, 1000 - 250.
  EXPECT_EQ(Now() - start, 750u);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_STOP));
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 1000u);
}

// Both devices can be open together, but the port serves one play at a time and is free again once
// the first stops.
TEST_F(Mci, OneSequencePlaysAtATime) {
  MCIDEVICEID first = Open(), second = Open();
  ASSERT_EQ(Play(first, MCI_NOTIFY), 0u);
  EXPECT_EQ(Play(second, MCI_NOTIFY), DWORD(MCIERR_SEQ_PORT_INUSE));
  ASSERT_EQ(Simple(first, MCI_STOP), 0u);
  EXPECT_EQ(Play(second, 0), 0u);
}

TEST_F(Mci, MissingSoundFontFailsTheOpenAndTheDeviceCount) {
  // The path is shared by the whole process, so it is put back before the last open, which also
  // shows that the device recovers.
  std::string saved = orv::platform::SoundFontPath();
  // Released first, so the open below cannot go on with a port that is already set up.
  orv::platform::MidiPort::Get().Release();
  orv::platform::SetSoundFontPath(tree.Path("none.sf2"));
  MCIDEVICEID id = 5;
  EXPECT_EQ(OpenAs("sequencer", song.c_str(), &id), DWORD(MCIERR_SEQ_NOMIDIPRESENT));
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(midiOutGetNumDevs(), 0u);
  MIDIOUTCAPS caps;
  EXPECT_EQ(midiOutGetDevCaps(MIDI_MAPPER, &caps, sizeof caps), UINT(MMSYSERR_BADDEVICEID));
  orv::platform::SetSoundFontPath(saved);
  EXPECT_EQ(OpenAs("sequencer", song.c_str(), &id), 0u);
}

TEST(MidiOut, OneSynthesizerBehindTheMapper) {
  EXPECT_EQ(midiOutGetNumDevs(), 1u);
  MIDIOUTCAPS caps{};
  ASSERT_EQ(midiOutGetDevCaps(0, &caps, sizeof caps), UINT(MMSYSERR_NOERROR));
  EXPECT_EQ(caps.wTechnology, MOD_SWSYNTH);
  EXPECT_STREQ(caps.szPname, "Software Synthesizer");
  EXPECT_EQ(caps.wChannelMask, 0xFFFF);
  ASSERT_EQ(midiOutGetDevCaps(MIDI_MAPPER, &caps, sizeof caps), UINT(MMSYSERR_NOERROR));
  EXPECT_EQ(caps.wTechnology, MOD_MAPPER);
  EXPECT_EQ(midiOutGetDevCaps(1, &caps, sizeof caps), UINT(MMSYSERR_BADDEVICEID));
  EXPECT_EQ(midiOutGetDevCaps(0, nullptr, sizeof caps), UINT(MMSYSERR_INVALPARAM));
  // A short structure gets what fits.
  MIDIOUTCAPS part{};
  part.wTechnology = 99;
  // Eight bytes cover wMid, wPid and vDriverVersion; wTechnology lies beyond them and must keep
  // its 99.
  ASSERT_EQ(midiOutGetDevCaps(0, &part, 8), UINT(MMSYSERR_NOERROR));
  EXPECT_EQ(part.wMid, 1);
  EXPECT_EQ(part.wTechnology, 99);
}

TEST(MciErrors, TextsAreCutToTheBuffer) {
  char text[8];
  EXPECT_TRUE(mciGetErrorString(MCIERR_FILE_NOT_FOUND, text, sizeof text));
  // Seven characters and the terminator fill the eight bytes.
  EXPECT_STREQ(text, "The fil");
  // An unknown code fails but still clears the buffer, so the earlier text does not linger.
  EXPECT_FALSE(mciGetErrorString(12345, text, sizeof text));
  EXPECT_STREQ(text, "");
  EXPECT_FALSE(mciGetErrorString(MCIERR_FILE_NOT_FOUND, text, 0));
}

}  // namespace
