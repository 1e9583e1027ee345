// Scroll bars read from written publications and shown in the real run
// view: the outline drawn around children laid out a pixel inside it,
// arrow buttons and a thumb whose lengths follow their pictures' shapes
// (top-down pictures too), and damaged records that still show a page.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "objects/button.h"
#include "objects/image.h"
#include "objects/scrollbar.h"
#include "objects/simple_hot_spot.h"
#include "tests/objects/drawing_fixture.h"
#include "tests/objects/scrollbar_fixture.h"
#include "tools/button_records.h"
#include "tools/scrollbar_records.h"

namespace {

using namespace drawing_test;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGreen = 0x20A040;  // the track
constexpr uint32_t kRed = 0xD02020;    // the thumb
constexpr uint32_t kBlue = 0x2040D0;   // pictures that give lengths

w::GraphicalRecord At(const ORVRect& r) {
  w::GraphicalRecord g;
  g.left = r.left, g.top = r.top, g.right = r.right, g.bottom = r.bottom;
  g.keepAspect = 0;
  return g;
}

// A packed picture whose header says its rows run top-down.
w::Bytes TopDown(const w::Picture& p) {
  w::Bytes dib = w::PackedDib(p);
  const int32_t height = -p.height;
  std::memcpy(dib.data() + 8, &height, 4);
  return dib;
}

// A white page (0,4,1) of 200 x 250 holding the bar (1,16,1).
class BarPage {
 public:
  BarPage() : container(kFileVersion) {
    w::Folder& chapter = w::AddChapter(w::AddPublication(container, w::PublicationRecord{}), 1);
    page = w::AddPage(chapter, 1, Page(200, 250, kWhite)).page;
  }
  w::Folder& AddBar(const w::ScrollbarRecord& r) { return *w::AddScrollbar(*page, 1, r, kFileVersion).object; }
  void AddPicture(w::Folder& owner, int32_t number, const w::Bytes& dib) {
    w::AddInternalResourceObject(owner, number, nextSlot, w::kBitmapType);
    w::AddInternalResourceData(container, nextSlot, dib);
    ++nextSlot;
  }
  // An object of the tests' kind at r filled with colour (picture 20 + number).
  void AddFilled(w::Folder& owner, int32_t number, const ORVRect& r, uint32_t colour) {
    w::GraphicalRecord g = At(r);
    g.image = {4, 1, 20 + number};
    w::Folder& object = *w::AddGraphicalObject(owner, kTestCategory, kTestKind, number, g).object;
    AddPicture(object, 20 + number, w::PackedDib(Solid(r.right - r.left, r.bottom - r.top, colour)));
  }
  w::Container container;
  w::Folder* page = nullptr;
  uint32_t nextSlot = 2;
};

class ScrollbarViewTest : public DrawingTest {
 protected:
  // Shows page 1; answers its bar.
  ORVScrollbar* ShowBar(const BarPage& p) {
    if (!App().GetResourceManager()) App().MakeResourceManager();
    if (!App().Open(p.container, "scrollbar")) return nullptr;
    path = App().path;
    if (!App().Go(ORVObjectCode(0, 4, 1))) return nullptr;
    App().RunFor(60);
    return Find<ORVScrollbar>(1);
  }
  template <typename Kind>
  Kind* Find(int32_t number) {
    ORVPageInstance* instance = Shown();
    if (!instance) return nullptr;
    ORVContainerIterator it(instance);
    if (!it.Acquire()) return nullptr;
    for (auto* c = instance->First(it.Index(), TRUE, nullptr); c; c = instance->Next(it.Index(), TRUE, nullptr)) {
      auto* object = dynamic_cast<Kind*>(c);
      if (object && object->code.number == number) return object;
    }
    return nullptr;
  }
};

TEST_F(ScrollbarViewTest, TheOutlineFramesChildrenLaidOutAPixelInside) {
  BarPage p;
  w::ScrollbarRecord r;
  r.hotSpot.graphical = At(ORVRect(20, 20, 38, 222));
  r.outline = 1;
  r.track = {kTestCategory, kTestKind, 5};
  r.thumb = {kTestCategory, kTestKind, 4};
  r.visibleSize = 0.25;
  r.position = 1.0;
  w::Folder& bar = p.AddBar(r);
  p.AddFilled(bar, 5, ORVRect(0, 0, 5, 5), kGreen);
  p.AddFilled(bar, 4, ORVRect(0, 0, 5, 5), kRed);
  ORVScrollbar* shown = ShowBar(p);
  ASSERT_NE(shown, nullptr);
  Repaint();
  // Track (21,21,37,221), thumb 50 long at the end: 21 + 151.
  EXPECT_EQ(Object(5)->GetRect(), ORVRect(21, 21, 37, 221));
  EXPECT_EQ(Object(4)->GetRect(), ORVRect(21, 172, 37, 222));
  struct Probe {
    int32_t x, y;
    uint32_t colour;
  };
  const Probe probes[] = {
      {20, 20, 0},       {37, 20, 0},       {20, 221, 0},     {37, 221, 0},    {20, 100, 0}, {29, 20, 0},
      {21, 100, kGreen}, {36, 100, kGreen}, {21, 21, kGreen}, {19, 100, kWhite}, {38, 100, kWhite},
      {29, 19, kWhite},  {29, 222, kWhite}, {29, 180, kRed},
  };
  for (const Probe& probe : probes) EXPECT_EQ(Pixel(probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
}

TEST_F(ScrollbarViewTest, PicturesKeepingTheirAspectSetTheButtonAndThumbLengths) {
  BarPage p;
  w::ScrollbarRecord r;
  r.hotSpot.graphical = At(ORVRect(0, 0, 16, 200));
  r.upButton = {1, 2, 2};
  r.downButton = {1, 2, 3};
  r.track = {kTestCategory, kTestKind, 5};
  r.thumb = {1, 7, 4};
  w::Folder& bar = p.AddBar(r);
  // The up button draws a 32 x 8 picture stretched keeping its aspect.
  w::ButtonRecord up;
  up.hotSpot.graphical = At(ORVRect(0, 0, 16, 16));
  up.hotSpot.graphical.keepAspect = 1;
  up.flags = w::kButtonImages;
  up.upImage = {4, 1, 40};
  p.AddPicture(*w::AddButtonObject(bar, 2, up).object, 40, w::PackedDib(Solid(32, 8, kBlue)));
  w::ButtonRecord down;
  down.hotSpot.graphical = At(ORVRect(0, 0, 16, 16));
  w::AddButtonObject(bar, 3, down);
  p.AddFilled(bar, 5, ORVRect(0, 0, 5, 5), kGreen);
  // The thumb is a simple hot spot holding an image of a top-down 8 x 4
  // picture, kept in aspect.
  w::HotSpotRecord thumb;
  thumb.graphical = At(ORVRect(0, 0, 5, 5));
  w::Folder& thumbFolder = *w::AddHotSpotObject(bar, w::kSimpleHotSpotType, 4, thumb).object;
  w::HotSpotRecord picture;
  picture.graphical = At(ORVRect(0, 0, 5, 5));
  picture.graphical.keepAspect = 1;
  picture.graphical.image = {4, 1, 41};
  p.AddPicture(*w::AddHotSpotObject(thumbFolder, w::kImageType, 6, picture).object, 41,
               TopDown(Solid(8, 4, kBlue)));
  ORVScrollbar* shown = ShowBar(p);
  ASSERT_NE(shown, nullptr);
  auto* upButton = Find<ORVButton>(2);
  auto* downButton = Find<ORVButton>(3);
  auto* thumbObject = Find<ORVSimpleHotSpot>(4);
  ASSERT_TRUE(upButton && downButton && thumbObject);
  // The up picture is loaded once the page is shown: laid out again, the
  // up button is 16 x 32 / 8 high; the down button keeps the square size.
  ASSERT_NE(upButton->GetUpImage(), nullptr);
  shown->SetRect(shown->GetRect());
  EXPECT_EQ(upButton->GetRect(), ORVRect(0, 0, 16, 64));
  EXPECT_EQ(downButton->GetRect(), ORVRect(0, 184, 16, 200));
  EXPECT_EQ(Object(5)->GetRect(), ORVRect(0, 64, 16, 184));
  // The thumb is 16 x 8 / 4 long, whichever way the picture's rows run,
  // and its image is not kept loaded for the measurement.
  EXPECT_EQ(thumbObject->GetRect(), ORVRect(0, 64, 16, 96));
  auto* image = Find<ORVImage>(6);
  ASSERT_NE(image, nullptr);
  image->ReleaseImage();
  shown->UpdateThumb();
  EXPECT_EQ(thumbObject->GetRect(), ORVRect(0, 64, 16, 96));
  EXPECT_EQ(image->GetImage(), nullptr);
}

TEST_F(ScrollbarViewTest, DamagedBarsStillShowTheirPage) {
  struct Case {
    const char* name;
    size_t keep;
    w::Code8 target, thumb;
    double visibleSize, position;
    ORVRect track, thumbAfter;  // after a press at (8,150) moved to (8,199)
  };
  const double nan = std::nan("");
  const w::Code8 thumb{kTestCategory, kTestKind, 4};
  // Children are placed by the bar alone.
  const ORVRect unplaced(0, 0, -1, -1), whole(0, 0, 16, 200);
  const Case cases[] = {
      {"no data of its own", 0, {}, thumb, 0.1, 0.0, unplaced, unplaced},
      {"cut inside the thumb code", 33, {}, thumb, 0.1, 0.0, unplaced, unplaced},
      // The press lands on the thumb (0,51,16,151) and drags it to the end.
      {"a target that is not on the page", SIZE_MAX, {1, 4, 99}, thumb, 0.5, 0.5, whole, ORVRect(0, 100, 16, 200)},
      {"a thumb code naming nothing", SIZE_MAX, {}, {kTestCategory, kTestKind, 77}, 0.5, 0.5, whole, unplaced},
      // Kept to 0..1: the shortest thumb at the end, the press above it.
      {"sizes out of range", SIZE_MAX, {}, thumb, -3.0, 1e300, whole, ORVRect(0, 191, 16, 201)},
      {"sizes that are no numbers", SIZE_MAX, {}, thumb, nan, nan, whole, ORVRect(0, 0, 16, 10)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TearDown();
    SetUp();
    BarPage p;
    w::ScrollbarRecord r;
    r.hotSpot.graphical = At(whole);
    r.target = k.target;
    r.track = {kTestCategory, kTestKind, 5};
    r.thumb = k.thumb;
    r.visibleSize = k.visibleSize;
    r.position = k.position;
    r.keep = k.keep;
    w::Folder& bar = p.AddBar(r);
    p.AddFilled(bar, 5, unplaced, kGreen);
    p.AddFilled(bar, 4, unplaced, kRed);
    ORVScrollbar* shown = ShowBar(p);
    ASSERT_NE(shown, nullptr);
    ORVRunView* view = App().View(1);
    // Client points of page points: a small page is centred in the window.
    auto at = [view](int32_t x, int32_t y) { return MAKELPARAM(x + view->GetXOffset(), y + view->GetYOffset()); };
    view->OnLButtonDown(0, at(8, 150));
    view->OnMouseMove(0, at(8, 199));
    view->OnLButtonUp(0, at(8, 199));
    App().RunFor(100);
    EXPECT_EQ(App().Shown(1), 1);
    ASSERT_TRUE(Object(5) && Object(4));
    EXPECT_EQ(Object(5)->GetRect(), k.track);
    EXPECT_EQ(Object(4)->GetRect(), k.thumbAfter);
  }
}

// The writer's bar with its usual parts beside a target of the tests' own:
// each part does its job when the pointer presses it.
TEST_F(ScrollbarViewTest, ABarWithItsUsualPartsDrivesItsTarget) {
  using graphical_test::ScrollTarget;
  ORVClassRegistry::Instance()->Register(graphical_test::kKindCategory, graphical_test::kTargetType,
                                         [](uint32_t c, int32_t n) -> ORVCodedObject* {
                                           return new ScrollTarget(c, n);
                                         });
  BarPage p;
  // Added first, so it is there when the bar asks it to scroll to its top.
  w::GraphicalRecord area = At(ORVRect(20, 0, 200, 200));
  w::AddGraphicalObject(*p.page, graphical_test::kKindCategory, graphical_test::kTargetType, 9, area);
  w::ScrollbarRecord r;
  r.hotSpot.graphical = At(ORVRect(0, 0, 16, 200));
  r.target = {graphical_test::kKindCategory, graphical_test::kTargetType, 9};
  w::AddScrollbarWithParts(*p.page, 1, r, kFileVersion);
  ORVScrollbar* shown = ShowBar(p);
  ScrollTarget* target = Find<ScrollTarget>(9);
  ORVClassRegistry::Instance()->Register(graphical_test::kKindCategory, graphical_test::kTargetType,
                                         [](uint32_t, int32_t) -> ORVCodedObject* { return nullptr; });
  ASSERT_TRUE(shown && target);
  ASSERT_FALSE(target->received.empty());
  EXPECT_EQ(target->received[0].verb, uint32_t(orv::action::kScrollToTop));
  // Buttons 16 high at the ends, the track between, the thumb a fifth of it.
  EXPECT_EQ(Find<ORVButton>(2)->GetRect(), ORVRect(0, 0, 16, 16));
  EXPECT_EQ(Find<ORVButton>(3)->GetRect(), ORVRect(0, 184, 16, 200));
  EXPECT_EQ(Find<ORVSimpleHotSpot>(4)->GetRect(), ORVRect(0, 16, 16, 184));
  EXPECT_EQ(Find<ORVButton>(5)->GetRect(), ORVRect(0, 16, 16, 49));
  ORVRunView* view = App().View(1);
  auto at = [view](int32_t x, int32_t y) { return MAKELPARAM(x + view->GetXOffset(), y + view->GetYOffset()); };
  auto click = [&](int32_t x, int32_t y) {
    view->OnLButtonDown(0, at(x, y));
    view->OnLButtonUp(0, at(x, y));
    App().RunFor(60);
  };
  click(8, 190);
  EXPECT_EQ(target->Of(orv::action::kBarArrowDown).size(), 1u);
  click(8, 8);
  EXPECT_EQ(target->Of(orv::action::kBarArrowUp).size(), 1u);
  click(8, 150);
  EXPECT_EQ(target->Of(orv::action::kBarPageDown).size(), 1u);
  EXPECT_EQ(target->originY, 200);
  // The thumb lets its press through to the bar, which drags it.
  const ORVRect thumb = Find<ORVButton>(5)->GetRect();
  view->OnLButtonDown(0, at(8, thumb.top + 2));
  view->OnMouseMove(0, at(8, 183));
  view->OnLButtonUp(0, at(8, 183));
  ASSERT_FALSE(target->Of(orv::action::kBarThumbMoved).empty());
  EXPECT_EQ(target->Of(orv::action::kBarThumbMoved).back().position, 1.0);
  EXPECT_EQ(target->originY, 800);
}

}  // namespace
