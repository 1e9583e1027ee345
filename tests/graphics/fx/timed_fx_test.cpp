// The effects between a red image on the target and a blue new image, on
// the virtual clock: what share of the target is new after each step.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/fx_blind.h"
#include "graphics/fx_fade.h"
#include "graphics/fx_pixel.h"
#include "graphics/fx_scroll.h"
#include "graphics/fx_slide.h"
#include "tests/graphics/graphics_fixture.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/links.h"
#include "runtime/time.h"

namespace {

using graphics_test::RecordingSurface;

// Both sides divide by 16 and by 4, so the cell, line and slat counts below are exact products. As
// 64 is the longer side, a horizontal scroll or slide moves one column a step.
constexpr int kW = 64, kH = 32;
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// Gives the effects a controller that the tests run by hand, at the times it reports as due.
class FxApp : public graphics_test::TestApp {
 public:
  ORVUpdateController* GetUpdateController() override { return &controller; }
  ORVUpdateController controller;
};

// The pen takes the brush's colour because the rectangle's edge is drawn with the pen. An edge in
// another colour would drop out of the counts of pure pixels.
void Fill(ORVDrawingSurface& s, COLORREF c) {
  ORVDrawContext* dc = s.GetDrawContext();
  dc->SelectPen(c);
  dc->SelectBrush(c);
  dc->DrawRectangle(s.GetBounds());
  dc->ReleaseBrush();
  dc->ReleasePen();
}

// A blended pixel counts as neither new nor old, so the two counts add up to the whole area only
// when nothing is mixed.
struct Snapshot {
  // -1 marks the picture right after Start, before any update.
  int32_t step;
  int newPixels;    // pure blue
  int oldPixels;    // pure red
  int blueOfFirst;  // blue channel of pixel (0, 0)
};

// The target stands for what the screen shows: whatever the effect makes
// dirty is repainted through the effect while it runs, plainly after.
class Stage {
 public:
  Stage(int w = kW, int h = kH)
      : target(ORVRect(0, 0, w, h), FALSE, TRUE, nullptr, nullptr),
        image(ORVRect(0, 0, w, h), FALSE, TRUE, nullptr, &target) {
    // Both surfaces get their colours before the paint hook is set, so filling them cannot reach
    // an effect.
    Fill(target, kRed);
    Fill(image, kBlue);
    // The hook captures this, so a Stage has to stay where it was built. Tests that want to see
    // only what the effect paints itself set the hook to null, and tests that hide an object put
    // their own in its place.
    target.onPaint = [this](const ORVRect& r) {
      if (!fx) return;
      if (!fx->IsFinished())
        fx->Paint(r, r);
      else
        image.BlitTo(r, r, nullptr, nullptr, 0);
    };
  }

  // The effect gets a clone, so the caller's record may go out of scope. The stage owns the
  // effect; the pointer returned is for reading the concrete class's getters and dies with the
  // next Make or with the stage.
  template <class Effect, class Record>
  Effect* Make(const Record& record) {
    ORVFXManager::FXParams params;
    params.SetProperties(record.Clone());
    auto* e = new Effect(params, &image, nullptr, &target);
    fx.reset(e);
    return e;
  }

  // Counts by reading the target's 24-bit image. On an empty target the loops do not run and all
  // counts stay 0.
  Snapshot Take(int32_t step) {
    Snapshot s{step, 0, 0, 0};
    ORVRect r = target.GetBounds();
    void *bits = nullptr, *mask = nullptr;
    BITMAPINFO* header = nullptr;
    target.LockBits(&bits, &mask, &header, r);
    const int w = r.Width(), h = r.Height();
    // Rows of a 24-bit image are padded to a multiple of 4 bytes: a width of 37 needs 111 bytes
    // and takes (111 + 3) & ~3 = 112.
    const int stride = (w * 3 + 3) & ~3;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = static_cast<uint8_t*>(bits) + size_t(y) * stride + x * 3;
        // The bytes of a pixel lie in the order blue, green, red, so this is pure blue and the
        // next line pure red.
        if (p[0] == 255 && p[1] == 0 && p[2] == 0) ++s.newPixels;
        if (p[0] == 0 && p[1] == 0 && p[2] == 255) ++s.oldPixels;
        if (x == 0 && y == 0) s.blueOfFirst = p[0];
      }
    // FALSE, as the pixels were only read.
    target.UnlockBits(FALSE);
    return s;
  }

  // Started as an object's effect is (timed), then driven by the controller
  // at its due times; a snapshot after each update.
  std::vector<Snapshot> RunTimed(BOOL reverse = FALSE) {
    // Holds for the effects made here, which all derive from ORVTimedFX; nothing checks the cast.
    auto* timed = static_cast<ORVTimedFX*>(fx.get());
    std::vector<Snapshot> out;
    timed->Start(reverse);
    // Flushing calls onPaint for whatever the effect made dirty. Without it the snapshot would
    // show the target as it was before the step.
    target.Flush();
    out.push_back(Take(-1));
    // The cap turns an effect that never ends into a failing expectation instead of a hanging
    // test.
    for (int i = 0; i < 100000 && !fx->IsFinished(); ++i) {
      const uint32_t due = app.controller.GetEarliestDue(), now = timeGetTime();
      // Sleeps only when the due time is still ahead. The difference is unsigned, so a time
      // already past would become a wait of weeks.
      if (orv::TimeAfter(due, now)) Sleep(due - now);
      app.controller.Run();
      target.Flush();
      // The snapshot after the last update is taken with the effect finished, so the default hook
      // has copied the image plainly by then.
      out.push_back(Take(timed->GetCurrentStep()));
    }
    return out;
  }

  // Built in this order and destroyed in reverse: the effect goes first, while the surfaces it
  // points to and the application are still there.
  FxApp app;
  RecordingSurface target;
  RecordingSurface image;
  std::unique_ptr<ORVFX> fx;
};

// The area has to be passed for a stage that is not kW x kH.
void ExpectEnds(const std::vector<Snapshot>& shots, int all = kW * kH) {
  // Leaves only this helper when it fails, not the calling test, and keeps front() and back() from
  // being used on an empty list.
  ASSERT_GE(shots.size(), 2u);
  EXPECT_EQ(shots.front().oldPixels, all) << "the first snapshot shows the old image";
  EXPECT_EQ(shots.back().newPixels, all) << "the last snapshot shows the new image";
}

// ---- the base timing ----------------------------------------------------------

TEST(TimedFX, FadeStepsFollowTheControllerTimeline) {
  Stage stage;
  ORVFadeFXRecords::FadeFXProperties p;
  // Eight steps in 500 ms put step n at n * 62.5 ms: step 2 at 125, step 4 at 250 and step 6 at
  // 375.
  p.steps = 8;
  p.duration = 500;
  stage.Make<ORVFadeFX>(p);
  const uint32_t start = timeGetTime();
  std::vector<std::pair<int32_t, uint32_t>> drawn;
  auto* timed = static_cast<ORVTimedFX*>(stage.fx.get());
  timed->Start(FALSE);
  while (!timed->IsFinished()) {
    const uint32_t due = stage.app.controller.GetEarliestDue(), now = timeGetTime();
    if (orv::TimeAfter(due, now)) Sleep(due - now);
    stage.app.controller.Run();
    // The time is read after the update, so each pair holds a step and the moment it was drawn.
    drawn.emplace_back(timed->GetCurrentStep(), timeGetTime() - start);
  }
  // Step 0's moment is now, so the first update is late and the steps
  // double; each later step waits for the moment of the one before.
  const std::vector<std::pair<int32_t, uint32_t>> expected{{0, 0}, {2, 5}, {4, 125}, {6, 250}, {8, 375}};
  // Fatal, because the loop below indexes expected by the size of drawn.
  ASSERT_EQ(drawn.size(), expected.size());
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].first, expected[i].first) << i;
    EXPECT_NEAR(double(drawn[i].second), double(expected[i].second), 1.0) << i;
  }
}

TEST(TimedFX, LateUpdatesTakeLargerSteps) {
  Stage stage;
  ORVScrollFXRecords::ScrollFXProperties p;
  p.xDirection = 1;
  p.duration = 100;
  auto* fx = stage.Make<ORVScrollFX>(p);
  fx->Start(FALSE);
  // 64 / 30 + 1 = 3 steps to begin with. Steps are counted from -1, so the first update lands on
  // -1 + 3 = 2.
  EXPECT_EQ(fx->GetStepsPerUpdate(), kW / 30 + 1);
  stage.app.controller.Run();  // on time: step 2 is due 3 ms after the start
  EXPECT_EQ(fx->GetCurrentStep(), 2);
  EXPECT_EQ(fx->GetStepsPerUpdate(), 3);
  Sleep(50);
  stage.app.controller.Run();  // late: again in 5 ms, with 3 * 11 / 10 + 1 steps
  // The 3 steps in force before this update are the ones taken, 2 + 3 = 5; the larger count only
  // applies to the next one.
  EXPECT_EQ(fx->GetCurrentStep(), 5);
  EXPECT_EQ(fx->GetStepsPerUpdate(), 4);
  EXPECT_EQ(stage.app.controller.GetEarliestDue(), timeGetTime() + 5);
  Sleep(5);
  stage.app.controller.Run();
  EXPECT_EQ(fx->GetCurrentStep(), 9);
  // Late once more: step 9 belongs at about 14 ms and the clock has passed 50. So 4 * 11 / 10 + 1
  // = 5 in whole numbers.
  EXPECT_EQ(fx->GetStepsPerUpdate(), 5);
}

TEST(TimedFX, RunLoopsOnTheClockUntilTheEnd) {
  Stage stage;
  ORVBlindFXRecords::BlindFXProperties p;
  p.slatCount = 4;
  p.duration = 300;
  stage.Make<ORVBlindFX>(p);
  const uint32_t start = timeGetTime();
  // Run draws its steps in a loop of its own and returns at the end, so the controller is not
  // called here.
  stage.fx->Run(stage.target.GetBounds(), TRUE, FALSE);
  EXPECT_TRUE(stage.fx->IsFinished());
  EXPECT_GE(timeGetTime() - start, 300u);
  EXPECT_EQ(stage.Take(0).newPixels, kW * kH);
}

TEST(TimedFX, DegenerateParametersFinishAtOnce) {
  struct Case {
    const char* name;
    // Builds the case's effect in a fresh stage, so that no case sees pixels left by another.
    std::function<void(Stage&)> make;
  };
  const std::vector<Case> cases{
      {"fade of no steps",
       [](Stage& s) {
         ORVFadeFXRecords::FadeFXProperties p;
         p.steps = 0;
         s.Make<ORVFadeFX>(p);
       }},
      {"fade of negative steps",
       [](Stage& s) {
         ORVFadeFXRecords::FadeFXProperties p;
         p.steps = -4;
         s.Make<ORVFadeFX>(p);
       }},
      {"pixel of no time",
       [](Stage& s) {
         ORVPixelFXRecords::PixelFXProperties p;
         p.duration = 0;
         s.Make<ORVPixelFX>(p);
       }},
      {"scroll of negative time",
       [](Stage& s) {
         ORVScrollFXRecords::ScrollFXProperties p;
         p.duration = -1;
         s.Make<ORVScrollFX>(p);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage stage;
    c.make(stage);
    const std::vector<Snapshot> shots = stage.RunTimed();
    // One snapshot after Start and one after the only update.
    EXPECT_EQ(shots.size(), 2u) << "one update";
    EXPECT_EQ(shots.back().newPixels, kW * kH);
  }
  {
    // No slats count as one.
    Stage stage;
    ORVBlindFXRecords::BlindFXProperties p;
    p.slatCount = 0;
    auto* fx = stage.Make<ORVBlindFX>(p);
    ExpectEnds(stage.RunTimed());
    // A single slat is as wide as the image and grows one pixel a step, which makes 64 steps; four
    // slats would need 16.
    EXPECT_EQ(fx->GetTotal(), kW);
  }
  // Run, too, ends instead of looping forever on a negative duration.
  Stage stage;
  ORVBlindFXRecords::BlindFXProperties p;
  p.duration = -500;
  stage.Make<ORVBlindFX>(p);
  stage.fx->Run(stage.target.GetBounds(), TRUE, FALSE);
  EXPECT_TRUE(stage.fx->IsFinished());
}

TEST(TimedFX, EmptyImagesFinishAtOnce) {
  Stage stage(0, 0);
  ORVSlideFXRecords::SlideFXProperties slide;
  slide.xDirection = -1;
  stage.Make<ORVSlideFX>(slide);
  stage.RunTimed();
  EXPECT_TRUE(stage.fx->IsFinished());
  ORVScrollFXRecords::ScrollFXProperties scroll;
  // Replaces the finished slide: Make destroys the effect the stage held before.
  stage.Make<ORVScrollFX>(scroll);
  stage.fx->Run(ORVRect(0, 0, 0, 0), TRUE, FALSE);
  EXPECT_TRUE(stage.fx->IsFinished());
}

// ---- the effects' step rules --------------------------------------------------

TEST(FadeFX, CrossFadeBlendsTowardTheNewImage) {
  Stage stage;
  ORVFadeFXRecords::FadeFXProperties p;
  p.steps = 8;
  stage.Make<ORVFadeFX>(p);
  const std::vector<Snapshot> shots = stage.RunTimed();
  ExpectEnds(shots);
  // Leaves out the first and last snapshots, which ExpectEnds has already checked as pure images.
  for (size_t i = 1; i + 1 < shots.size(); ++i) {
    EXPECT_EQ(shots[i].newPixels, 0) << "mid-way every pixel is a blend";
    EXPECT_GE(shots[i].blueOfFirst, shots[i - 1].blueOfFirst);
  }
  // Step 4 of 8 blends the new image at half opacity onto step 2's blend.
  int32_t atFour = -1;
  for (const Snapshot& shot : shots)
    if (shot.step == 4) atFour = shot.blueOfFirst;
  // 64 is what step 2 leaves, about 255 * 2 / 8. Half of the remaining 191 makes 159, and the
  // margin of 2 takes up the rounding of the two blends. If no snapshot falls on step 4, atFour is
  // still -1 and the check fails.
  EXPECT_NEAR(atFour, 64 + (255 - 64) * 128 / 256, 2);
}

TEST(FadeFX, FadeThroughAColourIsThatColourHalfWay) {
  Stage stage;
  ORVFadeFXRecords::FadeFXProperties p;
  p.steps = 8;
  p.colour = 0;  // black
  stage.Make<ORVFadeFX>(p);
  const std::vector<Snapshot> shots = stage.RunTimed();
  ExpectEnds(shots);
  bool sawBlack = false;
  // Stays false when no snapshot falls on step 4, so a changed sequence of steps fails the test
  // too.
  for (const Snapshot& s : shots)
    if (s.step == 4) sawBlack = s.newPixels == 0 && s.oldPixels == 0 && s.blueOfFirst == 0;
  EXPECT_TRUE(sawBlack);
}

// A real window under a face that locks nothing, as a view's window
// surface is: its context draws on the window's DC.
class WindowFace : public graphics_test::FaceSurface {
 public:
  WindowFace(int w, int h) : FaceSurface(24) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "FX_WINDOW_FACE";
    // A second WindowFace registers the same name again. That call fails and changes nothing, and
    // CreateWindowEx uses the class from the first time.
    RegisterClass(&wc);
    window = CreateWindowEx(0, "FX_WINDOW_FACE", "", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr,
                            nullptr);
    dc = GetDC(window);
    // The context is owned here, and the base class is given a plain pointer to it.
    owned = std::make_unique<ORVDrawContext>(dc, this);
    context = owned.get();
    bounds = ORVRect(0, 0, w, h);
  }
  ~WindowFace() override {
    // The context draws on the DC and the DC belongs to the window, so they go in that order.
    owned.reset();
    ReleaseDC(window, dc);
    DestroyWindow(window);
  }
  // Reads the window's DC directly, so a blend that never left a scratch image does not show.
  COLORREF At(int x, int y) { return GetPixel(dc, x, y); }

  HWND window = nullptr;
  HDC dc = nullptr;
  std::unique_ptr<ORVDrawContext> owned;
};

// A page's fade paints onto the view's window, which has no pixels of its
// own to lock: its pixels are copied out and back around each blend, so the
// steps show on the window and not only the end.
TEST(FadeFX, FadesOnAWindowBlendStepByStep) {
  struct Case {
    const char* name;
    // -1 asks for a plain cross-fade; 0 is black as a COLORREF.
    int32_t colour;
  };
  for (const Case& c : {Case{"cross-fade", -1}, Case{"through black", 0}}) {
    SCOPED_TRACE(c.name);
    FxApp app;
    WindowFace window(kW, kH);
    Fill(window, kRed);
    RecordingSurface image(ORVRect(0, 0, kW, kH), FALSE, FALSE, nullptr, &window);
    Fill(image, kBlue);
    ORVFadeFXRecords::FadeFXProperties p;
    p.steps = 8;
    p.colour = c.colour;
    ORVFXManager::FXParams params;
    params.SetProperties(p.Clone());
    // Built by hand instead of through a Stage, as the target is a window. Declared after both
    // surfaces, it is destroyed before them.
    ORVFadeFX fx(params, &image, nullptr, &window);
    fx.Start(FALSE);
    std::vector<std::pair<int32_t, COLORREF>> seen;
    for (int i = 0; i < 1000 && !fx.IsFinished(); ++i) {
      const uint32_t due = app.controller.GetEarliestDue(), now = timeGetTime();
      if (orv::TimeAfter(due, now)) Sleep(due - now);
      app.controller.Run();
      // A finished effect is not asked to paint any more, so the last colour seen is what its
      // final update left on the window.
      if (!fx.IsFinished()) fx.Paint(window.GetBounds(), window.GetBounds());  // as the buffer's flush does
      seen.emplace_back(fx.GetCurrentStep(), window.At(kW / 2, kH / 2));
    }
    ASSERT_TRUE(fx.IsFinished());
    ASSERT_GE(seen.size(), 3u);
    for (const auto& [step, colour] : seen) {
      // The first and last steps show the pure old and new pages, for which the strict bounds
      // below would not hold.
      if (step <= 0 || step >= 8) continue;
      SCOPED_TRACE(step);
      if (c.colour == -1) {
        // Step n of 8 blends the blue in at n/8 onto the last step's blend.
        EXPECT_GT(GetBValue(colour), 0) << "the blend reached the window";
        EXPECT_LT(GetRValue(colour), 255);
      } else if (step == 4) {
        EXPECT_EQ(colour, RGB(0, 0, 0)) << "black half-way";
      } else if (step < 4) {
        // Before the middle the old page mixes with black only, and after it the new page does, so
        // red and blue never show together.
        EXPECT_LT(GetRValue(colour), 255) << "the old page darkens";
        EXPECT_EQ(GetBValue(colour), 0);
      } else {
        EXPECT_GT(GetBValue(colour), 0) << "the new page brightens";
        EXPECT_LT(GetBValue(colour), 255);
        EXPECT_EQ(GetRValue(colour), 0);
      }
    }
    // Blue grows step by step in a cross-fade.
    if (c.colour == -1) {
      for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(GetBValue(seen[i].second), GetBValue(seen[i - 1].second));
    }
  }
}

TEST(PixelFX, EveryStepRevealsOnePixelOfEachCell) {
  Stage stage;
  ORVPixelFXRecords::PixelFXProperties p;
  p.mode = 0;
  stage.Make<ORVPixelFX>(p);
  const std::vector<Snapshot> shots = stage.RunTimed();
  ExpectEnds(shots);
  // Cells are 16 x 16, so there are 4 * 2 = 8 of them. Every step turns 8 pixels, and 256 steps
  // turn all 2048.
  const int cells = (kW / 16) * (kH / 16);
  for (size_t i = 1; i + 1 < shots.size(); ++i) EXPECT_EQ(shots[i].newPixels, shots[i].step * cells) << i;
}

TEST(PixelFX, LineModesDrawTheirLinesIntoTheMask) {
  struct Case {
    int32_t mode;
    std::function<int(int32_t)> expected;  // new pixels after a step
  };
  const std::vector<Case> cases{
      // Columns then rows, one pixel further in each pass: 16 columns of 32
      // pixels, then 8 rows adding 48 new ones each.
      {1,
       [](int32_t n) {
         int cols = 0, rows = 0;
         // Even passes draw columns and odd ones rows, beginning with columns.
         for (int k = 0; k < n; ++k) (k % 2 == 0 ? cols : rows) += 1;
         // A pass draws every fourth line: 64 / 4 = 16 columns or 32 / 4 = 8 rows. The pixels
         // where both cross are counted twice and taken off once, so two passes give 16 * 32 + 8 *
         // 64 - 16 * 8 = 896.
         const int c = cols * (kW / 4), r = rows * (kH / 4);
         return c * kH + r * kW - c * r;
       }},
      // One line a step: a pass of columns 4 apart, a pass of rows, each
      // pass one pixel further in.
      {2,
       [](int32_t n) {
         // Plays the order of the lines through and marks each one, so a line met twice still
         // counts once.
         std::vector<bool> col(kW), row(kH);
         int c = 0, r = 0;
         bool columns = true;
         for (int k = 0; k < n && k < kW + kH; ++k) {
           if (columns) {
             if (c < kW) col[size_t(c)] = true;
             // Past the edge the other direction takes over, and the remainder gives the start of
             // the next pass: the first ends at 64 and 64 % 4 + 1 = 1, the second at 65 and 65 % 4
             // + 1 = 2.
             if ((c += 4) >= kW) columns = false, c = c % 4 + 1;
           } else {
             if (r < kH) row[size_t(r)] = true;
             if ((r += 4) >= kH) columns = true, r = r % 4 + 1;
           }
         }
         int cols = 0, rows = 0;
         for (bool b : col) cols += b;
         for (bool b : row) rows += b;
         return cols * kH + rows * kW - cols * rows;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Stage stage;
    ORVPixelFXRecords::PixelFXProperties p;
    p.mode = c.mode;
    stage.Make<ORVPixelFX>(p);
    const std::vector<Snapshot> shots = stage.RunTimed();
    ExpectEnds(shots);
    for (size_t i = 1; i + 1 < shots.size(); ++i) EXPECT_EQ(shots[i].newPixels, c.expected(shots[i].step)) << i;
  }
}

TEST(PixelFX, ModesThreeAndAboveDrawNothingUntilTheEnd) {
  for (int32_t mode : {3, 4, 7}) {
    SCOPED_TRACE(mode);
    Stage stage;
    ORVPixelFXRecords::PixelFXProperties p;
    p.mode = mode;
    stage.Make<ORVPixelFX>(p);
    const std::vector<Snapshot> shots = stage.RunTimed();
    ExpectEnds(shots);
    // The mask stays empty, so the old image shows until the finished effect is replaced by a
    // plain copy of the new one.
    for (size_t i = 1; i + 1 < shots.size(); ++i) EXPECT_EQ(shots[i].newPixels, 0) << i;
  }
}

TEST(BlindFX, SlatsGrowByOnePixelAStep) {
  struct Case {
    int32_t kind;
    int32_t slats;
    uint8_t acrossWidth;
  };
  for (const Case& c : {Case{0, 4, 1}, Case{1, 4, 1}, Case{2, 4, 1}, Case{3, 2, 1}, Case{0, 4, 0}}) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " across " << int(c.acrossWidth));
    Stage stage;
    ORVBlindFXRecords::BlindFXProperties p;
    p.kind = c.kind;
    p.slatCount = int16_t(c.slats);
    p.acrossWidth = c.acrossWidth;
    p.fixedContent = 0;
    stage.Make<ORVBlindFX>(p);
    const std::vector<Snapshot> shots = stage.RunTimed();
    ExpectEnds(shots);
    // Kinds 2 and 3 open each slat in two places at once, so a step adds two lines per slat. Four
    // slats of kind 2 add 8 lines a step and are open after 8 steps; kind 0 needs 16.
    const int halves = (c.kind == 2 || c.kind == 3) ? 2 * c.slats : c.slats;
    // Slats that divide the width grow by columns kH long, the others by rows kW long.
    const int across = c.acrossWidth ? kH : kW;
    for (size_t i = 1; i + 1 < shots.size(); ++i)
      EXPECT_EQ(shots[i].newPixels, halves * shots[i].step * across) << i;
  }
}

TEST(BlindFX, ReverseClosesTheSlats) {
  Stage stage;
  // Hiding a red object from a blue page: the page is repainted under each
  // rectangle before the effect paints the object's part over it.
  Fill(stage.target, kRed);
  // The object is red, so oldPixels counts what is left of it and newPixels the page showing
  // through.
  Fill(stage.image, kRed);
  stage.target.onPaint = [&stage](const ORVRect& r) {
    ORVDrawContext* dc = stage.target.GetDrawContext();
    dc->SelectPen(kBlue);
    dc->SelectBrush(kBlue);
    dc->DrawRectangle(r);
    dc->ReleaseBrush();
    dc->ReleasePen();
    // Comes after the page on purpose: the effect adds only the part of the object still visible,
    // and once it has finished the page alone remains.
    if (!stage.fx->IsFinished()) stage.fx->Paint(r, r);
  };
  ORVBlindFXRecords::BlindFXProperties p;
  p.slatCount = 4;
  stage.Make<ORVBlindFX>(p);
  const std::vector<Snapshot> shots = stage.RunTimed(TRUE);
  // Painted with the slats as they are after each step: red where open.
  const int total = kW / 4;
  // Each slat starts 16 columns wide and loses one a step: after step 5, 4 * 11 * 32 red pixels
  // are left.
  for (size_t i = 1; i + 1 < shots.size(); ++i)
    EXPECT_EQ(shots[i].oldPixels, 4 * (total - shots[i].step) * kH) << i;
}

TEST(ScrollFX, NewImageComesInFromTheSide) {
  struct Case {
    int32_t x, y;
    int16_t wipe;
  };
  for (const Case& c : {Case{1, 0, 1}, Case{1, 0, 0}, Case{-1, 0, 1}, Case{0, 1, 0}, Case{0, -1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " wipe " << c.wipe);
    Stage stage;
    ORVScrollFXRecords::ScrollFXProperties p;
    p.xDirection = c.x;
    p.yDirection = c.y;
    p.wipe = c.wipe;
    stage.Make<ORVScrollFX>(p);
    const std::vector<Snapshot> shots = stage.RunTimed();
    ExpectEnds(shots);
    // The longer side sets the number of steps in every direction, so a vertical scroll also takes
    // 64.
    const int total = std::max(kW, kH);
    for (size_t i = 1; i + 1 < shots.size(); ++i) {
      const int32_t a = total - shots[i].step;
      // The part still out of sight, rounded down. Vertically at step 21, 43 steps are left and 32
      // * 43 / 64 = 21 rows are hidden, so 11 rows of 64 pixels are new.
      const int gone = c.x ? kW * a / total : kH * a / total;
      const int expected = c.x ? (kW - gone) * kH : (kH - gone) * kW;
      EXPECT_EQ(shots[i].newPixels, expected) << i;
    }
  }
}

TEST(ScrollFX, NoDirectionShowsEverythingAtOnce) {
  Stage stage;
  ORVScrollFXRecords::ScrollFXProperties p;
  stage.Make<ORVScrollFX>(p);
  const std::vector<Snapshot> shots = stage.RunTimed();
  // With both directions 0 the new image has no distance to travel, so it is in place before the
  // first update.
  EXPECT_EQ(shots.front().newPixels, kW * kH);
  EXPECT_EQ(shots.back().newPixels, kW * kH);
}

TEST(SlideFX, NewImagePushesInFromTheRight) {
  Stage stage;
  ORVSlideFXRecords::SlideFXProperties p;
  p.xDirection = -1;
  stage.Make<ORVSlideFX>(p);
  const std::vector<Snapshot> shots = stage.RunTimed();
  ExpectEnds(shots);
  for (size_t i = 1; i + 1 < shots.size(); ++i) {
    EXPECT_EQ(shots[i].newPixels, shots[i].step * kH) << i;
    EXPECT_EQ(shots[i].oldPixels, (kW - shots[i].step) * kH) << i;
  }
}

TEST(SlideFX, OldImageLeavesAsTheNewOneArrives) {
  // Offsets at the first and last step for each direction: the old image
  // starts in place and ends one image's size away.
  struct Case {
    int32_t x, y;
  };
  for (const Case& c : {Case{-1, 0}, Case{1, 0}, Case{0, 1}, Case{1, -1}, Case{2, 0}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Stage stage;
    ORVSlideFXRecords::SlideFXProperties p;
    p.xDirection = c.x;
    p.yDirection = c.y;
    auto* fx = stage.Make<ORVSlideFX>(p);
    fx->Start(FALSE);
    EXPECT_EQ(fx->GetOldOffset(), ORVPoint(0, 0));
    // RunTimed calls Start again, so the effect is driven from its first step and not from where
    // the call above left it.
    stage.RunTimed();
    EXPECT_EQ(fx->GetNewOffset(), ORVPoint(0, 0));
    // The offset has the opposite sign to the direction and grows with it: -1 ends at (64, 0) and
    // 2 at (-128, 0).
    EXPECT_EQ(fx->GetOldOffset(), ORVPoint(-c.x * kW, -c.y * kH));
  }
}

}  // namespace

namespace {

// Only the settings carry anything; the other answers are null or empty because these tests need
// none of them.
class TestPublication : public ORVPublicationLink {
 public:
  const ORVPublicationSettings& GetSettings() override { return settings; }
  ORVObjectCode GetFirstPageCode() override { return ORVObjectCode{0, 0, 0}; }
  void SetFileName(const char*) override {}
  ORVActionReceiver* GetReceiver() override { return nullptr; }
  ORVCodedObject* FindObject(const ORVObjectCode&) override { return nullptr; }
  ORVPalette* GetPalette() override { return nullptr; }
  ORVPublicationSettings settings;
};

class PublishedApp : public FxApp {
 public:
  ORVPublicationLink* GetPublication() override { return &publication; }
  TestPublication publication;
};

// Takes every queued message of one kind out without dispatching it, so that the next case starts
// without leftovers.
void DropQueued(UINT message) {
  MSG msg;
  while (PeekMessage(&msg, nullptr, message, message, PM_REMOVE)) {
  }
}

// Esc and the close box leave Run only under their own publication flag;
// what made it leave stays queued for the main loop.
TEST(TimedFX, EscAndCloseBoxLeaveRunOnlyWhenThePublicationSaysSo) {
  struct Case {
    const char* name;
    UINT message;
    // The low four bits of a WM_SYSCOMMAND parameter belong to the system, so a command has to be
    // compared without them. The case with position bits fails if they are not masked off.
    WPARAM wParam;
    // As the rows show, 0x10 lets Esc leave and 0x20 the close box, each without any effect on the
    // other.
    uint32_t flags;
    bool leaves;
  };
  const Case cases[] = {
      {"Esc, Esc exits", WM_KEYDOWN, VK_ESCAPE, 0x10, true},
      {"Esc, no flag", WM_KEYDOWN, VK_ESCAPE, 0x00, false},
      {"Esc, only the close box exits", WM_KEYDOWN, VK_ESCAPE, 0x20, false},
      {"another key, Esc exits", WM_KEYDOWN, VK_SPACE, 0x10, false},
      {"close box, close box exits", WM_SYSCOMMAND, SC_CLOSE, 0x20, true},
      {"close box with position bits", WM_SYSCOMMAND, SC_CLOSE | 0x2, 0x20, true},
      {"close box, no flag", WM_SYSCOMMAND, SC_CLOSE, 0x00, false},
      {"close box, only Esc exits", WM_SYSCOMMAND, SC_CLOSE, 0x10, false},
      {"move, close box exits", WM_SYSCOMMAND, SC_MOVE, 0x30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stage stage;
    PublishedApp app;  // the application the effect asks
    app.publication.settings.flags = c.flags;
    ORVBlindFXRecords::BlindFXProperties p;
    p.duration = 300;
    ORVFXManager::FXParams params;
    params.SetProperties(p.Clone());
    // Made here and not with stage.Make, after PublishedApp has been built, and destroyed before
    // it.
    ORVBlindFX fx(params, &stage.image, nullptr, &stage.target);
    // Posted to no window, so it waits in this thread's own queue, ahead of the call to Run.
    PostMessage(nullptr, c.message, c.wParam, 0);
    const uint32_t start = timeGetTime();
    fx.Run(stage.target.GetBounds(), TRUE, FALSE);
    MSG msg;
    EXPECT_TRUE(PeekMessage(&msg, nullptr, c.message, c.message, PM_NOREMOVE)) << "the message stays queued";
    DropQueued(c.message);
    if (c.leaves) {
      EXPECT_FALSE(fx.IsFinished()) << "left early, still running";
      EXPECT_LT(timeGetTime() - start, 300u);
      // It finishes later from the controller.
      Sleep(400);
      // This is the controller of PublishedApp, the one the effect knows; the stage's own has
      // nothing to do with it.
      app.controller.Run();
      EXPECT_TRUE(fx.IsFinished());
    } else {
      EXPECT_TRUE(fx.IsFinished());
      EXPECT_GE(timeGetTime() - start, 300u);
    }
  }
}

// Run hands wave-done messages on as they come, so playback keeps streaming,
// and never waits for one: with no wave device none ever comes.
TEST(TimedFX, RunDispatchesWaveDoneMessagesWithoutWaitingForThem) {
  constexpr UINT kWaveOutDone = 0x3BD;
  // Static because the window procedure below is a lambda without captures, the only kind that
  // converts to a plain function pointer.
  static int delivered;
  delivered = 0;
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == kWaveOutDone) ++delivered;
    return DefWindowProc(h, m, w, l);
  };
  wc.lpszClassName = "FX_WAVE_SINK";
  RegisterClass(&wc);
  HWND sink = CreateWindowEx(0, "FX_WAVE_SINK", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(sink, nullptr);
  // With 0 waiting, a Run that expected such a message would not come back in time; with 2, both
  // have to be passed on.
  for (int waiting : {0, 2}) {
    SCOPED_TRACE(waiting);
    delivered = 0;
    Stage stage;
    ORVBlindFXRecords::BlindFXProperties p;
    p.duration = 300;
    stage.Make<ORVBlindFX>(p);
    for (int i = 0; i < waiting; ++i) PostMessage(sink, kWaveOutDone, 0, 0);
    PostMessage(sink, WM_USER, 0, 0);  // anything else waits for the main loop
    const uint32_t start = timeGetTime();
    stage.fx->Run(stage.target.GetBounds(), TRUE, FALSE);
    const uint32_t took = timeGetTime() - start;
    EXPECT_TRUE(stage.fx->IsFinished());
    EXPECT_GE(took, 300u);
    EXPECT_LT(took, 400u) << "the loop ends with the effect's duration";
    EXPECT_EQ(delivered, waiting);
    MSG msg;
    // The wave messages are gone from the queue while WM_USER is still there, which shows that Run
    // takes out only the kind it passes on.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, kWaveOutDone, kWaveOutDone, PM_NOREMOVE));
    EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE));
    DropQueued(WM_USER);
  }
  DestroyWindow(sink);
}

TEST(TimedFX, EachEffectRunsTheWayItsCallersExpect) {
  Stage stage;
  struct Case {
    const char* name;
    ORVFX* fx;
    BOOL page, object;
  };
  // Without a record the effects run on their default properties.
  ORVFXManager::FXParams none;
  ORVPixelFXRecords::PixelFXProperties lines;
  lines.mode = 1;
  ORVFXManager::FXParams lineParams;
  lineParams.SetProperties(lines.Clone());
  // Owns the effects for the whole test; the cases below only borrow them by index, so the order
  // here has to match.
  std::unique_ptr<ORVFX> made[] = {
      std::make_unique<ORVFadeFX>(none, &stage.image, nullptr, &stage.target),
      std::make_unique<ORVPixelFX>(none, &stage.image, nullptr, &stage.target),
      std::make_unique<ORVPixelFX>(lineParams, &stage.image, nullptr, &stage.target),
      std::make_unique<ORVBlindFX>(none, &stage.image, nullptr, &stage.target),
      std::make_unique<ORVScrollFX>(none, &stage.image, nullptr, &stage.target),
      std::make_unique<ORVSlideFX>(none, &stage.image, nullptr, &stage.target),
  };
  const Case cases[] = {{"fade", made[0].get(), FALSE, FALSE},  {"pixel cells", made[1].get(), FALSE, FALSE},
                        {"pixel lines", made[2].get(), TRUE, TRUE}, {"blinds", made[3].get(), TRUE, TRUE},
                        {"scroll", made[4].get(), TRUE, FALSE},     {"slide", made[5].get(), FALSE, FALSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TRUE asks for a page change and FALSE for an object's effect. A scroll answers differently
    // for the two, and the pixel effect's answer depends on its mode.
    EXPECT_EQ(c.fx->IsSynchronous(TRUE), c.page);
    EXPECT_EQ(c.fx->IsSynchronous(FALSE), c.object);
  }
}

TEST(TimedFX, SynchronousLinesPaintStraightOntoTheTarget) {
  for (int32_t mode : {1, 2}) {
    SCOPED_TRACE(mode);
    Stage stage;
    ORVPixelFXRecords::PixelFXProperties p;
    p.mode = mode;
    p.duration = 100;
    stage.Make<ORVPixelFX>(p);
    stage.target.onPaint = nullptr;  // nothing repaints: only what Run paints counts
    stage.fx->Run(stage.target.GetBounds(), TRUE, FALSE);
    EXPECT_TRUE(stage.fx->IsFinished());
    // Mode 1's eight passes cover everything; mode 2 stops after 256 lines
    // or all of them, whichever comes first (96 here).
    EXPECT_EQ(stage.Take(0).newPixels, kW * kH);
  }
}

}  // namespace

namespace {

// ---- odd sizes -----------------------------------------------------------------

struct OddEffect {
  // Also picks the effects in the test of what Run paints, which looks for "blinds" and "scroll"
  // at the start and for "pixel 1" in full. A renamed entry would silently drop out there.
  std::string name;
  // Can be called for any number of stages, as each call makes a new effect from the stored
  // record.
  std::function<void(Stage&)> make;
  bool blends = false;  // mid-way pixels are mixes, not a share of new ones
  bool atOnce = false;  // no direction: the whole new image at the first step
};

// Gives 47 effects: one fade, 3 pixel modes, 16 blinds, 18 scrolls and 9 slides. Records are
// captured by value, because they are gone by the time the effects are made.
std::vector<OddEffect> OddEffects() {
  std::vector<OddEffect> out;
  {
    ORVFadeFXRecords::FadeFXProperties p;
    out.push_back({"fade", [p](Stage& s) { s.Make<ORVFadeFX>(p); }, true});
  }
  for (int32_t mode : {0, 1, 2}) {
    ORVPixelFXRecords::PixelFXProperties p;
    p.mode = mode;
    out.push_back({"pixel " + std::to_string(mode), [p](Stage& s) { s.Make<ORVPixelFX>(p); }});
  }
  for (int32_t kind : {0, 1, 2, 3})
    for (uint8_t across : {0, 1})
      for (uint8_t fixed : {0, 1}) {
        ORVBlindFXRecords::BlindFXProperties p;
        p.kind = kind;
        // Three slats do not divide 37 or 23 evenly, and on a 1 x 1 image there are more slats
        // than pixels.
        p.slatCount = 3;
        p.acrossWidth = across;
        p.fixedContent = fixed;
        out.push_back({"blinds kind " + std::to_string(kind) + " across " + std::to_string(across) + " fixed " +
                           std::to_string(fixed),
                       [p](Stage& s) { s.Make<ORVBlindFX>(p); }});
      }
  for (int32_t x : {-1, 0, 1})
    for (int32_t y : {-1, 0, 1})
      for (int16_t wipe : {0, 1}) {
        ORVScrollFXRecords::ScrollFXProperties p;
        p.xDirection = x;
        p.yDirection = y;
        p.wipe = wipe;
        out.push_back({"scroll " + std::to_string(x) + "," + std::to_string(y) + " wipe " + std::to_string(wipe),
                       [p](Stage& s) { s.Make<ORVScrollFX>(p); }, false, x == 0 && y == 0});
      }
  for (int32_t x : {-1, 0, 1})
    for (int32_t y : {-1, 0, 1}) {
      ORVSlideFXRecords::SlideFXProperties p;
      p.xDirection = x;
      p.yDirection = y;
      out.push_back({"slide " + std::to_string(x) + "," + std::to_string(y), [p](Stage& s) { s.Make<ORVSlideFX>(p); },
                     false, x == 0 && y == 0});
    }
  return out;
}

TEST(TimedFX, OddSizesStartOldAndEndNew) {
  for (const auto& [w, h] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{17, 5}, std::pair{5, 18}})
    for (const OddEffect& e : OddEffects()) {
      SCOPED_TRACE(testing::Message() << e.name << " at " << w << "x" << h);
      Stage stage(w, h);
      e.make(stage);
      const std::vector<Snapshot> shots = stage.RunTimed();
      ASSERT_GE(shots.size(), 2u);
      // An effect without a direction shows the new image as soon as it has started, so no old
      // pixel is left to count.
      EXPECT_EQ(shots.front().oldPixels, e.atOnce ? 0 : w * h) << "the first snapshot";
      EXPECT_EQ(shots.back().newPixels, w * h) << "the last snapshot shows the new image";
      // A fade's mixed pixels are neither pure red nor pure blue, so the sums below would not hold
      // for it.
      if (e.blends) continue;
      for (size_t i = 1; i < shots.size(); ++i) {
        EXPECT_GE(shots[i].newPixels, shots[i - 1].newPixels) << i;
        EXPECT_EQ(shots[i].newPixels + shots[i].oldPixels, w * h) << "every pixel is old or new, " << i;
      }
    }
}

}  // namespace

namespace {

// What Run itself paints, with nothing repainting after: its last step is
// the whole new image.
TEST(TimedFX, RunPaintsTheWholeNewImageAtItsLastStep) {
  for (const auto& [w, h] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{17, 5}, std::pair{5, 18}})
    for (const OddEffect& e : OddEffects()) {
      // Keeps the blinds, the scrolls and the columns-and-rows dissolve. A find that gives 0 means
      // that the name starts with the word.
      if (e.name.rfind("blinds", 0) != 0 && e.name.rfind("scroll", 0) != 0 && e.name != "pixel 1") continue;
      SCOPED_TRACE(testing::Message() << e.name << " at " << w << "x" << h);
      Stage stage(w, h);
      e.make(stage);
      stage.target.onPaint = nullptr;
      // With the hook gone, nothing but Run's own drawing can turn the target blue.
      stage.fx->Run(stage.target.GetBounds(), TRUE, FALSE);
      EXPECT_TRUE(stage.fx->IsFinished());
      EXPECT_EQ(stage.Take(0).newPixels, w * h);
    }
}

}  // namespace

namespace {

// Directions of a damaged record far out of range move the image out of
// sight, nothing more: the effects still end on the whole new image.
TEST(TimedFX, FarDirectionsStayInRange) {
  // Both ends of the 32-bit range: INT32_MAX times an image side of 64 does not fit in 32 bits,
  // and neither does INT32_MIN with its sign turned.
  constexpr int32_t kFar = INT32_MAX, kNear = INT32_MIN;
  for (const auto& [x, y] : {std::pair{kFar, 0}, std::pair{kNear, 0}, std::pair{0, kNear}, std::pair{kFar, kNear},
                             std::pair{100000, -100000}})
    for (bool run : {false, true}) {
      SCOPED_TRACE(testing::Message() << x << "," << y << (run ? " run" : " timed"));
      {
        Stage stage;
        ORVScrollFXRecords::ScrollFXProperties p;
        p.xDirection = x;
        p.yDirection = y;
        p.wipe = 0;
        stage.Make<ORVScrollFX>(p);
        // Both ways of driving an effect are tried, the loop inside Run and the updates of the
        // controller.
        if (run)
          stage.fx->Run(stage.target.GetBounds(), TRUE, FALSE);
        else
          stage.RunTimed();
        EXPECT_TRUE(stage.fx->IsFinished());
        EXPECT_EQ(stage.Take(0).newPixels, kW * kH);
      }
      {
        Stage stage;
        ORVSlideFXRecords::SlideFXProperties p;
        p.xDirection = x;
        p.yDirection = y;
        stage.Make<ORVSlideFX>(p);
        if (run)
          stage.fx->Run(stage.target.GetBounds(), TRUE, FALSE);
        else
          stage.RunTimed();
        EXPECT_TRUE(stage.fx->IsFinished());
        EXPECT_EQ(stage.Take(0).newPixels, kW * kH);
      }
    }
}

}  // namespace

namespace {

// Hiding runs an effect backwards on the object's own surface: a blue object
// over a red page, the page repainted under every rectangle the effect
// makes dirty. It starts all object and ends all page.
TEST(TimedFX, HidingStartsWholeAndEndsGone) {
  for (const auto& [w, h] : {std::pair{64, 32}, std::pair{37, 23}, std::pair{1, 1}})
    for (const OddEffect& e : OddEffects()) {
      SCOPED_TRACE(testing::Message() << e.name << " at " << w << "x" << h);
      Stage stage(w, h);
      e.make(stage);
      Fill(stage.image, kBlue);  // the object
      // Replaces the stage's hook, which would end on the object's image; here the page is drawn
      // first and the effect adds what is left of the object.
      stage.target.onPaint = [&stage](const ORVRect& r) {
        ORVDrawContext* dc = stage.target.GetDrawContext();
        dc->SelectPen(kRed);
        dc->SelectBrush(kRed);
        dc->DrawRectangle(r);
        dc->ReleaseBrush();
        dc->ReleasePen();
        if (!stage.fx->IsFinished()) stage.fx->Paint(r, r);
      };
      // TRUE runs the effect in reverse. The counts change their meaning: newPixels is the blue
      // object and oldPixels the red page.
      const std::vector<Snapshot> shots = stage.RunTimed(TRUE);
      ASSERT_GE(shots.size(), 2u);
      EXPECT_EQ(shots.front().newPixels, w * h) << "the whole object at first";
      EXPECT_EQ(shots.back().oldPixels, w * h) << "only the page at the end";
      if (e.blends) continue;
      // Backwards the object may only shrink or stay as it is, the mirror image of the rule for
      // showing.
      for (size_t i = 1; i < shots.size(); ++i) EXPECT_LE(shots[i].newPixels, shots[i - 1].newPixels) << i;
    }
}

}  // namespace

namespace {

// Nothing to show: every effect ends at its first update, timed or run.
TEST(TimedFX, EveryEffectOnAnEmptyImageEndsAtOnce) {
  // Besides the fully empty image there is one without height and one without width, as an effect
  // may count its steps from either side.
  for (const auto& [w, h] : {std::pair{0, 0}, std::pair{5, 0}, std::pair{0, 7}})
    for (const OddEffect& e : OddEffects()) {
      SCOPED_TRACE(testing::Message() << e.name << " at " << w << "x" << h);
      {
        Stage stage(w, h);
        e.make(stage);
        EXPECT_EQ(stage.RunTimed().size(), 2u) << "one update";
        EXPECT_TRUE(stage.fx->IsFinished());
      }
      // A second stage, because the effect in the first one has already finished.
      Stage stage(w, h);
      e.make(stage);
      const uint32_t start = timeGetTime();
      stage.fx->Run(stage.target.GetBounds(), TRUE, FALSE);
      EXPECT_TRUE(stage.fx->IsFinished());
      // An empty image must not make the caller sit through the effect's duration.
      EXPECT_LT(timeGetTime() - start, 50u);
    }
}

}  // namespace

namespace {

// Run's steps one by one, as its loop draws them.
template <class FX>
class Stepped final : public FX {
 public:
  using FX::FX;
  // The flag and the rectangle are set before Start, so that they are in place for whatever it
  // sets up. The members are reached through this because the base class depends on the template
  // parameter.
  void BeginRun(const ORVRect& r) {
    this->synchronous = 1;
    this->rect = r;
    this->Start(FALSE);
  }
  // Takes the step number from the test, so no clock is involved and no step is skipped.
  void Step(int32_t n) { this->DrawStep(n); }
};

// A page transition runs the line dissolve inside a part of the target:
// each pass paints its lines there and nowhere else.
TEST(PixelFX, RunPaintsEachPassOfLinesInsideItsRectangle) {
  constexpr int kStageW = 45, kStageH = 30;
  const ORVRect area(3, 2, 40, 25);  // 37 x 23
  for (int32_t mode : {1, 2}) {
    SCOPED_TRACE(mode);
    Stage stage(kStageW, kStageH);
    stage.target.onPaint = nullptr;
    ORVPixelFXRecords::PixelFXProperties p;
    p.mode = mode;
    ORVFXManager::FXParams params;
    params.SetProperties(p.Clone());
    auto* fx = new Stepped<ORVPixelFX>(params, &stage.image, nullptr, &stage.target);
    stage.fx.reset(fx);
    fx->BeginRun(area);
    // Lines are numbered from the corner of the area and not of the target: column 0 here is x =
    // 3.
    std::vector<bool> col(size_t(area.Width())), row(size_t(area.Height()));
    int c = 0, r = 0;
    bool columns = true;
    // Mode 1 is complete after 8 passes. In mode 2, 40 single lines make 10 columns, 6 rows, 9
    // columns, 6 rows and 9 columns, so the change of direction is met four times.
    for (int32_t n = 1; n <= (mode == 1 ? 8 : 40); ++n) {
      SCOPED_TRACE(n);
      fx->Step(n);
      if (mode == 1) {
        const int k = n - 1, first = k / 2;
        if (k % 2 == 0)
          for (int x = first; x < area.Width(); x += 4) col[size_t(x)] = true;
        else
          for (int y = first; y < area.Height(); y += 4) row[size_t(y)] = true;
      } else if (columns) {
        if (c < area.Width()) col[size_t(c)] = true;
        // The first pass ends at 40, and 40 % 4 + 1 = 1 starts the next; the second ends at 37 and
        // leads to 2.
        if ((c += 4) >= area.Width()) columns = false, c = c % 4 + 1;
      } else {
        if (r < area.Height()) row[size_t(r)] = true;
        if ((r += 4) >= area.Height()) columns = true, r = r % 4 + 1;
      }
      int cols = 0, rows = 0;
      for (bool b : col) cols += b;
      for (bool b : row) rows += b;
      const Snapshot s = stage.Take(n);
      // Columns and rows together, with their crossings taken off once: the first pass of mode 1
      // gives 10 * 23 = 230.
      EXPECT_EQ(s.newPixels, cols * area.Height() + rows * area.Width() - cols * rows);
      EXPECT_EQ(s.oldPixels, kStageW * kStageH - s.newPixels) << "nothing outside the lines changes";
    }
  }
}

}  // namespace

namespace {

// A slide show's change: the old slide moves out as the new one comes in,
// and together they cover the target at every step, in every direction.
TEST(SlideFX, OldAndNewSlidesCoverTheTargetTogether) {
  // Green counts as neither new nor old, so any red in a snapshot is target that no slide covers.
  constexpr COLORREF kGreen = RGB(0, 255, 0);
  for (const auto& [x, y] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
    SCOPED_TRACE(testing::Message() << x << "," << y);
    Stage stage(37, 23);
    RecordingSurface old(ORVRect(0, 0, 37, 23), FALSE, TRUE, nullptr, &stage.target);
    Fill(old, kGreen);
    ORVSlideFXRecords::SlideFXProperties p;
    p.xDirection = x;
    p.yDirection = y;
    ORVFXManager::FXParams params;
    params.SetProperties(p.Clone());
    // Built directly because Make passes no old image.
    stage.fx = std::make_unique<ORVSlideFX>(params, &stage.image, &old, &stage.target);
    const std::vector<Snapshot> shots = stage.RunTimed();
    ASSERT_GE(shots.size(), 3u);
    EXPECT_EQ(shots.back().newPixels, 37 * 23);
    for (size_t i = 1; i + 1 < shots.size(); ++i) {
      SCOPED_TRACE(i);
      const int total = 37, extent = x ? 37 : 23, across = x ? 23 : 37;
      // Rounded as the distance still to go: vertically at step 10, 27 * 23 / 37 = 16 rows are
      // missing, so 7 rows of 37 pixels are in.
      const int in = extent - (total - shots[i].step) * extent / total;
      EXPECT_EQ(shots[i].newPixels, in * across);
      EXPECT_EQ(shots[i].oldPixels, 0) << "no red: the old slide fills the rest";
    }
  }
}

}  // namespace

namespace {

// Counts pure blue pixels beyond the area, on the same 24-bit layout that Take reads. The area's
// right and bottom edges are exclusive, so a pixel on them counts as outside.
int NewPixelsOutside(Stage& stage, const ORVRect& area) {
  ORVRect r = stage.target.GetBounds();
  void *bits = nullptr, *mask = nullptr;
  BITMAPINFO* header = nullptr;
  stage.target.LockBits(&bits, &mask, &header, r);
  const int stride = (r.Width() * 3 + 3) & ~3;
  int count = 0;
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x) {
      const uint8_t* px = static_cast<uint8_t*>(bits) + size_t(y) * stride + x * 3;
      const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
      if (!inside && px[0] == 255 && px[1] == 0 && px[2] == 0) ++count;
    }
  stage.target.UnlockBits(FALSE);
  return count;
}

// Half-slats growing from the middles of narrow slats stay inside the
// rectangle they were run on, at every step and in both directions.
TEST(BlindFX, RunPaintsNothingOutsideItsRectangle) {
  for (uint8_t across : {0, 1})
    for (int32_t kind : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " across " << int(across));
      Stage stage(20, 20);
      stage.target.onPaint = nullptr;
      ORVBlindFXRecords::BlindFXProperties p;
      p.kind = kind;
      // Four slats cannot share 10 pixels equally, so widths have to be rounded, which is where a
      // half-slat could reach past the edge.
      p.slatCount = 4;
      p.acrossWidth = across;
      ORVFXManager::FXParams params;
      params.SetProperties(p.Clone());
      auto* fx = new Stepped<ORVBlindFX>(params, &stage.image, nullptr, &stage.target);
      stage.fx.reset(fx);
      const ORVRect area(5, 5, 15, 15);
      fx->BeginRun(area);
      // Includes step 0 and the last step, GetTotal() itself, so both ends are held to the rule.
      for (int32_t n = 0; n <= fx->GetTotal(); ++n) {
        fx->Step(n);
        EXPECT_EQ(NewPixelsOutside(stage, area), 0) << "outside stays old, step " << n;
      }
      // The area is 10 x 10, and with nothing outside it these 100 pixels are all the blue there
      // is.
      EXPECT_EQ(stage.Take(0).newPixels, 100) << "the whole rectangle at the end";
    }
}

}  // namespace
