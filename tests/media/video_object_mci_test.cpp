// The video object's MCI path: the layer's video devices open the file in a
// child window that the view places over the object by the fit, plays end
// with 701 after their repeats, notices made stale by Stop and Seek are
// skipped and no others, and the animation device's own window is the one
// placed over the object.
#include <gtest/gtest.h>

#include "graphics/player_view.h"
#include "tests/media/video_object_fixture.h"
#include "tests/platform/vfw/avi_files.h"
#include "tests/support/test_window.h"

namespace video_object_test {
namespace {

constexpr uint32_t kStarted = orv::action::kSyncStarted, kStopped = orv::action::kSyncStopped;

LRESULT CALLBACK TopProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

// A run view over a real window, whose child windows are the player's.
class WindowedRunView : public graphical_test::TestRunView {
 public:
  explicit WindowedRunView(const ORVRect& page) : TestRunView(page) {
    window = orv::test::MakeTestWindow("VIDEO_MCI_TOP", TopProc, "page", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
    clientRect = ORVRect(0, 0, 640, 480);
  }
  ~WindowedRunView() override {
    for (ChildWindow* child : childWindows) delete child;
    childWindows.clear();
    if (window) DestroyWindow(window);
    window = nullptr;
  }
  BOOL CreateChildWindow(const ORVRect& r, HWND* out, ChildWindowCallback* callback) override {
    if (refuseChildren) return FALSE;
    auto* child = new ORVPlayerView::PlayerViewChildWindow(r, window, callback);
    if (!child->window) {
      delete child;
      return FALSE;
    }
    *out = child->window;
    childWindows.push_back(child);
    return TRUE;
  }
  void DestroyChildWindow(HWND child) override { DeleteChildWindow(child); }
  bool refuseChildren = false;
};

// A window's place on the page shown in the view's window.
ORVRect PlaceIn(ORVRunView* view, HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  POINT corner{r.left, r.top};
  ScreenToClient(view->GetWindow(), &corner);
  const int32_t left = corner.x - view->GetXOffset(), top = corner.y - view->GetYOffset();
  return ORVRect(left, top, left + (r.right - r.left), top + (r.bottom - r.top));
}

class VideoMciTest : public VideoObjectTest {
 protected:
  void SetUp() override {
    VideoObjectTest::SetUp();
    app->RemoveView(view.get());
    view = std::make_unique<WindowedRunView>(ORVRect(0, 0, 640, 480));
    app->AppendView(view.get());
  }
  WindowedRunView* Windowed() { return static_cast<WindowedRunView*>(view.get()); }
  // A one-second 160 x 120 AVI at 10 frames a second, made by ffmpeg.
  std::string Avi() {
    const std::string path = files.Path("clip.avi");
    EXPECT_TRUE(
        orv::test::Ffmpeg("-f lavfi -i testsrc=size=160x120:rate=10 -t 1 -c:v rawvideo -pix_fmt bgr24 " + path));
    return path;
  }
  ORVPlayerVideo* AddMci(int32_t number, const ORVRect& r, uint16_t flags, const std::string& path, int32_t type,
                         int16_t repeats = 0) {
    return AddVideo(number, r, uint16_t(flags | Props::kMciPath), path, type, repeats);
  }
  // Runs the main loop until the video stops playing or `ms` have passed.
  void RunWhilePlaying(ORVVideo* video, uint32_t ms) {
    const uint32_t until = timeGetTime() + ms;
    while (video->IsPlaying() && orv::TimeBefore(timeGetTime(), until)) RunUntil(timeGetTime() + 10);
  }
};

TEST_F(VideoMciTest, TheDeviceOpensInAChildWindowPlacedByTheFit) {
  const std::string avi = Avi();
  struct Case {
    const char* name;
    uint16_t fit;
    ORVRect window;  // in the view window; the object lies at (100, 50, 300, 200)
  };
  const Case cases[] = {
      {"natural", Props::kNatural, ORVRect(100, 50, 260, 170)},
      {"tiled: no area", Props::kTiled, ORVRect(0, 0, 0, 0)},
      {"stretched", Props::kStretched, ORVRect(100, 50, 300, 200)},
      {"stretched, aspect", Props::kStretched | Props::kKeepAspect, ORVRect(100, 50, 300, 200)},
      {"centred", Props::kCentred, ORVRect(120, 65, 280, 185)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ORVPlayerVideo* video = AddMci(10, ORVRect(100, 50, 300, 200), c.fit, avi, orv::restype::kAvi);
    EnterWithSurfaces();
    ASSERT_TRUE(video->IsOpened());
    EXPECT_NE(video->GetMciDevice(), 0u);
    ASSERT_TRUE(IsWindow(video->GetMciWindow()));
    EXPECT_TRUE(IsWindowVisible(video->GetMciWindow()));
    const ORVRect placed = PlaceIn(view.get(), video->GetMciWindow());
    if (c.window.ExactWidth() == 0)
      EXPECT_TRUE(placed.ExactWidth() == 0 && placed.ExactHeight() == 0);
    else
      EXPECT_EQ(placed, c.window);
    // Nothing of it is drawn on the page.
    EXPECT_TRUE(video->IsEmpty(TRUE));
    EXPECT_FALSE(video->IsDynamic());
  }
}

TEST_F(VideoMciTest, TheVideosWindowMovesWithTheViewsWindow) {
  ORVPlayerVideo* video = AddMci(10, ORVRect(100, 50, 260, 170), 0, Avi(), orv::restype::kAvi);
  EnterWithSurfaces();
  ASSERT_TRUE(IsWindow(video->GetMciWindow()));
  RECT before{}, after{};
  GetWindowRect(video->GetMciWindow(), &before);
  MoveWindow(view->GetWindow(), 70, 40, 640, 480, TRUE);
  GetWindowRect(video->GetMciWindow(), &after);
  EXPECT_EQ(after.left - before.left, 70);
  EXPECT_EQ(after.top - before.top, 40);
  EXPECT_EQ(PlaceIn(view.get(), video->GetMciWindow()), ORVRect(100, 50, 260, 170));
}

TEST_F(VideoMciTest, PlaysEndWithOneStopAfterTheirRepeats) {
  ORVPlayerVideo* video = AddMci(10, ORVRect(100, 50, 260, 170), 0, Avi(), orv::restype::kAvi, 1);
  EnterWithSurfaces();
  ASSERT_TRUE(video->IsOpened());
  Verb(video, orv::action::kPlay);
  const uint32_t started = timeGetTime();
  EXPECT_TRUE(video->IsPlaying());
  RunWhilePlaying(video, 5000);
  EXPECT_FALSE(video->IsPlaying());
  const auto sync = BroadcastsFrom(video);
  ASSERT_EQ(SyncCodes(video), (std::vector<uint32_t>{kStarted, kStopped}));
  // Two passes of one second.
  EXPECT_GE(sync[1].at - started, 2000u);
  EXPECT_LT(sync[1].at - started, 2100u);
}

TEST_F(VideoMciTest, RangesThatEndBeforeTheyStartPlayNothing) {
  ORVPlayerVideo* video = AddMci(10, ORVRect(100, 50, 260, 170), 0, Avi(), orv::restype::kAvi);
  EnterWithSurfaces();
  ShowWindow(video->GetMciWindow(), SW_HIDE);
  for (auto range : {std::pair<int32_t, int32_t>{1000, 500}, {-1, 500}}) {
    Verb(video, orv::action::kPlay, range.first, range.second);
    EXPECT_TRUE(IsWindowVisible(video->GetMciWindow()));
    EXPECT_FALSE(video->IsPlaying());
  }
  EXPECT_TRUE(SyncCodes(video).empty());
  // A range that holds plays just that long.
  Verb(video, orv::action::kPlay, 200, 700);
  const uint32_t started = timeGetTime();
  RunWhilePlaying(video, 3000);
  ASSERT_EQ(SyncCodes(video), (std::vector<uint32_t>{kStarted, kStopped}));
  EXPECT_GE(BroadcastsFrom(video)[1].at - started, 500u);
  EXPECT_LT(BroadcastsFrom(video)[1].at - started, 600u);
}

TEST_F(VideoMciTest, OnlyNoticesMadeStaleAreSkipped) {
  ORVPlayerVideo* video = AddMci(10, ORVRect(100, 50, 260, 170), 0, Avi(), orv::restype::kAvi);
  EnterWithSurfaces();
  // A play that ran to its end leaves nothing to skip: a seek and a stop
  // after it must not swallow the next play's end.
  Verb(video, orv::action::kPlay);
  RunWhilePlaying(video, 3000);
  EXPECT_FALSE(video->IsPlaying());
  Verb(video, orv::action::kSeek, 0, 0);
  Verb(video, orv::action::kStop);
  EXPECT_FALSE(video->IsNoticeToSkip());
  Verb(video, orv::action::kPlay);
  RunWhilePlaying(video, 3000);
  EXPECT_FALSE(video->IsPlaying());
  // Stopped mid-play, then played again: only the second play ends it.
  Verb(video, orv::action::kPlay);
  RunUntil(timeGetTime() + 300);
  Verb(video, orv::action::kStop);
  Verb(video, orv::action::kPlay, 0, -1);
  const uint32_t started = timeGetTime();
  RunWhilePlaying(video, 3000);
  EXPECT_FALSE(video->IsPlaying());
  const auto sync = BroadcastsFrom(video);
  ASSERT_EQ(SyncCodes(video),
            (std::vector<uint32_t>{kStarted, kStopped, kStarted, kStopped, kStarted, kStopped, kStarted, kStopped}));
  EXPECT_GE(sync.back().at - started, 1000u);
  // A seek while playing plays on from there to the end.
  Verb(video, orv::action::kPlay);
  Verb(video, orv::action::kSeek, 600, 0);
  const uint32_t seeked = timeGetTime();
  RunWhilePlaying(video, 3000);
  EXPECT_FALSE(video->IsPlaying());
  EXPECT_GE(BroadcastsFrom(video).back().at - seeked, 400u);
  EXPECT_LT(BroadcastsFrom(video).back().at - seeked, 500u);
}

TEST_F(VideoMciTest, TheAnimationDevicesOwnWindowIsPlacedOverTheObject) {
  const std::string path = kFlicFolder + "COPY.FLC";  // 400 x 280
  const ORVRect r(100, 50, 500, 330);
  ORVPlayerVideo* video = AddMci(10, r, 0, path, orv::restype::kFlic);
  EnterWithSurfaces();
  ASSERT_TRUE(video->IsOpened());
  ASSERT_TRUE(video->IsAnimationDevice());
  MCI_STATUS_PARMS status{};
  status.dwItem = MCI_ANIM_STATUS_HWND;
  ASSERT_EQ(mciSendCommand(video->GetMciDevice(), MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT,
                           reinterpret_cast<DWORD_PTR>(&status)),
            0u);
  HWND own = reinterpret_cast<HWND>(status.dwReturn);
  ASSERT_TRUE(IsWindow(own));
  EXPECT_EQ(GetParent(own), view->GetWindow());
  EXPECT_EQ(PlaceIn(view.get(), own), r);
  Verb(video, orv::action::kPlay);
  EXPECT_TRUE(IsWindowVisible(own));
  // The object's own window only takes the notices: it covers nothing.
  EXPECT_FALSE(IsWindowVisible(video->GetMciWindow()));
  RunUntil(timeGetTime() + 20);
  const Bytes frame = orv::test::ReferenceFrame(path, 0);
  ASSERT_EQ(frame.size(), size_t(400 * 280 * 3));
  HDC dc = GetDC(own);
  int bad = 0;
  for (int y = 0; y < 280; y += 7)
    for (int x = 0; x < 400; x += 7) {
      COLORREF c = GetPixel(dc, x, y);
      const uint32_t rgb = uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
      if (rgb != RgbAt(frame, 400, x, y)) ++bad;
    }
  ReleaseDC(own, dc);
  EXPECT_EQ(bad, 0);
  Verb(video, orv::action::kStop);
  page->Leave(view.get());
  entered = false;
  EXPECT_FALSE(video->IsOpened());
  EXPECT_FALSE(IsWindow(own));
}

TEST_F(VideoMciTest, AFileOrWindowThatCannotBeHadLeavesTheVideoClosed) {
  ORVPlayerVideo* missing = AddMci(10, ORVRect(0, 0, 100, 100), 0, files.Path("none.avi"), orv::restype::kAvi);
  ORVPlayerVideo* internal = AddVideo(20, ORVRect(0, 0, 100, 100), Props::kMciPath, "", 0);
  auto* slot = new ORVPlayerInternalResourceObject(orv::classid::kInternalResourceObject, 21);
  internal->InsertAfter(slot, nullptr);
  EnterWithSurfaces();
  for (ORVPlayerVideo* video : {missing, internal}) {
    EXPECT_FALSE(video->IsOpened());
    EXPECT_EQ(video->GetMciWindow(), nullptr);
    Verb(video, orv::action::kPlay);
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_TRUE(SyncCodes(video).empty());
  }
  EXPECT_TRUE(view->GetChildWindows().empty());
  // The missing file is named to the user as missing (0) when its path is
  // resolved, then as one the device would not open (3), on entering and
  // again when the play tries it once more.
  const std::string none = files.Path("none.avi");
  const std::vector<std::pair<std::string, int32_t>> named = {{none, 0}, {none, 3}, {none, 3}};
  EXPECT_EQ(app->prompts, named);
  page->Leave(view.get());
  entered = false;
  // No child window: the device is given back at once.
  Windowed()->refuseChildren = true;
  ORVPlayerVideo* video = AddMci(30, ORVRect(0, 0, 100, 100), 0, Avi(), orv::restype::kAvi);
  EnterWithSurfaces();
  EXPECT_FALSE(video->IsOpened());
  EXPECT_EQ(video->GetMciDevice(), 0u);
}

}  // namespace
}  // namespace video_object_test
