// Slide-show records: the writer's bytes against the record table, a show
// read back whole with its effects and pictures, copies that own their
// effects, and damaged records that drop only their own show.
#include <memory>

#include "tests/objects/slide_show_fixture.h"
#include "tests/support/temp_file.h"
#include "tools/frame_records.h"
#include "tools/picture_records.h"
#include "tools/slide_show_records.h"

namespace slides_test {
namespace {

namespace w = orv::writer;

// The fields are little-endian and packed: three 16-bit header values, then all durations, then
// all picture codes of 8 bytes each. The slide time of -2 is written as given, as FE FF FF FF.
TEST(SlideShowRecord, BytesFollowTheRecordTable) {
  w::SlideShowRecord r;
  r.flags = 0x5;
  r.loops = -1;
  r.slides = {{1000, {4, 0, 7}, "", {}}, {-2, {4, 1, 8}, "", {}}};
  const w::Bytes want = {0x05, 0x00, 0xFF, 0xFF, 0x02, 0x00,                          // flags, loops, count
                         0xE8, 0x03, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF,              // durations
                         0x04, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,              // (4,0,7)
                         0x04, 0x00, 0x01, 0x00, 0x08, 0x00, 0x00, 0x00};             // (4,1,8)
  EXPECT_EQ(w::Encode(r).bytes(), want);
  // A set count replaces the number of slides in the header. It sits at bytes 4 and 5, after flags
  // and loops; -3 is 0xFFFD, so FD comes first.
  r.count = -3;
  EXPECT_EQ(w::Encode(r).bytes()[4], 0xFD);
  EXPECT_EQ(w::Encode(r).bytes()[5], 0xFF);
}

// The picture numbers 51 and 52 must match the resource objects that Read adds under each show.
w::SlideShowRecord TwoSlides() {
  w::SlideShowRecord r;
  r.hotSpot.graphical = w::StretchedPictureAt(10, 20, 110, 100);
  r.flags = w::kSlideShowStartsItself | w::kSlideShowShuffled;
  r.loops = 2;
  r.slides = {{700, {4, 1, 51}, "Fade", w::Effect(w::kFadeType, w::FadeRecord{300, 6, -1})}, {900, {4, 1, 52}, "", {}}};
  return r;
}

class SlideShowReadingTest : public SlideShowTest {
 protected:
  // Writes the shows into slot 0, each with its two pictures, and reads the
  // slot's objects onto the page.
  void Read(const std::vector<w::SlideShowRecord>& shows) {
    w::Container c(0x4000003);
    for (size_t i = 0; i < shows.size(); ++i) {
      // Shows are numbered from 1 in writing order, so a test can tell by the number which one
      // survived.
      w::Folder& show = w::AddSlideShow(c.Slot(0), int32_t(i + 1), shows[i]);
      w::AddInternalResourceObject(show, 51, 2, w::kBitmapType);
      w::AddInternalResourceObject(show, 52, 3, w::kBitmapType);
    }
    orv::test::OpenedCopy opened(c.Serialise());
    ASSERT_TRUE(opened.opened);
    OpenTop(opened.file, 0);
    page->ReadChildren(opened.file);
    // Copied out because the opened file goes away when Read returns.
    skipped = opened.file.GetSkipped();
  }
  ORVPlayerSlideshow* Show(int32_t i) { return dynamic_cast<ORVPlayerSlideshow*>(page->ChildAt(i)); }
  int32_t skipped = 0;
};

TEST_F(SlideShowReadingTest, AWrittenShowReadsBackWithItsEffectsAndPictures) {
  Read({TwoSlides()});
  ASSERT_EQ(skipped, 0);
  ORVPlayerSlideshow* show = Show(0);
  ASSERT_NE(show, nullptr);
  ORVSlideshow::ORVSlideshowProperties* p = show->GetSlideshowProperties();
  EXPECT_EQ(p->rect, ORVRect(10, 20, 110, 100));
  EXPECT_EQ(p->flags, 0x3);
  EXPECT_EQ(p->loops, 2);
  EXPECT_EQ(p->durations, (std::vector<int32_t>{700, 900}));
  ASSERT_EQ(p->GetSlideCount(), 2);
  EXPECT_EQ(p->GetSlide(0), ORVObjectCode(4, 1, 51));
  EXPECT_EQ(p->GetSlide(1), ORVObjectCode(4, 1, 52));
  ASSERT_NE(p->GetEffect(0), nullptr);
  EXPECT_STREQ(p->GetEffect(0)->name.CStr(), "Fade");
  // A slide written without an effect name reads back as a null effect, not as an unnamed one.
  EXPECT_EQ(p->GetEffect(1), nullptr);
  EXPECT_EQ(show->GetChildCount(), 2);

  std::unique_ptr<ORVObject> copy(show->Clone());
  auto* clone = dynamic_cast<ORVPlayerSlideshow*>(copy.get());
  ASSERT_NE(clone, nullptr);
  ORVSlideshow::ORVSlideshowProperties* q = clone->GetSlideshowProperties();
  EXPECT_EQ(q->durations, p->durations);
  EXPECT_EQ(q->slides, p->slides);
  EXPECT_EQ(q->flags, p->flags);
  EXPECT_EQ(q->loops, p->loops);
  EXPECT_EQ(q->rect, p->rect);
  ASSERT_NE(q->GetEffect(0), nullptr);
  EXPECT_NE(q->GetEffect(0), p->GetEffect(0)) << "the copy owns its effects";
  EXPECT_STREQ(q->GetEffect(0)->name.CStr(), "Fade");
  EXPECT_EQ(clone->GetChildCount(), 2);
}

TEST_F(SlideShowReadingTest, DamagedRecordsDropOnlyTheirOwnShow) {
  // Count overrides the header's count, and keep is how many record bytes survive, with SIZE_MAX
  // for all. With two slides the header takes bytes 0-5, the durations 6-13 and the codes 14-29,
  // so 10 cuts after the first duration and 20 inside the first code. A count of 4 asks for 16
  // bytes of durations and 32 of codes where only 8 and 16 were written.
  struct Case {
    const char* name;
    std::optional<int16_t> count;
    size_t keep;
    bool read;
    int32_t slides;
  } cases[] = {
      {"a negative count", -3, SIZE_MAX, true, 0},
      {"no slides", 0, SIZE_MAX, true, 0},
      {"a count past the data", 4, SIZE_MAX, false, 0},
      {"cut in the durations", std::nullopt, 10, false, 0},
      {"cut in the codes", std::nullopt, 20, false, 0},
      {"cut before the flags", std::nullopt, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework sets the fixture up once per test, so each case rebuilds it; otherwise the
    // shows of earlier cases would stay on the page.
    TearDown();
    SetUp();
    w::SlideShowRecord damaged = TwoSlides();
    damaged.count = c.count;
    damaged.keep = c.keep;
    // The damaged show comes first, so the good one is found only if reading resumes at the right
    // place after it.
    Read({damaged, TwoSlides()});
    ASSERT_EQ(page->GetChildCount(), c.read ? 2 : 1);
    EXPECT_EQ(skipped, c.read ? 0 : 1);
    // When the damaged show is dropped, the good one moves up to index 0.
    ORVPlayerSlideshow* good = Show(c.read ? 1 : 0);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->code.number, 2);
    EXPECT_EQ(good->GetSlideshowProperties()->GetSlideCount(), 2);
    if (!c.read) continue;
    ORVPlayerSlideshow* show = Show(0);
    EXPECT_EQ(show->GetSlideshowProperties()->GetSlideCount(), c.slides);
    // Shown, it stays still and see-through.
    Enter();
    // The record asks the show to start itself, yet without slides it must not. Ticks counts only
    // this show's posts, so the good show playing beside it does not disturb the check.
    EXPECT_FALSE(show->IsPlaying());
    EXPECT_TRUE(Ticks(show).empty());
    EXPECT_TRUE(show->GetFlags().Has(ORVDrawFlags::kSeeThrough));
  }
}

}  // namespace
}  // namespace slides_test
