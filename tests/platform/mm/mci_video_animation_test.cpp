// The "animation" MCI device with the real FLI and FLC files of the shared
// media: its own child window made with the parent, frames equal to
// ffmpeg's decoding of the same file, a play from frame 1 that ends at its
// time, the window placed by MoveWindow and MCI_PUT or replaced by
// MCI_WINDOW, and damaged files.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/platform/mm/mci_video_fixture.h"

namespace {

using orv::test::VideoNow;

const std::string kMedia = std::string(ORV_SHARED_DIR) + "/media/flic/";

struct FlicCase {
  const char* file;
  int frames, width, height;
  DWORD frameMs;  // rounded down
  DWORD lengthMs;
};

const FlicCase kFiles[] = {
    {"APACHE.FLI", 64, 320, 200, 57, 3657},  // 4/70 s a frame
    {"test.fli", 61, 320, 240, 66, 4026},    // an FLC despite its name
    {"COPY.FLC", 54, 400, 280, 171, 9234},
};

class Animation : public orv::test::MciVideoTest {
 protected:
  MCIDEVICEID OpenInParent(const std::string& element) {
    MCIDEVICEID id = 0;
    EXPECT_EQ(Open(element, &id, MCI_ANIM_OPEN_PARENT | MCI_ANIM_OPEN_WS, top, WS_CHILD), 0u);
    return id;
  }

  HWND StatusWindow(MCIDEVICEID id) { return reinterpret_cast<HWND>(Status(id, MCI_ANIM_STATUS_HWND)); }

  static std::string Copy(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = orv::test::VideoPath(name);
    orv::test::WriteBytes(path, bytes);
    return path;
  }
};

TEST_F(Animation, MakesItsOwnChildWindowAndShowsFfmpegsFrames) {
  for (const FlicCase& c : kFiles) {
    SCOPED_TRACE(c.file);
    std::string path = kMedia + c.file;
    MCIDEVICEID id = OpenInParent(path);
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), DWORD_PTR(c.frames));
    HWND window = StatusWindow(id);
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(GetParent(window), top);
    EXPECT_FALSE(IsWindowVisible(window));
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, c.width);
    EXPECT_EQ(client.bottom, c.height);
    // The ring frame (position `frames`) leads back to the first picture.
    for (int n : {0, 1, c.frames / 2, c.frames - 1, c.frames}) {
      SCOPED_TRACE(n);
      ASSERT_EQ(Seek(id, DWORD(n)), 0u);
      EXPECT_EQ(Mismatches(window, orv::test::FfmpegFrame(path, n), c.width, c.height, 0, 0, 1, 2), 0);
    }
    // The probe tells frames apart.
    EXPECT_GT(Mismatches(window, orv::test::FfmpegFrame(path, c.frames / 2), c.width, c.height, 0, 0, 1, 2), 0);
    ASSERT_EQ(TimeFormat(id, MCI_FORMAT_MILLISECONDS), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), DWORD_PTR(c.lengthMs));
    ASSERT_EQ(Close(id), 0u);
    EXPECT_FALSE(IsWindow(window));
  }
}

TEST_F(Animation, PlayFromFrameOneShowsTheWindowAndEndsAtItsTime) {
  const FlicCase& c = kFiles[0];
  std::string path = kMedia + c.file;
  MCIDEVICEID id = OpenInParent(path);
  HWND window = StatusWindow(id);
  DWORD start = VideoNow();
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM, 1), 0u);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(Status(id, MCI_STATUS_MODE), DWORD_PTR(MCI_MODE_PLAY));
  // Frame 10 is due at 9 x 4/70 s after the start (514.3 ms).
  Sleep(515);
  Pump();
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), 10u);
  EXPECT_EQ(Mismatches(window, orv::test::FfmpegFrame(path, 10), c.width, c.height, 0, 0, 1, 4), 0);
  orv::test::VideoNotice n = Wait();
  EXPECT_EQ(n.code, WPARAM(MCI_NOTIFY_SUCCESSFUL));
  EXPECT_EQ(n.device, LPARAM(id));
  EXPECT_EQ(n.time - start, 3600u);  // 63 frames of 4/70 s
  EXPECT_EQ(Status(id, MCI_STATUS_POSITION), DWORD_PTR(c.frames));
  // Again from 1, as a repeat does.
  start = VideoNow();
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM, 1), 0u);
  n = Wait();
  EXPECT_EQ(n.time - start, 3600u);
}

TEST_F(Animation, ItsWindowIsPlacedByMoveWindowAndPutAndReplacedByTheCallersWindow) {
  const FlicCase& c = kFiles[1];
  std::string path = kMedia + c.file;
  MCIDEVICEID id = OpenInParent(path);
  HWND window = StatusWindow(id);
  MoveWindow(window, 30, 40, c.width, c.height, TRUE);
  RECT where = Where(id, MCI_DGV_WHERE_WINDOW);
  EXPECT_EQ(where.left, 30);
  EXPECT_EQ(where.top, 40);
  EXPECT_EQ(where.right, c.width);
  EXPECT_EQ(where.bottom, c.height);
  // Half size: the picture is scaled into it.
  ASSERT_EQ(Put(id, MCI_DGV_PUT_WINDOW, RECT{50, 60, c.width / 2, c.height / 2}), 0u);
  ASSERT_EQ(Put(id, MCI_DGV_PUT_DESTINATION, RECT{0, 0, c.width / 2, c.height / 2}), 0u);
  where = Where(id, MCI_DGV_WHERE_WINDOW);
  EXPECT_EQ(where.left, 50);
  EXPECT_EQ(where.top, 60);
  ASSERT_EQ(Seek(id, 5), 0u);
  Pump();
  std::vector<uint8_t> frame = orv::test::FfmpegFrame(path, 5);
  ASSERT_EQ(frame.size(), size_t(c.width) * c.height * 3);
  // Each window pixel is one of the frame's (nearest neighbour).
  std::vector<uint8_t> half(size_t(c.width / 2) * (c.height / 2) * 3);
  for (int y = 0; y < c.height / 2; ++y)
    for (int x = 0; x < c.width / 2; ++x)
      for (int k = 0; k < 3; ++k) half[(size_t(y) * (c.width / 2) + x) * 3 + k] = frame[(size_t(2 * y) * c.width + 2 * x) * 3 + k];
  EXPECT_EQ(Mismatches(window, half, c.width / 2, c.height / 2, 0, 0, 1, 2), 0);

  // The caller's window instead: the device draws there and hides its own.
  ShowWindow(window, SW_SHOW);
  ASSERT_EQ(Put(id, MCI_DGV_PUT_DESTINATION, RECT{0, 0, c.width, c.height}), 0u);
  MoveWindow(child, 20, 10, c.width, c.height, TRUE);
  ASSERT_EQ(Window(id, child), 0u);
  EXPECT_EQ(StatusWindow(id), child);
  EXPECT_FALSE(IsWindowVisible(window));
  Pump();
  EXPECT_EQ(Mismatches(child, frame, c.width, c.height, 0, 0, 1, 3), 0);
  // And back to its own.
  ASSERT_EQ(Window(id, nullptr), 0u);
  EXPECT_EQ(StatusWindow(id), window);
}

TEST_F(Animation, DamagedFilesFailToOpenOrPlayWithoutTheirLostFrames) {
  std::vector<uint8_t> bytes = orv::test::ReadBytes(kMedia + "APACHE.FLI");
  ASSERT_GT(bytes.size(), 4096u);
  std::vector<uint8_t> headerOnly(bytes.begin(), bytes.begin() + 128);
  std::vector<uint8_t> badType = bytes;
  badType[4] = 0x12;
  badType[5] = 0x34;
  std::vector<uint8_t> noWidth = bytes;
  noWidth[8] = noWidth[9] = 0;
  std::vector<uint8_t> shortHeader(bytes.begin(), bytes.begin() + 60);
  struct Case {
    std::string element;
    MCIERROR error;
  } cases[] = {
      {Copy("flic_header.fli", headerOnly), MCIERR_INVALID_FILE},
      {Copy("flic_type.fli", badType), MCIERR_INVALID_FILE},
      {Copy("flic_width.fli", noWidth), MCIERR_INVALID_FILE},
      {Copy("flic_short.flc", shortHeader), MCIERR_INVALID_FILE},
      {orv::test::VideoPath("flic_missing.fli"), MCIERR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases) {
    MCIDEVICEID id = 77;
    EXPECT_EQ(Open(c.element, &id, MCI_ANIM_OPEN_PARENT | MCI_ANIM_OPEN_WS, top, WS_CHILD), c.error) << c.element;
    EXPECT_EQ(id, 0u);
    std::remove(c.element.c_str());
  }
  // Cut after a few frames: the header's length still plays, the lost
  // frames leave the last picture.
  std::string cut = Copy("flic_cut.fli", std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 8));
  MCIDEVICEID id = OpenInParent(cut);
  ASSERT_NE(id, 0u);
  DWORD start = VideoNow();
  ASSERT_EQ(Play(id, MCI_NOTIFY | MCI_FROM, 1), 0u);
  orv::test::VideoNotice n = Wait();
  EXPECT_EQ(n.code, WPARAM(MCI_NOTIFY_SUCCESSFUL));
  EXPECT_EQ(n.time - start, 3600u);
  ASSERT_EQ(Seek(id, 2), 0u);
  EXPECT_EQ(Mismatches(StatusWindow(id), orv::test::FfmpegFrame(kMedia + "APACHE.FLI", 2), 320, 200, 0, 0, 1, 4), 0);
  std::remove(cut.c_str());
}

TEST_F(Animation, OpenNeedsAWindowToBeAChildOf) {
  MCIDEVICEID id = 77;
  EXPECT_EQ(Open(kMedia + "COPY.FLC", &id, MCI_ANIM_OPEN_PARENT | MCI_ANIM_OPEN_WS,
                 reinterpret_cast<HWND>(uintptr_t(0x4321)), WS_CHILD),
            DWORD(MCIERR_CREATEWINDOW));
  EXPECT_EQ(id, 0u);
  // Without a parent the device shows its own window when it plays.
  ASSERT_EQ(Open(kMedia + "COPY.FLC", &id), 0u);
  EXPECT_EQ(StatusWindow(id), nullptr);
  ASSERT_EQ(Play(id, MCI_FROM | MCI_TO, 1, 2), 0u);
  HWND window = StatusWindow(id);
  ASSERT_TRUE(IsWindow(window));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetParent(window), nullptr);
  ASSERT_EQ(Close(id), 0u);
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
