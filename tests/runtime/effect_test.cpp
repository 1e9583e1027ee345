// Effect records, FX params and the effect manager; the shuffled order.
#include <gtest/gtest.h>

#include "document_fixture.h"
#include "runtime/effect_records.h"
#include "runtime/random_order.h"

using namespace document_test;
using namespace orv::writer;

namespace {

// Reads FX params written into slot 0.
struct ReadParams {
  // Writes the params and then a marker into slot 0, and reads both back. The marker is found only
  // if Read leaves the file in the caller's folder, just behind the params.
  explicit ReadParams(const std::string& name, const EffectRecord& record = {}) {
    RegisterClasses();
    Container c(kVersion);
    AddFXParams(c.Slot(0), name, record);
    c.Slot(0).Data(Record().U32(0x5A));  // after the params: still readable
    Opened o(c);
    o.OpenTop();
    params.Read(o.file);
    // Starts at 0 so that a failed read cannot pass for the marker.
    uint8_t b = 0;
    o.file.ReadExact(&b, 1);
    folderKept = b == 0x5A;
  }
  ORVFXManager::FXParams params;
  bool folderKept = false;
};

// Gives null both when there are no properties and when they are of another class, so one null
// check covers both.
template <typename T>
const T* As(const ORVFXManager::FXParams& p) {
  return dynamic_cast<const T*>(p.properties);
}

// The last argument of Effect cuts the record to that many bytes. Where a cut is tolerated, the
// fields before it keep their stored values and the rest take defaults.
TEST(EffectTest, RecordsReadTheirFieldsAndEarlyEndsGiveTheFileDefaults) {
  {
    ReadParams r("Fade", Effect(kFadeType, FadeRecord{300, 4, 0x123456}));
    auto* p = As<ORVFadeFXRecords::FadeFXProperties>(r.params);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->duration, 300);
    EXPECT_EQ(p->steps, 4);
    EXPECT_EQ(p->colour, 0x123456);
    EXPECT_TRUE(r.folderKept);
  }
  {
    // Duration and steps take two bytes each, so a cut at 4 loses exactly the colour.
    ReadParams r("Fade", Effect(kFadeType, FadeRecord{300, 4, 0x123456}, 4));
    ASSERT_NE(As<ORVFadeFXRecords::FadeFXProperties>(r.params), nullptr);
    EXPECT_EQ(As<ORVFadeFXRecords::FadeFXProperties>(r.params)->colour, -1);
  }
  {
    // The four duration bytes survive and the stored 3 is lost, so anchorFlags falls back to 5.
    ReadParams r("Zoom", Effect(kZoomType, ZoomRecord{700, 3}, 4));
    auto* p = As<ORVZoomFXRecords::ZoomFXProperties>(r.params);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->duration, 700);
    EXPECT_EQ(p->anchorFlags, 5);
  }
  {
    ReadParams r("Zoom", Effect(kZoomType, ZoomRecord{700, 3}, 0));
    auto* p = As<ORVZoomFXRecords::ZoomFXProperties>(r.params);
    ASSERT_NE(p, nullptr);
    // An empty record gives 1000, while a newly constructed object has 500: the reader's defaults
    // are separate from the constructor's.
    EXPECT_EQ(p->duration, 1000);
    EXPECT_EQ(ORVZoomFXRecords::ZoomFXProperties().duration, 500);
  }
  {
    // One byte is enough for the shape; all the other fields checked come from defaults.
    ReadParams r("Shape", Effect(kShapeType, ShapeRecord{3}, 1));
    auto* p = As<ORVShapeFXRecords::ShapeFXProperties>(r.params);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::make_tuple(p->shape, p->spike, p->corners, p->columns, p->rows, p->rotation, p->duration),
              std::make_tuple(3, int16_t(0), int16_t(5), 1, 1, 0, 1000));
  }
  {
    ReadParams r("Block", Effect(kBlockType, BlockRecord{4, 5, 600, 3}));
    auto* p = As<ORVBlockFXRecords::BlockFXProperties>(r.params);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::make_tuple(p->columns, p->rows, p->duration, p->pattern), std::make_tuple(4, 5, 600, 3));
    EXPECT_EQ(ORVBlockFXRecords::BlockFXProperties().pattern, 10);
  }
  {
    ReadParams r("Blind", Effect(kBlindType, BlindRecord{6, 1, 250, 0, 0}));
    auto* p = As<ORVBlindFXRecords::BlindFXProperties>(r.params);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::make_tuple(p->slatCount, p->kind, p->duration, p->fixedContent, p->acrossWidth),
              std::make_tuple(int16_t(6), 1, int16_t(250), uint8_t(0), uint8_t(0)));
  }
  {
    ReadParams r("Scroll", Effect(kScrollType, ScrollRecord{1, -1, 800, 0}));
    auto* p = As<ORVScrollFXRecords::ScrollFXProperties>(r.params);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::make_tuple(p->xDirection, p->yDirection, p->duration, p->wipe),
              std::make_tuple(1, -1, 800, int16_t(0)));
  }
  {
    ReadParams r("Slide", Effect(kSlideType, SlideRecord{0, 1, 900}));
    auto* p = As<ORVSlideFXRecords::SlideFXProperties>(r.params);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->duration, 900);
  }
  {
    ReadParams r("Pixel", Effect(kPixelType, PixelRecord{450, 2}));
    auto* p = As<ORVPixelFXRecords::PixelFXProperties>(r.params);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mode, 2);
  }
}

// These cuts are not tolerated: name and properties are both emptied, yet the position in the
// caller's folder is still right. The fade record shows the border: cut at 4 it is accepted with a
// default colour, cut at 3 it ends halfway through steps and is rejected.
TEST(EffectTest, FaultyParamsNameNoEffect) {
  struct { const char* what; EffectRecord record; } cases[] = {
      {"pixel cut before its mode", Effect(kPixelType, PixelRecord{}, 4)},
      {"fade cut inside its steps", Effect(kFadeType, FadeRecord{}, 3)},
      {"blind cut", Effect(kBlindType, BlindRecord{}, 5)},
      {"slide cut", Effect(kSlideType, SlideRecord{}, 11)},
  };
  for (auto& k : cases) {
    ReadParams r("Fade", k.record);
    EXPECT_EQ(r.params.name.Length(), 0) << k.what;
    EXPECT_EQ(r.params.properties, nullptr) << k.what;
    EXPECT_TRUE(r.folderKept) << k.what;
  }
  // A record of a class that is no effect record is not made at all.
  ReadParams other("Fade", EffectRecord{1, Record().Raw(Bytes(40, 0)).bytes()});
  // Unlike after a cut record, the name survives here and just the properties are missing.
  EXPECT_STREQ(other.params.name.CStrOrEmpty(), "Fade");
  EXPECT_EQ(other.params.properties, nullptr);
  // No params folder: no effect, and the caller's folder stays open.
  RegisterClasses();
  Container c(kVersion);
  c.Slot(0).Data(Record().U32(0x5A));
  Opened o(c);
  o.OpenTop();
  ORVFXManager::FXParams params;
  // Set beforehand so that the check below proves Read clears an old name.
  params.name = "Fade";
  params.Read(o.file);
  EXPECT_EQ(params.name.Length(), 0);
  uint8_t b = 0;
  o.file.ReadExact(&b, 1);
  EXPECT_EQ(b, 0x5A);
}

int made = 0;
// Returns the counter's address as a non-null result. It is no effect object, so callers may
// compare it with null but must not use or delete it.
ORVFX* Factory(const ORVFXManager::FXParams&, ORVDrawingSurface*, ORVDrawingSurface*, ORVDrawingSurface*) {
  ++made;
  return reinterpret_cast<ORVFX*>(&made);
}

TEST(EffectTest, EffectsAreFoundByNameWithoutRegardToCase) {
  ORVFXManager manager;
  ORVFXManager::FXParams params;
  params.name = "Fade";
  EXPECT_EQ(manager.CreateEffect(params, nullptr, nullptr, nullptr), nullptr);  // nothing registered
  // The first argument is the lookup key. The second is not searched, which is why "Scroll/Wipe"
  // is not found below.
  manager.RegisterEffect("Fade", "Fade", Factory);
  manager.RegisterEffect("Scroll", "Scroll/Wipe", Factory);
  struct { const char* name; bool found; } cases[] = {
      {"Fade", true}, {"fade", true}, {"FaDe", true}, {"Scroll", true}, {"Scroll/Wipe", false},
      {"Wipe", false}, {"", false}, {"Fader", false},
  };
  for (auto& k : cases) {
    params.name = k.name;
    // Reset for each case, so the count shows that a hit calls the factory once and a miss does
    // not call it.
    made = 0;
    EXPECT_EQ(manager.CreateEffect(params, nullptr, nullptr, nullptr) != nullptr, k.found) << k.name;
    EXPECT_EQ(made, k.found ? 1 : 0);
  }
}

TEST(EffectTest, AssignCopiesDeeply) {
  ORVFXManager::FXParams a, b;
  a.name = "Block";
  auto* p = new ORVBlockFXRecords::BlockFXProperties;
  p->columns = 3;
  // a keeps p itself rather than a copy, so the later change through p changes a and leaves b
  // alone.
  a.SetProperties(p);
  b.Assign(a);
  EXPECT_STREQ(b.name.CStrOrEmpty(), "Block");
  ASSERT_NE(b.properties, nullptr);
  EXPECT_NE(b.properties, a.properties);
  EXPECT_TRUE(b.properties->IsEqual(*a.properties));
  p->columns = 4;
  EXPECT_FALSE(b.properties->IsEqual(*a.properties));
  // Properties of different classes compare as unequal.
  EXPECT_FALSE(b.properties->IsEqual(ORVFadeFXRecords::FadeFXProperties()));
  ORVFXManager::FXParams none;
  // Assigning empty params also drops the properties b held.
  b.Assign(none);
  EXPECT_EQ(b.properties, nullptr);
}

TEST(RandomOrderTest, TheShowDrawsTheSameSequenceEveryRun) {
  orv::crt::srand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  // These are the values the Windows C runtime's generator gives after srand(1); the shuffle below
  // depends on them.
  for (int v : expected) EXPECT_EQ(orv::crt::rand(), v);
  // Seeds again because the five draws above moved the generator on.
  orv::crt::srand(1);
  ORVRandomOrder r;
  r.SetCount(3);
  // Shuffled [2,0,1]: it starts with 2 (the old last), so the ends swap.
  EXPECT_EQ(r.Current(), 1);
  EXPECT_EQ(r.GetPosition(), 0);
  // After the swap the order is [1,0,2].
  EXPECT_EQ(r.Next(), 0);
  EXPECT_EQ(r.Next(), 2);
}

TEST(RandomOrderTest, NoRepeatAcrossTheSeamInEitherDirection) {
  orv::crt::srand(1);
  // Starts at 2, since a single item could only repeat itself.
  for (int32_t n : {2, 3, 5, 9}) {
    ORVRandomOrder r;
    r.SetCount(n);
    int32_t last = r.Current();
    // Each pass has n steps, so this crosses the seam 40 times.
    for (int i = 0; i < 40 * n; ++i) {
      int32_t v = r.Next();
      EXPECT_NE(v, last) << n;
      last = v;
    }
    // last still holds the current value, so the first step back also checks the change of
    // direction.
    for (int i = 0; i < 40 * n; ++i) {
      int32_t v = r.Previous();
      EXPECT_NE(v, last) << n;
      last = v;
    }
  }
  ORVRandomOrder r;
  r.SetCount(4);
  r.Previous();
  // Stepping back from position 0 wraps to the last of the four.
  EXPECT_EQ(r.GetPosition(), 3);
  ORVRandomOrder empty;
  // An empty order must survive a shuffle and answers -1 in both directions.
  empty.SetCount(0);
  empty.Shuffle();
  EXPECT_EQ(empty.Next(), -1);
  EXPECT_EQ(empty.Previous(), -1);
  EXPECT_EQ(empty.Current(), -1);
}

}  // namespace
