// The video object's own path: frames of a FLIC decoded into the object's
// surface on the virtual clock and compared with ffmpeg's decoding, plays
// with repeats, ranges, seeks and stops and the broadcasts 700 and 701 they
// send, the page left mid-play, and videos that are missing or damaged.
#include "graphics/palette.h"
#include "runtime/object_action.h"
#include "tests/media/video_object_fixture.h"

namespace video_object_test {
namespace {

// The tests add videos to the fixture's page, enter it with surfaces, send actions through Verb
// and move the clock with RunUntil, then look at the frame number, the pixels on the surface and
// the broadcasts sent. Videos and view settings have to be in place before the page is entered.
// SolidFlic makes a file whose frames each have one colour, so a single pixel tells which frame is
// drawn. Tests that loop over cases call TearDown and SetUp themselves, which gives each case a
// new page.
constexpr uint32_t kStarted = orv::action::kSyncStarted, kStopped = orv::action::kSyncStopped;

TEST_F(VideoObjectTest, AFlicPlaysFrameForFrameAsFfmpegDecodesIt) {
  const std::string path = kFlicFolder + "COPY.FLC";
  const ORVRect r(100, 100, 500, 380);  // the file's 400 x 280
  ORVPlayerVideo* video = AddVideo(10, r, Props::kFrameClock, path, orv::restype::kFlic);
  EnterWithSurfaces();
  ASSERT_TRUE(video->IsOpened());
  EXPECT_EQ(video->GetFrameRect(), ORVRect(0, 0, 400, 280));
  const uint32_t duration = video->GetFrameDuration();
  // The duration is in microseconds: 171000 is the 171 ms a frame that the loop below steps by.
  ASSERT_EQ(duration, 171000u);
  Verb(video, orv::action::kPlay);
  const uint32_t started = timeGetTime();
  // The four corners, the centre and three points between them, so a shifted or cropped frame
  // shows up as well as a wrong colour.
  const int probes[][2] = {{0, 0}, {399, 0}, {0, 279}, {399, 279}, {200, 140}, {57, 203}, {311, 71}, {123, 250}};
  for (int k : {0, 1, 2, 7, 15}) {
    // Half a frame past the start of frame k, so small timing differences cannot tip it into a
    // neighbour. Frame 7 is looked at after 7 * 171 + 85 = 1282 ms.
    RunUntil(started + uint32_t(k) * 171 + 85);
    ASSERT_EQ(video->GetCurrentFrame(), uint32_t(k));
    const Bytes theirs = orv::test::ReferenceFrame(path, k);
    ASSERT_EQ(theirs.size(), size_t(400 * 280 * 3)) << "frame " << k;
    for (const auto& p : probes)
      EXPECT_EQ(Pixel(r.left + p[0], r.top + p[1]), RgbAt(theirs, 400, p[0], p[1]))
          << "frame " << k << " at " << p[0] << "," << p[1];
  }
}

TEST_F(VideoObjectTest, WithoutTheFrameClockFramesAdvanceOneAtATime) {
  ORVPlayerVideo* video = AddFlic(10, ORVRect(0, 0, 16, 8), 0, SolidFlic(6, 16, 8, 50));
  EnterWithSurfaces();
  Verb(video, orv::action::kPlay);
  const uint32_t started = timeGetTime();
  std::vector<uint32_t> seen{video->GetCurrentFrame()};
  // The limit of 2000 ms ends the loop if playing never does. Steps of 1 ms against frames of 50
  // ms let no frame pass unseen.
  while (video->IsPlaying() && timeGetTime() - started < 2000) {
    RunUntil(timeGetTime() + 1);
    if (video->GetCurrentFrame() != seen.back()) seen.push_back(video->GetCurrentFrame());
  }
  // Every frame shown, none skipped, the last held at the end.
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
  // Six frames of 50 ms make 300 ms, so the last frame gets its full time before playing ends.
  EXPECT_GE(timeGetTime() - started, 6u * 50u);
  EXPECT_EQ(Pixel(8, 4), SolidColour(5));
}

TEST_F(VideoObjectTest, RepeatCountsPlayTheirPassesThenSendOneStop) {
  struct Case {
    int16_t repeats;
    uint32_t runFor;
    bool ends;
  };
  // A repeat count of n gives n + 1 passes of 200 ms: 0 ends after 200 ms and 2 after 600 ms, both
  // well inside their run times. With -1 the video is still playing after 3000 ms, the time of 15
  // passes.
  for (const Case& c : {Case{0, 400, true}, Case{2, 1000, true}, Case{-1, 3000, false}}) {
    SCOPED_TRACE(c.repeats);
    TearDown();
    SetUp();
    ORVPlayerVideo* video = AddFlic(10, ORVRect(0, 0, 16, 8), Props::kFrameClock, SolidFlic(4, 16, 8, 50), c.repeats);
    EnterWithSurfaces();
    Verb(video, orv::action::kPlay);
    const uint32_t started = timeGetTime();
    EXPECT_EQ(SyncCodes(video), std::vector<uint32_t>{kStarted});
    RunUntil(started + c.runFor);
    if (!c.ends) {
      EXPECT_TRUE(video->IsPlaying());
      EXPECT_EQ(SyncCodes(video), std::vector<uint32_t>{kStarted});
      continue;
    }
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_EQ(SyncCodes(video), (std::vector<uint32_t>{kStarted, kStopped}));
    // Each pass is 4 frames of 50 ms; the stop comes after the last pass.
    const auto sync = BroadcastsFrom(video);
    const uint32_t passes = uint32_t(c.repeats) + 1;
    // The stop has to fall within one frame's time after the last pass, for 2 repeats from 600 ms
    // up to but not including 650 ms.
    EXPECT_GE(sync[1].at - started, passes * 200);
    EXPECT_LT(sync[1].at - started, passes * 200 + 50);
    EXPECT_EQ(video->GetCurrentFrame(), 3u);
    EXPECT_EQ(Pixel(8, 4), SolidColour(3));
  }
}

TEST_F(VideoObjectTest, PlayRangesAndSeeksPickTheirFrames) {
  ORVPlayerVideo* video = AddFlic(10, ORVRect(0, 0, 16, 8), Props::kFrameClock, SolidFlic(8, 16, 8, 100));
  EnterWithSurfaces();
  // Seeks while not playing only move the frame shown.
  struct SeekCase {
    int32_t kind, value;
    uint32_t frame;
  };
  // Kind 0 counts from the start, 1 from the frame shown and 2 from the end, in milliseconds at
  // 100 to a frame. The order matters, as kind 1 builds on the case before: 350 gives frame 3, 200
  // more gives 5, and 1000 back stops at 0. Values beyond either end stop at frame 0 or 7, and the
  // unknown kind 9 goes to frame 0.
  const SeekCase seeks[] = {
      {0, 350, 3},  {1, 200, 5}, {1, -1000, 0}, {2, 0, 7},   {2, -250, 5},
      {0, 5000, 7}, {9, 300, 0}, {0, -50, 0},   {2, 999, 7},
  };
  for (const SeekCase& s : seeks) {
    // The action takes the value first and the kind second, the reverse of the order in SeekCase.
    Verb(video, orv::action::kSeek, s.value, s.kind);
    EXPECT_EQ(video->GetCurrentFrame(), s.frame) << s.kind << " " << s.value;
    EXPECT_EQ(Pixel(8, 4), SolidColour(int(s.frame))) << s.kind << " " << s.value;
  }
  EXPECT_TRUE(BroadcastsFrom(video).empty());
  // Play(-1, -1) from the frame shown to the last.
  Verb(video, orv::action::kSeek, 400, 0);
  Verb(video, orv::action::kPlay, -1, -1);
  EXPECT_EQ(video->GetStart(), 4u);
  EXPECT_EQ(video->GetEnd(), 7u);
  uint32_t started = timeGetTime();
  // After 150 ms one frame of 100 ms has passed, from 4 to 5. Frames 4 to 7 take 400 ms together,
  // so by 450 ms the play is over.
  RunUntil(started + 150);
  EXPECT_EQ(video->GetCurrentFrame(), 5u);
  RunUntil(started + 450);
  EXPECT_FALSE(video->IsPlaying());
  EXPECT_EQ(video->GetCurrentFrame(), 7u);
  // Play(200, 500): frames 2 to 5; an end past the last frame is the last.
  Verb(video, orv::action::kPlay, 200, 500);
  EXPECT_EQ(video->GetStart(), 2u);
  EXPECT_EQ(video->GetEnd(), 5u);
  // Play draws its first frame at once, before the clock moves.
  EXPECT_EQ(Pixel(8, 4), SolidColour(2));
  started = timeGetTime();
  RunUntil(started + 450);
  EXPECT_FALSE(video->IsPlaying());
  EXPECT_EQ(Pixel(8, 4), SolidColour(5));
  Verb(video, orv::action::kPlay, 300, 90000);
  EXPECT_EQ(video->GetEnd(), 7u);
  // A seek while playing plays on from there to the last frame.
  Verb(video, orv::action::kSeek, 100, 0);
  // The seek makes frame 1 the new start, and 250 ms later two more frames have passed, which
  // gives frame 3.
  EXPECT_EQ(video->GetStart(), 1u);
  started = timeGetTime();
  RunUntil(started + 250);
  EXPECT_EQ(video->GetCurrentFrame(), 3u);
  Verb(video, orv::action::kStop);
  EXPECT_FALSE(video->IsPlaying());
  // Three plays, three pairs: the seek in the middle of the last play sends neither a stop nor a
  // second start.
  EXPECT_EQ(SyncCodes(video), (std::vector<uint32_t>{kStarted, kStopped, kStarted, kStopped, kStarted, kStopped}));
  // A Stop when nothing plays announces nothing.
  Verb(video, orv::action::kStop);
  EXPECT_EQ(SyncCodes(video).size(), 6u);
  const uint32_t frame = video->GetCurrentFrame();
  RunUntil(timeGetTime() + 300);
  EXPECT_EQ(video->GetCurrentFrame(), frame);
}

TEST_F(VideoObjectTest, AutoPlayPostsOnePlayWhenThePageStarts) {
  ORVPlayerVideo* video = AddFlic(10, ORVRect(0, 0, 16, 8), Props::kAutoPlay, SolidFlic(3, 16, 8, 50));
  EnterWithSurfaces();
  // The play is posted, not carried out during entry, so it can be counted here before the clock
  // runs. The next 20 ms deliver it.
  EXPECT_EQ(app->PostsOf(orv::action::kPlay, video->code).size(), 1u);
  RunUntil(timeGetTime() + 20);
  EXPECT_TRUE(video->IsPlaying());
  EXPECT_EQ(SyncCodes(video), std::vector<uint32_t>{kStarted});
}

TEST_F(VideoObjectTest, APrintViewOpensTheFileButPlaysNothing) {
  // Set before the page is entered, since entry is where the videos open and where an automatic
  // play would be posted.
  view->interactive = false;
  ORVPlayerVideo* own = AddFlic(10, ORVRect(0, 0, 16, 8), Props::kAutoPlay, SolidFlic(3, 16, 8, 50));
  ORVPlayerVideo* mci = AddFlic(20, ORVRect(20, 0, 36, 8), Props::kAutoPlay | Props::kMciPath, SolidFlic(3, 16, 8, 50));
  EnterWithSurfaces();
  EXPECT_TRUE(own->IsOpened());
  EXPECT_FALSE(own->IsDynamic());
  EXPECT_FALSE(mci->IsOpened());
  EXPECT_TRUE(app->PostsOf(orv::action::kPlay, own->code).empty());
  EXPECT_TRUE(app->PostsOf(orv::action::kPlay, mci->code).empty());
}

TEST_F(VideoObjectTest, LeavingThePageMidPlayStopsAndLetsTheFileGo) {
  ORVPlayerVideo* video = AddFlic(10, ORVRect(0, 0, 16, 8), Props::kFrameClock, SolidFlic(8, 16, 8, 100));
  EnterWithSurfaces();
  auto* resource = video->GetNthResourceChild(0);
  // The open video holds one lock on its file resource. Leaving the page must give it back, or the
  // resource would stay locked with no one using it.
  ASSERT_EQ(resource->GetLockCount(), 1);
  Verb(video, orv::action::kPlay);
  RunUntil(timeGetTime() + 250);
  page->Leave(view.get());
  // The page was left directly, so the fixture's flag has to be brought in step by hand.
  entered = false;
  EXPECT_FALSE(video->IsPlaying());
  EXPECT_FALSE(video->IsOpened());
  EXPECT_EQ(video->GetStream(), nullptr);
  EXPECT_EQ(resource->GetLockCount(), 0);
  EXPECT_EQ(SyncCodes(video), (std::vector<uint32_t>{kStarted, kStopped}));
  // Half a second more shows that no late frame or second stop follows once the page is gone.
  RunUntil(timeGetTime() + 500);
  EXPECT_EQ(SyncCodes(video).size(), 2u);
}

TEST_F(VideoObjectTest, HeldOnlyWhilePlayingOpensOnPlayAndClosesOnStop) {
  ORVPlayerVideo* video =
      AddFlic(10, ORVRect(0, 0, 16, 8), Props::kHoldWhilePlaying | Props::kFrameClock, SolidFlic(3, 16, 8, 50));
  EnterWithSurfaces();
  EXPECT_FALSE(video->IsOpened());
  EXPECT_TRUE(video->IsTransparent());
  Verb(video, orv::action::kPlay);
  EXPECT_TRUE(video->IsOpened());
  // Three frames of 50 ms are over after 150 ms, so the play has ended by itself and the file is
  // closed without a Stop action.
  RunUntil(timeGetTime() + 400);
  EXPECT_FALSE(video->IsOpened());
  EXPECT_TRUE(video->IsTransparent());
  EXPECT_EQ(SyncCodes(video), (std::vector<uint32_t>{kStarted, kStopped}));
}

TEST_F(VideoObjectTest, MissingAndDamagedVideosStayClosedAndDrawNothing) {
  Bytes cut = SolidFlic(3, 16, 8, 50);
  // A FLIC header is 128 bytes long, so 100 bytes cannot hold it.
  cut.resize(100);  // inside the file header
  Bytes zeroWidth = SolidFlic(3, 16, 8, 50);
  // Bytes 8 and 9 of the header are the frame width, low byte first.
  zeroWidth[8] = zeroWidth[9] = 0;
  ORVPlayerVideo* missing =
      AddVideo(10, ORVRect(0, 0, 16, 8), Props::kFrameClock, files.Path("none.flc"), orv::restype::kFlic);
  ORVPlayerVideo* damaged = AddFlic(20, ORVRect(20, 0, 36, 8), Props::kFrameClock, cut);
  ORVPlayerVideo* empty = AddFlic(30, ORVRect(40, 0, 56, 8), Props::kFrameClock, zeroWidth);
  ORVPlayerVideo* noFile = AddVideo(40, ORVRect(60, 0, 76, 8), Props::kFrameClock, "", 0);
  EnterWithSurfaces();
  // Taken below the videos, whose rectangles all end at y = 8, so it is the colour of a place none
  // of them draws on.
  const uint32_t background = Pixel(70, 20);
  for (ORVPlayerVideo* video : {missing, damaged, empty, noFile}) {
    SCOPED_TRACE(video->code.number);
    EXPECT_FALSE(video->IsOpened());
    EXPECT_TRUE(video->IsTransparent());
    // A video may have no resource child at all. Where there is one, a failed opening must not
    // leave it locked.
    if (ORVResourceObject* r = video->GetNthResourceChild(0)) EXPECT_EQ(r->GetLockCount(), 0);
    Verb(video, orv::action::kPlay);
    Verb(video, orv::action::kSeek, 100, 0);
    EXPECT_FALSE(video->IsPlaying());
    EXPECT_TRUE(SyncCodes(video).empty());
    EXPECT_EQ(Pixel(video->GetRect().left + 8, 4), background);
  }
  RunUntil(timeGetTime() + 200);
}

TEST_F(VideoObjectTest, FitsPlaceTheFrameInTheRectangle) {
  // A 16 x 8 frame in a 40 x 20 rectangle at (100, 100).
  struct Case {
    const char* name;
    uint16_t flags;
    int32_t x, y;
    bool covered;
  };
  // The natural frame covers x 100 to 115 and y 100 to 107. In the tiled case (135 - 100) / 16 = 2
  // and (117 - 100) / 8 = 2, the third tile both ways. Keeping the aspect scales by 2.5 in both
  // directions and so fills all of 40 x 20. Centring leaves (40 - 16) / 2 = 12 and (20 - 8) / 2 =
  // 6, so x 112 to 127 and y 106 to 113 are covered, and the two outside points lie one pixel off
  // its corners.
  const Case cases[] = {
      {"natural inside", Props::kNatural, 115, 107, true},
      {"natural outside", Props::kNatural, 117, 109, false},
      {"tiled, third tile", Props::kTiled, 135, 117, true},
      {"stretched corner", Props::kStretched, 139, 119, true},
      {"aspect, above", Props::kStretched | Props::kKeepAspect, 120, 100, true},
      {"aspect, left edge", Props::kStretched | Props::kKeepAspect, 100, 110, true},
      {"centred inside", Props::kCentred, 112, 106, true},
      {"centred before", Props::kCentred, 111, 105, false},
      {"centred after", Props::kCentred, 128, 114, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ORVPlayerVideo* video = AddFlic(10, ORVRect(100, 100, 140, 120), c.flags, SolidFlic(2, 16, 8, 50));
    EnterWithSurfaces();
    ASSERT_TRUE(video->IsOpened());
    const uint32_t colour = Pixel(c.x, c.y);
    if (c.covered)
      EXPECT_EQ(colour, SolidColour(0));
    else
      EXPECT_NE(colour, SolidColour(0));
  }
}

TEST_F(VideoObjectTest, AVideoCoversItsRectangleOnlyWhereItsFrameDoes) {
  // A 16 x 8 frame.
  struct Case {
    const char* name;
    uint16_t flags;
    ORVRect rect;
    bool seeThrough;
  };
  // A video is see-through as soon as part of its rectangle may stay bare. With the aspect kept,
  // 50 x 30 allows a scale of 3.125, a picture of 50 x 25 and five bare rows, while 32 x 16 is
  // exactly twice the frame. A colour key counts as see-through even where the frame fills the
  // rectangle.
  const Case cases[] = {
      {"natural, same size", Props::kNatural, ORVRect(0, 0, 16, 8), false},
      {"natural, larger", Props::kNatural, ORVRect(0, 0, 20, 8), true},
      {"centred, same size", Props::kCentred, ORVRect(0, 0, 16, 8), false},
      {"tiled", Props::kTiled, ORVRect(0, 0, 50, 30), false},
      {"stretched", Props::kStretched, ORVRect(0, 0, 50, 30), false},
      {"stretched, aspect kept", Props::kStretched | Props::kKeepAspect, ORVRect(0, 0, 50, 30), true},
      {"stretched, aspect matches", Props::kStretched | Props::kKeepAspect, ORVRect(0, 0, 32, 16), false},
      {"colour key", Props::kStretched | Props::kColourKey, ORVRect(0, 0, 50, 30), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ORVPlayerVideo* video = AddFlic(10, c.rect, c.flags, SolidFlic(2, 16, 8, 50));
    // The same rectangle and flags with no file behind them, so that even a tiled or stretched
    // video is seen to cover nothing without a stream.
    ORVPlayerVideo* none = AddVideo(20, c.rect, c.flags, files.Path("none.flc"), orv::restype::kFlic);
    EnterWithSurfaces();
    ASSERT_TRUE(video->IsOpened());
    EXPECT_EQ(video->GetFlags().Has(ORVDrawFlags::kSeeThrough), c.seeThrough);
    EXPECT_EQ(video->GetFlags().Has(ORVDrawFlags::kNeedsMask), c.seeThrough);
    // Without a stream nothing covers.
    EXPECT_TRUE(none->GetFlags().Has(ORVDrawFlags::kSeeThrough | ORVDrawFlags::kNeedsMask));
    EXPECT_TRUE(none->SupportsDepth(8));
    EXPECT_TRUE(video->SupportsDepth(24));
  }
}

// An 8-bit view takes the frames as they stand only when their colours are
// the application's palette, entry for entry.
TEST_F(VideoObjectTest, EightBitsNeedTheApplicationsOwnPalette) {
  std::vector<RGBQUAD> flicColours(256);
  // RGBQUAD runs blue, green, red, and the casts wrap at 256: entry 10 is blue 70, green 111, red
  // 144. It has to match what SolidFlic writes, or the first case would fail.
  for (int i = 0; i < 256; ++i)  // SolidFlic's colours
    flicColours[size_t(i)] = {uint8_t(7 * i), uint8_t(255 - i * 40), uint8_t(i * 40), 0};
  std::vector<RGBQUAD> oneOff = flicColours;
  // The smallest difference there is: the green of one entry goes from 191 to 190.
  oneOff[200].rgbGreen ^= 1;
  struct Case {
    const char* name;
    const std::vector<RGBQUAD>* colours;  // the application's; null for none
    BOOL depth8;
  } cases[] = {
      {"the same colours", &flicColours, TRUE},
      {"one colour apart", &oneOff, FALSE},
      {"no application palette", nullptr, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::unique_ptr<ORVPalette> palette;
    if (c.colours) palette = std::make_unique<ORVPalette>(c.colours->data(), 256);
    app->palette = palette.get();
    ORVPlayerVideo* video = AddFlic(10, ORVRect(0, 0, 16, 8), Props::kNatural, SolidFlic(2, 16, 8, 50));
    EnterWithSurfaces();
    ASSERT_TRUE(video->IsOpened());
    EXPECT_EQ(video->SupportsDepth(8), c.depth8);
    EXPECT_TRUE(video->SupportsDepth(24));
    // The application only borrows the palette, which is destroyed at the end of this pass. The
    // page is left and the pointer cleared before that.
    page->Leave(view.get());
    entered = false;
    app->palette = nullptr;
  }
}

}  // namespace
}  // namespace video_object_test
