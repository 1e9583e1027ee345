// Slide shows in folder mode: the pictures a folder pattern finds, in the
// listing's order, only regular picture files, each drawn through the
// picture code with the first entry's time; patterns that find nothing or
// step out of their folder leave an empty show.
#include <sys/stat.h>

#include "tests/objects/slide_show_fixture.h"
#include "orvfile/resource_manager.h"
#include "tests/orvfile/bmp_files.h"
#include "tests/support/temp_tree.h"

namespace slides_test {
namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

class SlideShowFolderTest : public SlideShowTest {
 protected:
  void SetUp() override {
    SlideShowTest::SetUp();
    if (made) return;
    ASSERT_TRUE(orv_test::Convert("-size 100x80 xc:'#FF0000' 'BMP3:" + tree.Path("a.bmp") + "'"));
    tree.File("b.txt", "not a picture");
    tree.File("c.wmf", FilledMetafile(kGreen));
    ASSERT_TRUE(orv_test::Convert("-size 100x80 xc:'#0000FF' 'BMP3:" + tree.Path("D.BMP") + "'"));
    // Named like pictures, but no files to read.
    ASSERT_EQ(mkfifo(tree.Path("e.bmp").c_str(), 0600), 0);
    tree.Folder("sub.bmp");
    tree.Folder("sub");
    ASSERT_TRUE(orv_test::Convert("-size 10x10 xc:white 'BMP3:" + tree.Path("sub/x.bmp") + "'"));
    made = true;
  }

  // A show in folder mode: its one entry names the pattern (a path as is)
  // and gives every picture its time and effect.
  ORVPlayerSlideshow* AddFolderShow(const std::string& pattern, int32_t duration, int16_t loops) {
    ORVPlayerSlideshow* show =
        AddShow(1, {{duration, ""}}, loops, ORVSlideshow::kStartsItself | ORVSlideshow::kFolderMode);
    // The entry's picture becomes the pattern.
    auto* first = dynamic_cast<ORVResourceObject*>(show->ChildAt(0));
    show->Remove(first, FALSE);
    delete first;
    auto* resource = new ORVPlayerExternalResourceObject(ORVObjectCode(4, 0, 0).GetClassId(), 60);
    ORVExternalResourceObject::ORVExternalResourceObjectProperties* rp = resource->GetResourceProperties();
    rp->identifier.fileName = pattern.c_str();
    rp->identifier.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
    show->InsertAfter(resource, nullptr);
    show->GetSlideshowProperties()->slides = {resource->code};
    return show;
  }
  static std::vector<std::string> Names(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const std::string& p : paths) out.push_back(p.substr(p.find_last_of('\\') + 1));
    return out;
  }

  static TempTree tree;
  static bool made;
};
TempTree SlideShowFolderTest::tree;
bool SlideShowFolderTest::made = false;

TEST_F(SlideShowFolderTest, ListsTheRegularPictureFilesInTheListingsOrder) {
  ORVPlayerSlideshow* show = AddFolderShow(tree.Windows("*.*"), 400, 0);
  Enter();
  EXPECT_EQ(Names(show->GetFolderPictures()), (std::vector<std::string>{"a.bmp", "c.wmf", "D.BMP"}));
  for (const std::string& path : show->GetFolderPictures()) EXPECT_EQ(path.rfind(tree.Windows(""), 0), 0u) << path;
  EXPECT_EQ(show->GetSlideTotal(), 3);
  EXPECT_TRUE(show->IsPlaying());
}

TEST_F(SlideShowFolderTest, ShowsEachPictureWithTheFirstEntrysTime) {
  ORVPlayerSlideshow* show = AddFolderShow(tree.Windows("*.*"), 400, ORVSlideshow::kEndless);
  Enter();
  const int32_t x = 150, y = 140;
  EXPECT_EQ(Pixel(x, y), kRed);
  EXPECT_EQ(Run(show, 1), Slides({1}));
  EXPECT_EQ(Pixel(x, y), kGreen) << "the metafile";
  EXPECT_EQ(Run(show, 2), Slides({2, 0}));
  EXPECT_EQ(Pixel(x, y), kRed);
  EXPECT_TRUE(Send(show, orv::action::kLastSlide));
  EXPECT_EQ(Pixel(x, y), kBlue);
  for (const Posted& tick : Ticks(show)) EXPECT_EQ(tick.delay, 400u);
}

TEST_F(SlideShowFolderTest, PatternsThatFindNoPictureLeaveAnEmptyShow) {
  const std::string patterns[] = {
      tree.Windows("missing\\*.bmp"),
      tree.Windows("*.xyz"),
      tree.Windows("sub.bmp"),
      // The same folder reached through a step up is not listed.
      tree.Windows("sub\\..\\*.*"),
      "",
  };
  for (const std::string& pattern : patterns) {
    SCOPED_TRACE(pattern);
    TearDown();
    SetUp();
    ORVPlayerSlideshow* show = AddFolderShow(pattern, 400, ORVSlideshow::kEndless);
    Enter();
    EXPECT_EQ(show->GetSlideTotal(), 0);
    EXPECT_FALSE(show->IsPlaying());
    EXPECT_TRUE(Send(show, orv::action::kNextSlide));
    EXPECT_TRUE(Ticks(show).empty());
    EXPECT_TRUE(show->GetFlags().Has(ORVDrawFlags::kSeeThrough));
  }
}

TEST_F(SlideShowFolderTest, AFolderPathLongerThanAnyNameBufferListsItsOwnPictures) {
  // Over 300 characters of folders: the folder part must not be cut short.
  const std::string segment(60, 'x');
  std::string deep;
  for (int i = 0; i < 5; ++i) deep += (i ? "/" : "") + segment;
  tree.Folder(deep);
  ASSERT_TRUE(orv_test::Convert("-size 100x80 xc:'#00FF00' 'BMP3:" + tree.Path(deep + "/g.bmp") + "'"));
  ASSERT_GT(tree.Windows(deep).size(), 300u);
  ORVPlayerSlideshow* show = AddFolderShow(tree.Windows(deep + "/*.bmp"), 400, 0);
  Enter();
  ASSERT_EQ(show->GetFolderPictures().size(), 1u);
  EXPECT_EQ(show->GetFolderPictures()[0], tree.Windows(deep + "/g.bmp"));
  EXPECT_EQ(Pixel(150, 140), kGreen);
}

TEST_F(SlideShowFolderTest, ASlideWithoutAPictureNeverShowsTheRecordsOwnPicture) {
  // The slide's resource holds no data; the record's own picture is blue.
  ORVPlayerSlideshow* show = AddShow(1, {{400, ""}}, 0);
  auto* own = new ORVPlayerExternalResourceObject(ORVObjectCode(4, 0, 0).GetClassId(), 61);
  own->GetResourceProperties()->identifier.fileName = tree.Windows("D.BMP").c_str();
  own->GetResourceProperties()->identifier.locationKind = ORVExternalResourceIdentifier::kPathAsIs;
  own->GetResourceProperties()->identifier.resourceType = orv::restype::kImage;
  show->InsertAfter(own, nullptr);
  show->GetSlideshowProperties()->image = own->code;
  Enter();
  EXPECT_NE(Pixel(150, 140), kBlue);
}

}  // namespace
}  // namespace slides_test
