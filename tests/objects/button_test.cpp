// Buttons, images and simple hot spots read from written publications and
// shown in the real run view: the bevel and the state pictures drawn pixel
// for pixel in each state, the pressed shift of the content, hits on the up
// picture's opaque pixels, presses, releases, moves and keys executed on
// the button as the run view's dispatch would, and damaged records.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "objects/button.h"
#include "objects/image.h"
#include "objects/simple_hot_spot.h"
#include "runtime/page_instance.h"
#include "tests/objects/drawing_fixture.h"
#include "tools/button_records.h"

namespace {

using namespace drawing_test;

constexpr uint32_t kPage = 0xFFFFFF;     // the page shows white
constexpr uint32_t kRed = 0xD02020;      // up picture
constexpr uint32_t kGreen = 0x20A040;    // down picture
constexpr uint32_t kBlue = 0x2040D0;     // highlighted picture
constexpr uint32_t kYellow = 0xE0D020;   // a child
constexpr uint32_t kMagenta = 0xFF00FF;  // the key colour

// Colours of a bevel in 0xRRGGBB; the record holds COLORREFs.
constexpr uint32_t kFace = 0xC0C0C0, kLight = 0xFFFFFF;
constexpr uint32_t ColourRef(uint32_t rgb) { return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF); }

w::Code8 PictureCode(int32_t number) { return w::Code8{4, 1, number}; }

// A one-chapter publication with grey pages 1 and 2 of 200 x 150.
class ButtonPages {
 public:
  explicit ButtonPages(const w::PublicationRecord& publication = {}) : container(kFileVersion) {
    chapter = &w::AddChapter(w::AddPublication(container, publication), 1);
    page1 = w::AddPage(*chapter, 1, Page(200, 150, ColourRef(kPage))).page;
    w::AddPage(*chapter, 2, Page(200, 150, ColourRef(kPage)));
  }
  // A picture resource object numbered `number` inside `owner`.
  void AddPicture(w::Folder& owner, int32_t number, const w::Picture& picture) {
    w::AddInternalResourceObject(owner, number, nextSlot, w::kBitmapType);
    w::AddInternalResourceData(container, nextSlot, w::PackedDib(picture));
    ++nextSlot;
  }
  w::Container container;
  w::Folder* chapter = nullptr;
  w::Folder* page1 = nullptr;
  uint32_t nextSlot = 2;
};

w::GraphicalRecord At(const ORVRect& r) {
  w::GraphicalRecord g;
  g.left = r.left, g.top = r.top, g.right = r.right, g.bottom = r.bottom;
  g.keepAspect = 0;
  return g;
}

// A button record at r with pass-through 0 (its presses are its own).
w::ButtonRecord ButtonAt(const ORVRect& r, uint16_t flags = w::kButtonBevel | w::kButtonBlackFrame) {
  w::ButtonRecord b;
  b.hotSpot.graphical = At(r);
  b.hotSpot.passThrough = 0;
  b.flags = flags;
  return b;
}

// The state pictures a test gives its button: 0 means none.
struct StatePictures {
  uint32_t up = 0, down = 0, highlighted = 0;
};

class ButtonTest : public DrawingTest {
 protected:
  // The button (1,2,1) on page 1, with solid state pictures of its size
  // (resource objects 11, 12, 13) and, when `child` is set, a child of the
  // tests' kind covering it with that colour.
  w::ObjectFolders AddButton(ButtonPages& pages, w::ButtonRecord r, const StatePictures& pictures = {},
                             uint32_t child = 0) {
    const int32_t width = r.hotSpot.graphical.right - r.hotSpot.graphical.left;
    const int32_t height = r.hotSpot.graphical.bottom - r.hotSpot.graphical.top;
    const std::pair<uint32_t, w::Code8*> states[] = {
        {pictures.up, &r.upImage}, {pictures.down, &r.downImage}, {pictures.highlighted, &r.highlightedImage}};
    int32_t number = 11;
    for (const auto& [colour, code] : states) {
      if (colour) *code = PictureCode(number);
      ++number;
    }
    w::ObjectFolders f = w::AddButtonObject(*pages.page1, 1, r);
    number = 11;
    for (const auto& [colour, code] : states) {
      if (colour) pages.AddPicture(*f.object, number, Solid(width, height, colour));
      ++number;
    }
    if (child) {
      w::GraphicalRecord g = At(ORVRect(r.hotSpot.graphical.left, r.hotSpot.graphical.top,
                                        r.hotSpot.graphical.right, r.hotSpot.graphical.bottom));
      g.image = PictureCode(20);
      w::Folder& object = *w::AddGraphicalObject(*f.object, kTestCategory, kTestKind, 2, g).object;
      pages.AddPicture(object, 20, Solid(width, height, child));
    }
    return f;
  }

  ORVRunView* ShowPages(const ButtonPages& pages) {
    if (!App().GetResourceManager()) App().MakeResourceManager();
    if (!App().Open(pages.container, "button")) return nullptr;
    path = App().path;
    if (!App().Go(ORVObjectCode(0, 4, 1))) return nullptr;
    App().RunFor(60);
    return App().View(1);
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
  ORVButton* Button() { return Find<ORVButton>(1); }
  // Shows page 1; answers its button.
  ORVButton* ShowButton(const ButtonPages& pages) { return ShowPages(pages) ? Button() : nullptr; }
  // Each row of a table starts with a new application.
  void Restart() {
    TearDown();
    SetUp();
  }

  // A pointer or key action aimed at the hot spot from its page, as the
  // run view builds it.
  BOOL Deliver(ORVHotSpot* spot, ORVObjectAction& a, uint32_t verb) {
    a.target = spot->code;
    a.viewCode = spot->GetViewCode();
    a.pageCode = spot->GetPageCode();
    a.actionCode = verb;
    ORVActionContext context(a);
    return spot->ReceiveAction(&a, context);
  }
  BOOL Pointer(ORVHotSpot* spot, uint32_t verb, int32_t x, int32_t y) {
    ORVGraphicalObjectAction a;
    a.x = x;
    a.y = y;
    return Deliver(spot, a, verb);
  }
  BOOL Key(ORVHotSpot* spot, uint32_t verb, uint16_t key) {
    ORVKeyboardObjectAction a;
    a.key = key;
    return Deliver(spot, a, verb);
  }
  // Lets the view repaint what changed.
  void Settle() { App().RunFor(20); }

  // Every pixel of r against the colour `expected` gives it; the first few
  // differences are reported.
  void ExpectPixels(const ORVRect& r, const std::function<uint32_t(int32_t, int32_t)>& expected) {
    int wrong = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) {
        const uint32_t want = expected(x, y), got = Pixel(x, y);
        if (want == got) continue;
        if (++wrong <= 8) ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << got << " not " << want;
      }
    EXPECT_EQ(wrong, 0);
  }
};

// The default bevel on (0, 0, 40, 20), worked out from the drawing rules
// by hand: a black outline, two lines of the top-left colour on the top and
// left, two of the bottom-right colour on the bottom and right (end points
// not drawn), the face inside.
uint32_t DefaultBevel(int32_t x, int32_t y, uint32_t topLeft, uint32_t bottomRight) {
  if (x == 0 || y == 0 || x == 39 || y == 19) return 0x000000;
  if ((y == 18 && x >= 1 && x <= 38) || (x == 38 && y >= 1 && y <= 17) || (y == 17 && x >= 2 && x <= 37) ||
      (x == 37 && y >= 2 && y <= 16))
    return bottomRight;
  if ((y == 1 && x >= 1 && x <= 37) || (x == 1 && y >= 2 && y <= 17) || (y == 2 && x >= 2 && x <= 36) ||
      (x == 2 && y >= 3 && y <= 16))
    return topLeft;
  return kFace;
}

TEST_F(ButtonTest, TheDefaultBevelIsDrawnUpHighlightedAndDown) {
  // Dark is black by default: a dark blue tells it from the outline.
  constexpr uint32_t kNavy = 0x000040;
  ButtonPages pages;
  w::ButtonRecord r = ButtonAt(ORVRect(0, 0, 40, 20));
  r.darkColour = ColourRef(kNavy);
  AddButton(pages, r);
  ORVButton* button = ShowButton(pages);
  ASSERT_NE(button, nullptr);
  const auto up = [](int32_t x, int32_t y) { return DefaultBevel(x, y, kLight, kNavy); };
  // The view's pointer starts at the page's corner, inside the button: the
  // refresh's synthetic move has highlighted it already.
  EXPECT_EQ(button->GetButtonState(), ORVButton::kHighlighted);
  ExpectPixels(ORVRect(0, 0, 40, 20), up);
  // Beside the button, the page.
  EXPECT_EQ(Pixel(40, 10), kPage);
  EXPECT_EQ(Pixel(10, 20), kPage);

  // The pointer enters: highlighted looks as up does without pictures.
  EXPECT_TRUE(Pointer(button, orv::action::kMouseMove, 20, 10));
  EXPECT_EQ(button->GetButtonState(), ORVButton::kHighlighted);
  Settle();
  ExpectPixels(ORVRect(0, 0, 40, 20), up);

  // Pressed, the two colours change places.
  EXPECT_TRUE(Pointer(button, orv::action::kLeftDown, 20, 10));
  EXPECT_EQ(button->GetButtonState(), ORVButton::kDown);
  Settle();
  ExpectPixels(ORVRect(0, 0, 40, 20), [](int32_t x, int32_t y) { return DefaultBevel(x, y, kNavy, kLight); });
}

TEST_F(ButtonTest, PressedTheChildrenMoveByTheBevelWidth) {
  ButtonPages pages;
  constexpr uint32_t kNavy = 0x000040;
  w::ButtonRecord r = ButtonAt(ORVRect(20, 30, 60, 50));
  r.bevelWidth = 3;
  r.darkColour = ColourRef(kNavy);
  AddButton(pages, r, {}, kYellow);
  ORVButton* button = ShowButton(pages);
  ASSERT_NE(button, nullptr);
  // Up, the child covers the whole button, bevel and all.
  ExpectPixels(ORVRect(20, 30, 60, 50), [](int32_t, int32_t) { return kYellow; });
  Pointer(button, orv::action::kLeftDown, 30, 40);
  Settle();
  // Down, it starts 3 pixels right and down, cut at the button's edges:
  // the outline and the pressed bevel show above and left of it.
  ExpectPixels(ORVRect(23, 33, 60, 50), [](int32_t, int32_t) { return kYellow; });
  EXPECT_EQ(Pixel(20, 30), 0x000000u);
  EXPECT_EQ(Pixel(20, 45), 0x000000u);
  for (const auto& [x, y] : {std::pair{21, 35}, {22, 40}, {30, 31}, {30, 32}, {22, 33}, {23, 32}})
    EXPECT_EQ(Pixel(x, y), kNavy) << x << "," << y;  // the top and left lines take the dark colour
  // Released inside: highlighted, the child back in place.
  Pointer(button, orv::action::kLeftUp, 30, 40);
  EXPECT_EQ(button->GetButtonState(), ORVButton::kHighlighted);
  Settle();
  EXPECT_EQ(Pixel(20, 30), kYellow);
}

// Rows: the pictures the button has -> the colour its middle shows in each
// state (kPage: nothing drawn, the page shows).
TEST_F(ButtonTest, EachStateShowsItsPictureOrFallsBackToTheUpPicture) {
  struct Row {
    const char* name;
    StatePictures pictures;
    uint32_t up, highlighted, down;
  };
  const Row rows[] = {
      {"all three", {kRed, kGreen, kBlue}, kRed, kBlue, kGreen},
      {"only up", {kRed, 0, 0}, kRed, kRed, kRed},
      {"up and down", {kRed, kGreen, 0}, kRed, kRed, kGreen},
      {"no up picture", {0, kGreen, kBlue}, kPage, kBlue, kGreen},
      {"none", {0, 0, 0}, kPage, kPage, kPage},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart();
    ButtonPages pages;
    AddButton(pages, ButtonAt(ORVRect(10, 10, 50, 30), w::kButtonImages), row.pictures);
    ORVButton* button = ShowButton(pages);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Pixel(30, 20), row.up);
    EXPECT_EQ(Pixel(10, 10), row.up);
    Pointer(button, orv::action::kMouseMove, 30, 20);
    Settle();
    EXPECT_EQ(Pixel(30, 20), row.highlighted);
    EXPECT_EQ(Pixel(49, 29), row.highlighted);
    Pointer(button, orv::action::kLeftDown, 30, 20);
    Settle();
    EXPECT_EQ(Pixel(30, 20), row.down);
    // Without the bevel a picture does not move when pressed.
    EXPECT_EQ(Pixel(10, 10), row.down);
    // The pointer leaves: up again.
    Pointer(button, orv::action::kMouseMove, 100, 100);
    EXPECT_EQ(button->GetButtonState(), ORVButton::kUp);
    Settle();
    EXPECT_EQ(Pixel(30, 20), row.up);
    EXPECT_EQ(Pixel(50, 20), kPage);
  }
}

TEST_F(ButtonTest, ShiftedPicturesMoveWithThePressAndBevelledOnesAreDrawnOverTheBevel) {
  // Without the bevel and with the shift bit: pressed, the picture starts
  // 2 pixels right and down and the page shows above and left of it.
  {
    ButtonPages pages;
    AddButton(pages, ButtonAt(ORVRect(10, 10, 50, 30), w::kButtonImages | w::kButtonShiftImage), {kRed, kGreen, 0});
    ORVButton* button = ShowButton(pages);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Pixel(10, 10), kRed);
    EXPECT_EQ(Pixel(49, 29), kRed);
    Pointer(button, orv::action::kLeftDown, 30, 20);
    Settle();
    EXPECT_EQ(Pixel(11, 20), kPage);
    EXPECT_EQ(Pixel(30, 11), kPage);
    EXPECT_EQ(Pixel(12, 12), kGreen);
    EXPECT_EQ(Pixel(49, 29), kGreen);
  }
  Restart();
  // With the bevel, the picture covers the whole button; pressed, it moves
  // by the bevel width and the bevel shows above and left of it.
  {
    ButtonPages pages;
    constexpr uint32_t kNavy = 0x000040;
    w::ButtonRecord r = ButtonAt(ORVRect(10, 10, 50, 30), 0x13);
    r.darkColour = ColourRef(kNavy);
    AddButton(pages, r, {kRed, 0, 0});
    ORVButton* button = ShowButton(pages);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Pixel(10, 10), kRed);
    Pointer(button, orv::action::kLeftDown, 30, 20);
    Settle();
    EXPECT_EQ(Pixel(10, 10), 0x000000u);
    EXPECT_EQ(Pixel(11, 11), kNavy);
    EXPECT_EQ(Pixel(12, 12), kRed);
  }
}

TEST_F(ButtonTest, WithImageHitTestOnlyTheUpPicturesOpaquePixelsHit) {
  for (uint16_t flags : {uint16_t(w::kButtonImages | w::kButtonImageHitTest), uint16_t(w::kButtonImages)}) {
    SCOPED_TRACE(flags);
    Restart();
    ButtonPages pages;
    w::ButtonRecord r = ButtonAt(ORVRect(10, 10, 50, 30), flags);
    r.hotSpot.graphical.transparency = 1;
    r.hotSpot.graphical.transparentColour = ColourRef(kMagenta);
    r.upImage = PictureCode(11);
    w::ObjectFolders f = w::AddButtonObject(*pages.page1, 1, r);
    // The left half is the key colour.
    w::Picture up = Solid(40, 20, kRed);
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 20; ++x) up.pixels[size_t(y) * 40 + size_t(x)] = kMagenta;
    pages.AddPicture(*f.object, 11, up);
    ORVButton* button = ShowButton(pages);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Pixel(15, 20), kPage);
    EXPECT_EQ(Pixel(40, 20), kRed);
    const bool keyed = flags & w::kButtonImageHitTest;
    EXPECT_EQ(button->HitTest(15, 20), keyed ? FALSE : TRUE);
    EXPECT_TRUE(button->HitTest(40, 20));
    EXPECT_FALSE(button->HitTest(60, 20));
    // A press over a see-through pixel is not the button's.
    EXPECT_EQ(Pointer(button, orv::action::kLeftDown, 15, 20), keyed ? FALSE : TRUE);
    EXPECT_EQ(button->GetButtonState(), keyed ? ORVButton::kUp : ORVButton::kDown);
  }
}

// A press then a release inside fires the click trigger, whose event goes
// to page 2; the press alone goes nowhere; a release outside is a leave.
TEST_F(ButtonTest, APressAndReleaseFireTheClickEventThatGoesToTheNextPage) {
  for (bool releasedInside : {true, false}) {
    SCOPED_TRACE(releasedInside);
    Restart();
    ButtonPages pages;
    w::ButtonRecord r = ButtonAt(ORVRect(10, 10, 50, 30), w::kButtonImages);
    r.hotSpot.graphical.mapIndices = {0};
    w::ObjectFolders f = AddButton(pages, r, {kRed, kGreen, kBlue});
    w::AddGotoPage(w::AddEvent(*f.events, {0}), w::Code8{0, 4, 2}, true);
    w::AddMouseTrigger(*f.map, ORVHotSpot::kTriggerLeftClick);
    ORVButton* button = ShowButton(pages);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(Pointer(button, orv::action::kLeftDown, 20, 20));
    Settle();
    EXPECT_EQ(Pixel(20, 20), kGreen);
    App().RunFor(200);
    EXPECT_EQ(App().Shown(1), 1);
    EXPECT_EQ(Pointer(button, orv::action::kLeftUp, releasedInside ? 20 : 120, 20), releasedInside ? TRUE : FALSE);
    if (releasedInside) {
      EXPECT_EQ(button->GetButtonState(), ORVButton::kHighlighted);
      App().RunFor(300);
      EXPECT_EQ(App().Shown(1), 2);
    } else {
      EXPECT_EQ(button->GetButtonState(), ORVButton::kUp);
      Settle();
      EXPECT_EQ(Pixel(20, 20), kRed);
      App().RunFor(300);
      EXPECT_EQ(App().Shown(1), 1);
    }
  }
}

// Rows: pointer actions in turn -> the button's state after each.
TEST_F(ButtonTest, PressesReleasesAndMovesOfEitherButtonSetTheState) {
  struct Step {
    uint32_t verb;
    bool inside;
    int16_t state;
  };
  struct Row {
    const char* name;
    std::vector<Step> steps;
  };
  using B = ORVButton;
  const uint32_t down = orv::action::kLeftDown, up = orv::action::kLeftUp, rdown = orv::action::kRightDown,
                 rup = orv::action::kRightUp, move = orv::action::kMouseMove;
  const Row rows[] = {
      {"left click", {{down, true, B::kDown}, {up, true, B::kHighlighted}, {move, false, B::kUp}}},
      {"right click", {{rdown, true, B::kDown}, {rup, true, B::kHighlighted}, {move, false, B::kUp}}},
      {"right press, pointer leaves", {{move, true, B::kHighlighted}, {rdown, true, B::kDown}, {move, false, B::kUp}}},
      {"press beside", {{down, false, B::kUp}, {move, true, B::kHighlighted}, {down, false, B::kHighlighted}}},
      // The left button is held: the right one's release changes nothing.
      {"right release while the left is held", {{down, true, B::kDown}, {rup, true, B::kDown}}},
  };
  ButtonPages pages;
  AddButton(pages, ButtonAt(ORVRect(10, 10, 50, 30), w::kButtonImages), {kRed, kGreen, kBlue});
  ORVButton* button = ShowButton(pages);
  ASSERT_NE(button, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Outside and up to begin with.
    Pointer(button, move, 100, 100);
    Pointer(button, up, 100, 100);
    ASSERT_EQ(button->GetButtonState(), B::kUp);
    for (const Step& step : row.steps) {
      Pointer(button, step.verb, step.inside ? 30 : 100, 20);
      EXPECT_EQ(button->GetButtonState(), step.state) << step.verb;
    }
    // What the state draws.
    Settle();
    const int16_t last = row.steps.back().state;
    EXPECT_EQ(Pixel(30, 20), last == B::kUp ? kRed : last == B::kDown ? kGreen : kBlue);
  }
}

// Keys press the button only when it has an event for them.
TEST_F(ButtonTest, AKeyWithAnEventHoldsTheButtonDownUntilReleased) {
  ButtonPages pages;
  w::ButtonRecord r = ButtonAt(ORVRect(10, 10, 50, 30), w::kButtonImages);
  r.hotSpot.graphical.mapIndices = {0};
  w::ObjectFolders f = AddButton(pages, r, {kRed, kGreen, 0});
  w::AddGotoPage(w::AddEvent(*f.events, {0}), w::Code8{0, 4, 2}, true);
  w::AddKeyboardTrigger(*f.map, 'A');
  ORVButton* button = ShowButton(pages);
  ASSERT_NE(button, nullptr);
  // Another key: nothing; keys are never consumed.
  EXPECT_FALSE(Key(button, orv::action::kKeyDown, 'B'));
  EXPECT_EQ(button->GetButtonState(), ORVButton::kUp);
  EXPECT_FALSE(Key(button, orv::action::kKeyDown, 'A'));
  EXPECT_EQ(button->GetButtonState(), ORVButton::kDown);
  Settle();
  EXPECT_EQ(Pixel(30, 20), kGreen);
  EXPECT_FALSE(Key(button, orv::action::kKeyUp, 'B'));
  EXPECT_EQ(button->GetButtonState(), ORVButton::kDown);
  EXPECT_FALSE(Key(button, orv::action::kKeyUp, 'A'));
  EXPECT_EQ(button->GetButtonState(), ORVButton::kUp);
  // The key's event goes to page 2.
  App().RunFor(300);
  EXPECT_EQ(App().Shown(1), 2);
}

TEST_F(ButtonTest, EmptinessFlagsAndDepth) {
  struct Row {
    uint16_t flags;
    uint8_t drawMode, transparency;
    bool empty;
    bool seeThrough;
  };
  const Row rows[] = {
      {0, 1, 0, true, true},      // nothing to draw at all
      {0x1, 1, 0, false, false},  // a bevel covers its rectangle
      {0x11, 1, 0, false, false},
      {0x2, 1, 0, false, true},  // a picture may leave part uncovered
      {0x2, 0, 0, false, true},
      {0x2, 3, 0, false, true},
      {0x2, 2, 0, false, false},  // tiled, it covers it all
      {0x3, 2, 1, false, true},   // keyed
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.flags << " mode " << int(row.drawMode) << " key " << int(row.transparency));
    Restart();
    ButtonPages pages;
    w::ButtonRecord r = ButtonAt(ORVRect(10, 10, 50, 30), row.flags);
    r.hotSpot.graphical.drawMode = row.drawMode;
    r.hotSpot.graphical.transparency = row.transparency;
    AddButton(pages, r);
    ORVButton* button = ShowButton(pages);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->IsEmpty(TRUE), row.empty ? TRUE : FALSE);
    EXPECT_EQ(button->GetFlags().Has(ORVDrawFlags::kSeeThrough | ORVDrawFlags::kNeedsMask), row.seeThrough);
    EXPECT_EQ(button->GetFlags().Has(ORVDrawFlags::kEmptySubtree), row.empty);
  }
}

// At 8 bits a true-colour state picture cannot be drawn straight onto the
// page: the button draws through a 24-bit pair and its colour still shows.
TEST_F(ButtonTest, AtEightBitsATrueColourDownPictureNeedsTheDepthPair) {
  DisplayDepth depth(8);
  w::PublicationRecord pub;
  pub.colourDepth = 8;
  pub.palette = std::vector<uint32_t>{0x000000, 0x808080, 0xFFFFFF, 0x2040D0, 0xD02020, 0x20A040};
  ButtonPages pages(pub);
  AddButton(pages, ButtonAt(ORVRect(10, 10, 50, 30), w::kButtonImages), {0, kGreen, 0});
  ORVButton* button = ShowButton(pages);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->GetDownImage(), nullptr);
  EXPECT_FALSE(button->SupportsDepth(8));
  EXPECT_TRUE(button->SupportsDepth(24));
  EXPECT_TRUE(button->GetFlags().Has(ORVDrawFlags::kDepthPair));
  Pointer(button, orv::action::kLeftDown, 30, 20);
  Settle();
  EXPECT_EQ(Pixel(30, 20), kGreen);
}

TEST_F(ButtonTest, TheRecordIsReadWholeCopiedAndCloned) {
  ButtonPages pages;
  w::ButtonRecord r = ButtonAt(ORVRect(10, 10, 50, 30), 0x1F);
  r.faceColour = 0x112233;
  r.lightColour = 0x445566;
  r.darkColour = 0x778899;
  r.bevelWidth = 4;
  AddButton(pages, r, {kRed, kGreen, kBlue});
  ORVButton* button = ShowButton(pages);
  ASSERT_NE(button, nullptr);
  const ORVButton::ORVButtonProperties& p = *button->GetButtonProperties();
  EXPECT_EQ(p.flags, 0x1F);
  EXPECT_EQ(p.upImage, ORVObjectCode(4, 1, 11));
  EXPECT_EQ(p.downImage, ORVObjectCode(4, 1, 12));
  EXPECT_EQ(p.highlightedImage, ORVObjectCode(4, 1, 13));
  EXPECT_EQ(p.faceColour, 0x112233u);
  EXPECT_EQ(p.lightColour, 0x445566u);
  EXPECT_EQ(p.darkColour, 0x778899u);
  EXPECT_EQ(p.bevelWidth, 4);
  EXPECT_EQ(p.passThrough, 0u);
  EXPECT_EQ(button->GetRect(), ORVRect(10, 10, 50, 30));
  EXPECT_NE(button->GetUpImage(), nullptr);

  // A copy of the record, through Clone.
  std::unique_ptr<ORVObjectProperties> copy(p.Clone());
  auto* copied = dynamic_cast<ORVButton::ORVButtonProperties*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->flags, 0x1F);
  EXPECT_EQ(copied->highlightedImage, ORVObjectCode(4, 1, 13));
  EXPECT_EQ(copied->bevelWidth, 4);
  EXPECT_EQ(copied->rect, ORVRect(10, 10, 50, 30));

  // A clone of the pressed button starts up, without pictures, with the
  // same record.
  Pointer(button, orv::action::kLeftDown, 30, 20);
  std::unique_ptr<ORVObject> clone(button->Clone());
  auto* twin = dynamic_cast<ORVPlayerButton*>(clone.get());
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->GetButtonState(), ORVButton::kUp);
  EXPECT_EQ(twin->GetUpImage(), nullptr);
  EXPECT_EQ(twin->GetButtonProperties()->faceColour, 0x112233u);
  EXPECT_EQ(twin->GetButtonProperties()->upImage, ORVObjectCode(4, 1, 11));
  EXPECT_EQ(twin->GetChildCount(), button->GetChildCount());
}

// A button record cut anywhere in its own fields, or inside its hot-spot
// record, drops the button and keeps its neighbour.
TEST_F(ButtonTest, ACutRecordDropsOnlyTheButton) {
  struct Cut {
    const char* name;
    size_t own;
    size_t hotSpot;
  };
  const Cut cuts[] = {
      {"no fields", 0, SIZE_MAX},         {"flags only", 2, SIZE_MAX},  {"inside the up code", 5, SIZE_MAX},
      {"before the colours", 26, SIZE_MAX}, {"before the bevel", 38, SIZE_MAX}, {"half the bevel", 39, SIZE_MAX},
      {"before the pass-through byte", SIZE_MAX, 0},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    Restart();
    ButtonPages pages;
    w::ButtonRecord r = ButtonAt(ORVRect(10, 10, 50, 30));
    r.keep = cut.own;
    r.hotSpot.keep = cut.hotSpot;
    AddButton(pages, r);
    w::GraphicalRecord g = At(ORVRect(100, 10, 140, 30));
    g.image = PictureCode(30);
    pages.AddPicture(*w::AddGraphicalObject(*pages.page1, kTestCategory, kTestKind, 3, g).object, 30,
                     Solid(40, 20, kBlue));
    ASSERT_NE(ShowPages(pages), nullptr);
    EXPECT_EQ(Button(), nullptr);
    EXPECT_NE(Object(3), nullptr);
    EXPECT_EQ(Pixel(20, 20), kPage);
    EXPECT_EQ(Pixel(120, 20), kBlue);
  }
  // The whole record shows.
  Restart();
  ButtonPages pages;
  AddButton(pages, ButtonAt(ORVRect(10, 10, 50, 30)));
  ASSERT_NE(ShowPages(pages), nullptr);
  EXPECT_NE(Button(), nullptr);
}

// A state picture code naming no child, or a child that is no picture
// resource, leaves that state without a picture.
TEST_F(ButtonTest, CodesThatNameNoPictureLeaveTheirStateWithout) {
  ButtonPages pages;
  w::ButtonRecord r = ButtonAt(ORVRect(10, 10, 50, 30), w::kButtonImages);
  r.downImage = w::Code8{4, 1, 99};  // nowhere
  r.highlightedImage = w::Code8{kTestCategory, kTestKind, 2};  // the child, not a resource
  AddButton(pages, r, {kRed, 0, 0}, kYellow);
  ORVButton* button = ShowButton(pages);
  ASSERT_NE(button, nullptr);
  EXPECT_NE(button->GetUpImage(), nullptr);
  EXPECT_EQ(button->GetDownImage(), nullptr);
  EXPECT_EQ(button->GetHighlightedImage(), nullptr);
  // The up picture stands in for both; the child is drawn over it.
  Pointer(button, orv::action::kMouseMove, 30, 20);
  EXPECT_EQ(button->GetButtonState(), ORVButton::kHighlighted);
  Settle();
  EXPECT_EQ(Pixel(30, 20), kYellow);
}

// Pictures live from Attach (or Show) until Hide or Detach; hiding and
// showing the button reloads them.
TEST_F(ButtonTest, HidingFreesThePicturesAndShowingLoadsThemAgain) {
  ButtonPages pages;
  AddButton(pages, ButtonAt(ORVRect(10, 10, 50, 30), w::kButtonImages), {kRed, kGreen, kBlue});
  ORVButton* button = ShowButton(pages);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->GetUpImage(), nullptr);
  Pointer(button, orv::action::kMouseMove, 30, 20);
  button->Hide(0);
  EXPECT_EQ(button->GetUpImage(), nullptr);
  Settle();
  EXPECT_EQ(Pixel(30, 20), kPage);
  button->Show(0);
  EXPECT_EQ(button->GetButtonState(), ORVButton::kUp);
  EXPECT_NE(button->GetHighlightedImage(), nullptr);
  Settle();
  EXPECT_EQ(Pixel(30, 20), kRed);
}

TEST_F(ButtonTest, ImagesAndSimpleHotSpotsAreHotSpotsOfTheirOwnClassCodes) {
  ButtonPages pages;
  for (int16_t type : {w::kImageType, w::kImageTypeOther}) {
    w::HotSpotRecord h;
    h.graphical = At(ORVRect(10 + 50 * (type - 3), 10, 50 + 50 * (type - 3), 30));
    h.graphical.drawMode = type == w::kImageType ? 0 : 1;
    h.graphical.image = PictureCode(40 + type);
    w::ObjectFolders f = w::AddHotSpotObject(*pages.page1, type, type, h);
    pages.AddPicture(*f.object, 40 + type, Solid(40, 20, type == w::kImageType ? kRed : kGreen));
  }
  w::HotSpotRecord simple;
  simple.graphical = At(ORVRect(10, 100, 50, 120));
  simple.passThrough = 0;
  simple.graphical.mapIndices = {0};
  w::ObjectFolders f = w::AddHotSpotObject(*pages.page1, w::kSimpleHotSpotType, 7, simple);
  w::AddGotoPage(w::AddEvent(*f.events, {0}), w::Code8{0, 4, 2}, true);
  w::AddMouseTrigger(*f.map, ORVHotSpot::kTriggerEnter);
  ASSERT_NE(ShowPages(pages), nullptr);

  ORVPlayerImage* own = Find<ORVPlayerImage>(3);
  ORVPlayerImage* stretched = Find<ORVPlayerImage>(6);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(stretched, nullptr);
  EXPECT_EQ(typeid(*own), typeid(*stretched));
  // Drawn at its own size the picture does not stretch, whatever the
  // record's sizing says.
  EXPECT_FALSE(own->IsWidthStretchable());
  EXPECT_FALSE(own->IsHeightStretchable());
  EXPECT_TRUE(stretched->IsWidthStretchable());
  EXPECT_TRUE(stretched->IsHeightStretchable());
  EXPECT_EQ(own->GetImageProperties()->Clone(), nullptr);
  // Each draws its picture as a graphical object does.
  EXPECT_EQ(Pixel(20, 20), kRed);
  EXPECT_EQ(Pixel(180, 20), kGreen);

  ORVPlayerSimpleHotSpot* spot = Find<ORVPlayerSimpleHotSpot>(7);
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(Pixel(30, 110), kPage);
  std::unique_ptr<ORVObject> clone(spot->Clone());
  auto* twin = dynamic_cast<ORVPlayerSimpleHotSpot*>(clone.get());
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->GetSimpleHotSpotProperties()->rect, ORVRect(10, 100, 50, 120));
  EXPECT_EQ(twin->GetSimpleHotSpotProperties()->passThrough & 0x13, 0u);
  // The pointer entering the invisible area fires its event.
  EXPECT_TRUE(Pointer(spot, orv::action::kMouseMove, 30, 110));
  App().RunFor(300);
  EXPECT_EQ(App().Shown(1), 2);
}

// Bevel widths from a damaged record, far wider than the button or
// negative, draw and end; the face rectangle, turned inside out or grown,
// covers the button and nothing beyond it.
TEST_F(ButtonTest, BevelWidthsBeyondTheButtonStillDraw) {
  for (int16_t width : {int16_t(32767), int16_t(-3)}) {
    SCOPED_TRACE(width);
    Restart();
    ButtonPages pages;
    w::ButtonRecord r = ButtonAt(ORVRect(10, 10, 50, 30));
    r.bevelWidth = width;
    AddButton(pages, r);
    ORVButton* button = ShowButton(pages);
    ASSERT_NE(button, nullptr);
    Pointer(button, orv::action::kLeftDown, 30, 20);
    Settle();
    EXPECT_EQ(Pixel(10, 10), kFace);
    EXPECT_EQ(Pixel(49, 29), kFace);
    EXPECT_EQ(Pixel(50, 20), kPage);
    EXPECT_EQ(Pixel(30, 9), kPage);
  }
}
}  // namespace
