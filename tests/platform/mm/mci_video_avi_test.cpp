// The "avivideo" MCI device on the headless clock: status in frames and
// milliseconds, frames drawn into the window given by MCI_WINDOW at their
// times and scaled to the destination, notices as the sequencer gives
// them, and the errors of files it cannot play.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "tests/platform/mm/mci_video_fixture.h"

namespace {

using orv::test::AviFile;
using orv::test::AviKind;
using orv::test::kAviFrames;
using orv::test::kAviHeight;
using orv::test::kAviWidth;
using orv::test::VideoNow;

// 12 frames of 64 x 48 at 10 a second: 1200 ms.
const AviKind kRaw{"mci_raw", "-c:v rawvideo -pix_fmt bgr24", 10, "", 0, 0};

// The tests share one generated file and run on the headless clock, so the times they expect are
// exact. Most start with OpenInChild, send commands through the base class's helpers, let time
// pass with Sleep or Wait, then compare the child window's pixels with ffmpeg's decoding of the
// frame due at that moment. At 10 frames a second, frame n covers n x 100 ms up to the next
// hundred.
class AviVideo : public orv::test::MciVideoTest {
 protected:
  void SetUp() override {
    MciVideoTest::SetUp();
    // Both statics are set up by the first test that runs and kept for the others. A failed
    // encoding is remembered too, so each later test stops here as well instead of trying again.
    static AviFile file;
    static bool made = orv::test::MakeAvi(kRaw, &file);
    ASSERT_TRUE(made);
    avi = file.path;
  }

  // The window is handed over with SW_HIDE and shown afterwards by ShowWindow, so it is the caller
  // who makes it visible. Times are in milliseconds from here on, unlike after a plain Open, which
  // leaves frames.
  MCIDEVICEID OpenInChild() {
    MCIDEVICEID id = 0;
    EXPECT_EQ(Open(avi, &id), 0u);
    EXPECT_EQ(TimeFormat(id, MCI_FORMAT_MILLISECONDS), 0u);
    EXPECT_EQ(Window(id, child, MCI_DGV_WINDOW_HWND | MCI_DGV_WINDOW_STATE | MCI_WAIT, SW_HIDE), 0u);
    ShowWindow(child, SW_SHOW);
    return id;
  }

  // Frames count from 0. A result of -1 means that ffmpeg gave no frame of the right size, which
  // fails a check for 0 as well as one for more than 0.
  int FrameMismatches(int n, int scale = 1) {
    return Mismatches(child, orv::test::FfmpegFrame(avi, n), kAviWidth, kAviHeight, 0, 0, scale);
  }

  std::string avi;
};

TEST_F(AviVideo, OpensByExtensionAndAnswersItsStatus) {
  MCIDEVICEID id = 0;
  ASSERT_EQ(Open(avi, &id), 0u);
  // Frames until told otherwise.
  EXPECT_EQ(Status(id, MCI_STATUS_TIME_FORMAT), DWORD_PTR(MCI_FORMAT_FRAMES));
  EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), DWORD_PTR(kAviFrames));
  ASSERT_EQ(TimeFormat(id, MCI_FORMAT_MILLISECONDS), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), 1200u);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD_PTR(MCI_MODE_STOP));
  EXPECT_EQ(TimeFormat(id, MCI_FORMAT_TMSF), DWORD(MCIERR_BAD_TIME_FORMAT));
  RECT source = Where(id, MCI_DGV_WHERE_SOURCE);
  EXPECT_EQ(source.left, 0);
  EXPECT_EQ(source.top, 0);
  EXPECT_EQ(source.right, kAviWidth);
  EXPECT_EQ(source.bottom, kAviHeight);
  // No window yet: none is made until it is needed.
  EXPECT_EQ(Status(id, MCI_DGV_STATUS_HWND), 0u);
  ASSERT_EQ(Window(id, child), 0u);
  EXPECT_EQ(reinterpret_cast<HWND>(Status(id, MCI_DGV_STATUS_HWND)), child);
  // The palette of an 8-bit screen is taken (and not needed).
  MCI_DGV_SETVIDEO_PARMS video{};
  // dwValue stays zero, so the command carries no palette handle; only its acceptance is tested.
  video.dwItem = MCI_DGV_SETVIDEO_PALHANDLE;
  EXPECT_EQ(mciSendCommand(id, MCI_SETVIDEO, MCI_DGV_SETVIDEO_ITEM | MCI_DGV_SETVIDEO_VALUE | MCI_WAIT,
                           reinterpret_cast<DWORD_PTR>(&video)),
            0u);
  EXPECT_EQ(Close(id), 0u);
  EXPECT_EQ(Simple(id, MCI_PLAY), DWORD(MCIERR_INVALID_DEVICE_ID));
}

TEST_F(AviVideo, FramesShowAtTheirTimesAndTheNoticeComesAtTheEnd) {
  MCIDEVICEID id = OpenInChild();
  DWORD start = VideoNow();
  ASSERT_EQ(Play(id, MCI_NOTIFY), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD_PTR(MCI_MODE_PLAY));
  EXPECT_EQ(FrameMismatches(0), 0);
  // 550 ms lies in the middle of frame 5 (500 to 600 ms), while the position is still told to the
  // millisecond.
  Sleep(550);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 550u);
  Pump();
  EXPECT_EQ(FrameMismatches(5), 0);
  // The neighbouring frame has to differ, or the match with frame 5 would prove nothing.
  EXPECT_GT(FrameMismatches(4), 0);
  orv::test::VideoNotice n = Wait();
  EXPECT_EQ(n.code, WPARAM(MCI_NOTIFY_SUCCESSFUL));
  EXPECT_EQ(n.device, LPARAM(id));
  EXPECT_EQ(n.time - start, 1200u);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 1200u);
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD_PTR(MCI_MODE_STOP));
  // The position 1200 is one past the last frame; the picture that stays is frame 11.
  EXPECT_EQ(FrameMismatches(kAviFrames - 1), 0);
}

TEST_F(AviVideo, PlayFromAndToInMillisecondsAndInFrames) {
  MCIDEVICEID id = OpenInChild();
  DWORD start = VideoNow();
  // 300 ms is the start of frame 3. The play lasts 800 - 300 = 500 ms and leaves the frame at its
  // end position, 8, in the window.
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM | MCI_TO, 300, 800), 0u);
  EXPECT_EQ(FrameMismatches(3), 0);
  orv::test::VideoNotice n = Wait();
  EXPECT_EQ(n.code, WPARAM(MCI_NOTIFY_SUCCESSFUL));
  EXPECT_EQ(n.time - start, 500u);
  EXPECT_EQ(FrameMismatches(8), 0);
  ASSERT_EQ(TimeFormat(id, MCI_FORMAT_FRAMES), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 8u);
  start = VideoNow();
  // From and to are now frames: 4 - 2 = 2 frames of 100 ms make 200 ms.
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM | MCI_TO, 2, 4), 0u);
  n = Wait();
  EXPECT_EQ(n.time - start, 200u);
  // Out of the video, or backwards.
  EXPECT_EQ(Play(id, MCI_NOTIFY | MCI_FROM, kAviFrames + 1), DWORD(MCIERR_OUTOFRANGE));
  EXPECT_EQ(Play(id, MCI_NOTIFY | MCI_FROM | MCI_TO, 6, 5), DWORD(MCIERR_OUTOFRANGE));
  // Wait has taken the earlier notices, so an empty queue shows that a refused play posts none,
  // even with MCI_NOTIFY.
  EXPECT_TRUE(Posted().empty());
}

TEST_F(AviVideo, SeekShowsTheFrameAndPauseHoldsThePosition) {
  MCIDEVICEID id = OpenInChild();
  ASSERT_EQ(Seek(id, 700), 0u);
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 700u);
  EXPECT_EQ(FrameMismatches(7), 0);
  // A refused seek must leave the position at 700, because the play below starts there and the
  // numbers after it depend on it.
  EXPECT_EQ(Seek(id, 5000), DWORD(MCIERR_OUTOFRANGE));

  ASSERT_EQ(Play(id, MCI_NOTIFY), 0u);
  Sleep(250);
  ASSERT_EQ(Simple(id, MCI_PAUSE), 0u);
  std::vector<orv::test::VideoNotice> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  // A pause ends the pending notice at once; the play that resumes later has to ask for its own.
  EXPECT_EQ(posted[0].code, WPARAM(MCI_NOTIFY_ABORTED));
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD_PTR(MCI_MODE_PAUSE));
  Sleep(300);
  // 700 + 250 = 950 ms, and the 300 ms spent in the pause add nothing.
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 950u);
  EXPECT_EQ(FrameMismatches(9), 0);
  // A play without a start goes on from there.
  DWORD start = VideoNow();
  ASSERT_EQ(Play(id, MCI_NOTIFY), 0u);
  orv::test::VideoNotice n = Wait();
  EXPECT_EQ(n.code, WPARAM(MCI_NOTIFY_SUCCESSFUL));
  // What is left of the video: 1200 - 950 ms.
  EXPECT_EQ(n.time - start, 250u);
}

TEST_F(AviVideo, NewPlaySupersedesAndSeekOrCloseAbortsThePendingNotice) {
  MCIDEVICEID id = OpenInChild();
  ASSERT_EQ(Play(id, MCI_NOTIFY), 0u);
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM, 600), 0u);
  // Posted empties the queue of notices, so each count in this test covers only what came since
  // the call before.
  std::vector<orv::test::VideoNotice> posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].code, WPARAM(MCI_NOTIFY_SUPERSEDED));
  ASSERT_EQ(Seek(id, 100), 0u);
  posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].code, WPARAM(MCI_NOTIFY_ABORTED));
  // This play has no start and goes on from 100 ms, so it is still running when Close cuts it off.
  ASSERT_EQ(Play(id, MCI_NOTIFY), 0u);
  ASSERT_EQ(Close(id), 0u);
  posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].code, WPARAM(MCI_NOTIFY_ABORTED));
}

TEST_F(AviVideo, DestinationScalesThePictureAndPaintsBringItBack) {
  MCIDEVICEID id = OpenInChild();
  MoveWindow(child, 20, 10, 2 * kAviWidth, 2 * kAviHeight, TRUE);
  ASSERT_EQ(Put(id, MCI_DGV_PUT_DESTINATION, RECT{0, 0, 2 * kAviWidth, 2 * kAviHeight}), 0u);
  RECT where = Where(id, MCI_DGV_WHERE_DESTINATION);
  EXPECT_EQ(where.right, 2 * kAviWidth);
  EXPECT_EQ(where.bottom, 2 * kAviHeight);
  ASSERT_EQ(Seek(id, 400), 0u);
  // At scale 2 the frame's pixel (3, 6) is looked up at (6, 12) in the window.
  EXPECT_EQ(FrameMismatches(4, 2), 0);
  // Paint over the picture; the window's next paint brings it back.
  HDC dc = GetDC(child);
  RECT all{0, 0, 2 * kAviWidth, 2 * kAviHeight};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(child, dc);
  // Shows that the white really covered the picture, so that the match after the repaint means
  // something.
  EXPECT_GT(FrameMismatches(4, 2), 0);
  InvalidateRect(child, nullptr, TRUE);
  // UpdateWindow sends the paint message straight to the window procedure, so the picture has to
  // be back when it returns, with no Pump.
  UpdateWindow(child);
  EXPECT_EQ(FrameMismatches(4, 2), 0);
  // The window moved by the device keeps the picture.
  MCI_DGV_RECT_PARMS put{};
  put.rc = RECT{40, 30, 2 * kAviWidth, 2 * kAviHeight};
  ASSERT_EQ(mciSendCommand(id, MCI_PUT, MCI_DGV_PUT_WINDOW | MCI_DGV_RECT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&put)),
            0u);
  RECT window = Where(id, MCI_DGV_WHERE_WINDOW);
  EXPECT_EQ(window.left, 40);
  EXPECT_EQ(window.top, 30);
  // Right and bottom hold a width and a height, not edges: 128 here, where an edge would be 40 +
  // 128 = 168.
  EXPECT_EQ(window.right, 2 * kAviWidth);
  Pump();
  EXPECT_EQ(FrameMismatches(4, 2), 0);
}

TEST_F(AviVideo, ClosingGivesTheWindowBackToItsOwnProcedure) {
  // Taken before the open, since the device puts its own procedure in place when it is given the
  // window.
  WNDPROC before = reinterpret_cast<WNDPROC>(GetWindowLongPtr(child, GWLP_WNDPROC));
  MCIDEVICEID id = OpenInChild();
  EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtr(child, GWLP_WNDPROC)), before);
  ASSERT_EQ(Close(id), 0u);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtr(child, GWLP_WNDPROC)), before);
  // A window destroyed while the device is open is let go of.
  id = OpenInChild();
  DestroyWindow(child);
  child = nullptr;
  EXPECT_EQ(Status(id, MCI_DGV_STATUS_HWND), 0u);
  // Seeking works with no window to draw in.
  EXPECT_EQ(Seek(id, 300), 0u);
  EXPECT_EQ(Window(id, reinterpret_cast<HWND>(uintptr_t(0x7777))), DWORD(MCIERR_NO_WINDOW));
}

TEST_F(AviVideo, FilesItCannotPlay) {
  std::string dir = orv::test::VideoPath("mci_dir.avi");
  mkdir(dir.c_str(), 0700);
  std::string junk = orv::test::VideoPath("mci_junk.avi");
  // Filler bytes without a RIFF header, so only the extension speaks for a video.
  orv::test::WriteBytes(junk, std::vector<uint8_t>(4000, 0x5A));
  std::vector<uint8_t> bytes = orv::test::ReadBytes(avi);
  std::string cut = orv::test::VideoPath("mci_cut.avi");
  orv::test::WriteBytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 200));
  std::string pipe = orv::test::VideoPath("mci_pipe.avi");
  // Opening a FIFO for reading normally waits for a writer. This one has none, so a device that
  // opened it that way would hang the test.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::string element;
    MCIERROR error;
  } cases[] = {
      {orv::test::VideoPath("mci_missing.avi"), MCIERR_FILE_NOT_FOUND},
      // A device prefix is no more than part of a file name.
      {"avivideo!" + avi, MCIERR_FILE_NOT_FOUND},
      {dir, MCIERR_INVALID_FILE},
      {pipe, MCIERR_INVALID_FILE},  // and does not block
      {junk, MCIERR_INVALID_FILE},
      {cut, MCIERR_INVALID_FILE},
  };
  for (const Case& c : cases) {
    MCIDEVICEID id = 77;
    EXPECT_EQ(Open(c.element, &id), c.error) << c.element;
    // Open copies the id back on failure too, so the 77 must have given way to 0.
    EXPECT_EQ(id, 0u);
  }
  rmdir(dir.c_str());
  // mkfifo fails on a path that exists, so the pipe must not outlive the test.
  std::remove(pipe.c_str());
  std::remove(junk.c_str());
  std::remove(cut.c_str());
}

}  // namespace
