// Frames: children carried along by a move and laid out again by a new
// size, stretchability from the sizing and the frame's own layout, the
// children it accepts, clones, and frames read from written publications.
#include "objects/frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "runtime/page.h"
#include "tests/objects/layout_test_kind.h"
#include "tests/support/temp_file.h"
#include "tools/container_writer.h"
#include "tools/frame_records.h"

namespace {

using namespace layout_test;
namespace w = orv::writer;

// The class id packs two numbers, the first in the low 16 bits and the second in the high 16, so
// this one is 0x10001. AcceptsChild is tried below with ids packed the same way.
constexpr uint32_t kFrameClass = 1u | 1u << 16;

// The rectangle goes in twice: into the properties, where it stays as the designed size, and to
// Build, which lays the outer guides. Children added later are given relative to the frame's top
// left corner, so a child at x 100 in a frame at x 100 ends up at 200. The caller owns the result;
// tests that nest the frame release it to its new parent.
std::unique_ptr<ORVPlayerFrame> MakeFrame(const ORVRect& rect, int32_t horizontal = kStretch,
                                          int32_t vertical = kStretch) {
  auto frame = std::make_unique<ORVPlayerFrame>(kFrameClass, 1);
  ORVFrame::ORVFrameProperties* p = frame->GetFrameProperties();
  p->rect = rect;
  p->horizontalSizing = horizontal;
  p->verticalSizing = vertical;
  frame->GetLayoutManager()->Build(rect);
  return frame;
}

// Children that are not graphical objects are skipped, so the list can be shorter than the child
// count.
std::vector<ORVRect> ChildRects(ORVRecursiveObjectContainer& c) {
  std::vector<ORVRect> out;
  for (int32_t i = 0; i < c.GetChildCount(); ++i)
    if (auto* g = dynamic_cast<ORVGraphicalObject*>(c.ChildAt(i))) out.push_back(g->GetRect());
  return out;
}

TEST(FrameTest, MoveCarriesTheChildrenWithoutComputingTheGuides) {
  auto frame = MakeFrame(ORVRect(100, 100, 740, 580));
  Kind* kid = new Kind(ORVRect(100, 50, 540, 300), kStretch, kStretch);
  Kind* text = ContentKind(ORVRect(0, 320, 200, 400), 100);
  frame->InsertAfter(kid, nullptr);
  frame->InsertAfter(text, nullptr);
  frame->SetRect(ORVRect(100, 100, 740, 580));
  EXPECT_EQ(kid->GetRect(), ORVRect(200, 150, 640, 400));
  // The text child logs the widths it is asked a height for. An unchanged count after the move
  // shows that the layout was not computed again; the rectangles alone could not tell, since a
  // full layout would give the same ones.
  size_t asked = text->widthsAsked.size();
  frame->SetRect(ORVRect(130, 100, 770, 580));
  EXPECT_EQ(frame->GetRect(), ORVRect(130, 100, 770, 580));
  EXPECT_EQ(kid->GetRect(), ORVRect(230, 150, 670, 400));
  EXPECT_EQ(text->GetRect(), ORVRect(130, 420, 330, 520));
  EXPECT_EQ(text->widthsAsked.size(), asked);
  // A child placed again by its guides (before a show) goes where the frame now
  // is.
  kid->SetRect(ORVRect(0, 0, 1, 1));
  frame->GetChildLayout()->ApplyObjectRect(kid);
  EXPECT_EQ(kid->GetRect(), ORVRect(230, 150, 670, 400));
}

TEST(FrameTest, ResizedByThePageLayoutItPlacesItsChildrenByTheirGuides) {
  // The factory is static and outlives the test, so it is set before the page exists and put back
  // to null at the end, or later tests in the process would inherit it.
  ORVContainerLayout::SetFactory(MakeGraphicalLayout);
  ORVPlayerPage page(orv::classid::kPage, 1);
  page.GetPageProperties()->pageRect = ORVRect(0, 0, 640, 480);
  page.GetLayoutManager()->Build(ORVRect(0, 0, 640, 480));
  ORVPlayerFrame* frame = MakeFrame(ORVRect(20, 20, 620, 460)).release();
  Kind* kid = new Kind(ORVRect(100, 50, 540, 300), kStretch, kStretch);
  Kind* fixed = new Kind(ORVRect(0, 320, 50, 350), kFixed, kFixed);
  frame->InsertAfter(kid, nullptr);
  frame->InsertAfter(fixed, nullptr);
  page.InsertAfter(frame, nullptr);
  EXPECT_EQ(frame->GetRect(), ORVRect(20, 20, 620, 460));
  EXPECT_EQ(kid->GetRect(), ORVRect(120, 70, 560, 320));
  // The fixed child takes 0..50 of the frame out of the sharing, which leaves 550 of the 600 to
  // stretch. The kid's left is then 26 + 100 + 17 = 143 and its right 143 + 440 + 149 = 732, while
  // the fixed child stays 50 wide at 26. The height does not change, so y positions only carry the
  // frame's top of 20.
  page.SetLayoutRect(ORVRect(0, 0, 840, 480));
  // The page shares 200 over 20, 600 and 20: 6, 187, 7; the frame then
  // shares its 187 over 50, 440 and 60: 17, 149, 21.
  EXPECT_EQ(frame->GetRect(), ORVRect(26, 20, 813, 460));
  EXPECT_EQ(kid->GetRect(), ORVRect(143, 70, 732, 320));
  EXPECT_EQ(fixed->GetRect(), ORVRect(26, 340, 76, 370));
  ORVContainerLayout::SetFactory(nullptr);
}

// The 200 extra pixels are shared over 100, 440 and 100 as 31, 137 and 32, with rounding carried
// along so that the parts still add up to 200. The kid starts at 10 + 100 + 31 = 141 and ends at
// 141 + 440 + 137 = 718.
TEST(FrameTest, SetLayoutRectLaysOutAndTakesTheRectangle) {
  auto frame = MakeFrame(ORVRect(0, 0, 640, 480));
  Kind* kid = new Kind(ORVRect(100, 50, 540, 300), kStretch, kStretch);
  frame->InsertAfter(kid, nullptr);
  frame->SetLayoutRect(ORVRect(10, 0, 850, 480));
  EXPECT_EQ(frame->GetRect(), ORVRect(10, 0, 850, 480));
  EXPECT_EQ(kid->GetRect(), ORVRect(141, 50, 718, 300));
}

// Both conditions must hold in a direction. A fixed sizing rules out its own direction and leaves
// the other alone, and in the last case the sizing allows both but the fixed child leaves no pixel
// that could take a share.
TEST(FrameTest, StretchableOnlyWhereItsSizingAllowsAndItsLayoutKeepsAShare) {
  struct Case {
    int32_t horizontal, vertical;
    bool fillsFrame;  // one fixed child covering the whole frame
    BOOL wide, tall;
  };
  const Case cases[] = {
      {kStretch, kStretch, false, TRUE, TRUE},  {kFixed, kStretch, false, FALSE, TRUE},
      {kStretch, kFixed, false, TRUE, FALSE},   {kFixed, kFixed, false, FALSE, FALSE},
      {kStretch, kStretch, true, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.horizontal << "," << c.vertical << "," << c.fillsFrame);
    auto frame = MakeFrame(ORVRect(0, 0, 300, 200), c.horizontal, c.vertical);
    frame->InsertAfter(c.fillsFrame ? new Kind(ORVRect(0, 0, 300, 200), kFixed, kFixed)
                                    : new Kind(ORVRect(10, 10, 290, 190), kStretch, kStretch),
                       nullptr);
    EXPECT_EQ(frame->IsWidthStretchable(), c.wide);
    EXPECT_EQ(frame->IsHeightStretchable(), c.tall);
    EXPECT_FALSE(frame->HasContentHeight());
  }
}

// The child is 100 high by design and its content needs 250, so the frame grows by the missing
// 150. The width asked for is the frame's own, so no horizontal stretching enters the result.
TEST(FrameTest, ContentHeightComesFromItsLayout) {
  auto frame = MakeFrame(ORVRect(0, 0, 300, 200));
  frame->InsertAfter(ContentKind(ORVRect(0, 20, 300, 120), 250), nullptr);
  EXPECT_TRUE(frame->HasContentHeight());
  EXPECT_EQ(frame->GetContentHeight(300), 200 + 150);
}

// The low half of the id decides in these cases: 1 is accepted with either high half, which lets
// frames nest, and 2, 4 and 0 are refused.
TEST(FrameTest, AcceptsPageObjectsOnly) {
  auto frame = MakeFrame(ORVRect(0, 0, 10, 10));
  EXPECT_TRUE(frame->AcceptsChild(kFrameClass));
  EXPECT_TRUE(frame->AcceptsChild(1u | 5u << 16));
  EXPECT_FALSE(frame->AcceptsChild(2u | 1u << 16));  // a sound
  EXPECT_FALSE(frame->AcceptsChild(4u | 0u << 16));
  EXPECT_FALSE(frame->AcceptsChild(0u | 4u << 16));
}

// Each frame lays guides for its direct children alone. The outer frame has edges at 100 and 300
// for the inner frame and at 400 and 500 for the sibling, but none for the kid inside. Remove
// hands the object back to the caller, who then has to delete it.
TEST(FrameTest, ChildrenLeaveTheLayoutOfTheFrameHoldingThem) {
  auto outer = MakeFrame(ORVRect(0, 0, 640, 480));
  ORVPlayerFrame* inner = MakeFrame(ORVRect(100, 100, 300, 300)).release();
  Kind* kid = new Kind(ORVRect(10, 20, 30, 40), kFixed, kFixed);
  Kind* sibling = new Kind(ORVRect(400, 20, 500, 40), kFixed, kFixed);
  inner->InsertAfter(kid, nullptr);
  outer->InsertAfter(inner, nullptr);
  outer->InsertAfter(sibling, nullptr);
  const std::vector<int32_t> outerX{0, 100, 300, 400, 500, 640};
  // The bases are the designed guide positions, counted from the frame's own left edge. The inner
  // frame spans 100..300 in its parent, yet its own guides run from 0 to 200.
  auto bases = [](ORVPlayerFrame& f) {
    std::vector<int32_t> out;
    for (const auto& g : f.GetLayoutManager()->GetXGuides()) out.push_back(g.base);
    return out;
  };
  ASSERT_EQ(bases(*outer), outerX);
  // Taken from the inner frame's subtree: the inner frame's layout lets it go.
  ASSERT_EQ(outer->Remove(kid, TRUE), kid);
  delete kid;
  EXPECT_EQ(bases(*outer), outerX);
  EXPECT_EQ(bases(*inner), (std::vector<int32_t>{0, 200}));
  ASSERT_EQ(outer->Remove(sibling, FALSE), sibling);
  delete sibling;
  EXPECT_EQ(bases(*outer), (std::vector<int32_t>{0, 100, 300, 640}));
}

TEST(FrameTest, CloneLaysOutLikeTheOriginal) {
  auto frame = MakeFrame(ORVRect(0, 0, 640, 480));
  frame->InsertAfter(new Kind(ORVRect(100, 50, 540, 300), kStretch, kStretch), nullptr);
  frame->InsertAfter(new Kind(ORVRect(540, 320, 600, 400), kFixed, kFixed), nullptr);
  frame->InsertAfter(ContentKind(ORVRect(0, 410, 640, 470), 90), nullptr);
  // The frame is resized before it is cloned, so its current rectangle differs from the designed
  // one. A clone that rebuilt its guides from the current rectangles would match here but drift
  // apart at the next size.
  frame->SetRect(ORVRect(10, 10, 850, 600));
  std::unique_ptr<ORVObject> copy(frame->Clone());
  auto* clone = dynamic_cast<ORVPlayerFrame*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->IsVisible());
  ASSERT_EQ(clone->GetChildCount(), 3);
  EXPECT_EQ(clone->GetRect(), frame->GetRect());
  EXPECT_EQ(ChildRects(*clone), ChildRects(*frame));
  // The three rectangles repeat the current size, shrink below the designed 640x480 and grow
  // beyond it. The clone is compared with the original at each step, so the test does not depend
  // on particular shares.
  for (const ORVRect& to : {ORVRect(10, 10, 850, 600), ORVRect(0, 0, 400, 300), ORVRect(5, 5, 1205, 905)}) {
    frame->SetRect(to);
    clone->SetRect(to);
    EXPECT_EQ(ChildRects(*clone), ChildRects(*frame));
  }
  EXPECT_EQ(clone->GetLayoutManager()->GetXGuides().size(), frame->GetLayoutManager()->GetXGuides().size());
  EXPECT_EQ(clone->GetFrameProperties()->rect, ORVRect(0, 0, 640, 480));
}

// ---- frames read from written publications

class FrameReadingTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterLayoutKinds(); }
  // Slot 0 of a written container is reached through an id of four zero bytes. It has to be open
  // before a frame or a holder reads from the file.
  static void OpenTop(ORVCompiledFile& file) {
    uint8_t id[4] = {0, 0, 0, 0};
    file.OpenFolder(id, 4, 0, 1, 1);
  }
};

// The frame is built with the class and number its record was written under. Reading alone places
// the children, at their designed positions plus the frame's origin of (50, 40), before any
// SetRect.
TEST_F(FrameReadingTest, ChildrenReadFromTheFileEnterTheLayout) {
  w::Container c;
  w::HotSpotRecord record = FrameRecord(ORVRect(50, 40, 690, 520));
  record.passThrough = 0x03;
  w::Folder& object = w::AddFrameObject(c.Slot(0), 7, record);
  w::AddGraphicalObject(object, 1, 90, 1, KindRecord(ORVRect(100, 50, 540, 300), kStretch));
  w::AddGraphicalObject(object, 1, 90, 2, KindRecord(ORVRect(540, 320, 600, 400), kFixed));
  orv::test::OpenedCopy opened(c.Serialise());
  ASSERT_TRUE(opened.opened);
  OpenTop(opened.file);
  ORVPlayerFrame frame(kFrameClass, 7);
  frame.Read(opened.file);
  EXPECT_EQ(frame.GetFrameProperties()->rect, ORVRect(50, 40, 690, 520));
  EXPECT_EQ(frame.GetFrameProperties()->passThrough, 0x03u);
  ASSERT_EQ(frame.GetChildCount(), 2);
  const auto& x = frame.GetLayoutManager()->GetXGuides();
  // Two children and the frame's two edges would give six guides, but the first child's right and
  // the second's left are both at 540 and share one: 0, 100, 540, 600, 640.
  ASSERT_EQ(x.size(), 5u);
  EXPECT_EQ(x[3].kind,
            ORVGraphicalObjectContainerManager::kOffset);  // the fixed child's right
  EXPECT_EQ(ChildRects(frame), (std::vector<ORVRect>{ORVRect(150, 90, 590, 340), ORVRect(590, 360, 650, 440)}));
  frame.SetRect(ORVRect(50, 40, 690, 520));
  frame.SetRect(ORVRect(50, 40, 890, 520));
  // 200 over 100, 440 and 40 of 580: 34, 152, 14.
  EXPECT_EQ(ChildRects(frame), (std::vector<ORVRect>{ORVRect(184, 90, 776, 340), ORVRect(776, 360, 836, 440)}));
}

// The damaged frame comes first on purpose: frame 2 arriving with its child shows that reading
// goes on in the right folder after the failure. The skipped count of 1 tells a dropped record
// from one that was never found.
TEST_F(FrameReadingTest, DamagedFrameRecordDropsOnlyThatFrame) {
  w::Container c;
  w::Folder& top = c.Slot(0);
  w::HotSpotRecord cut = FrameRecord(ORVRect(0, 0, 100, 100));
  cut.keep = 0;  // ends before the pass-through byte
  w::AddFrameObject(top, 1, cut);
  w::Folder& good = w::AddFrameObject(top, 2, FrameRecord(ORVRect(0, 0, 100, 100)));
  w::AddGraphicalObject(good, 1, 90, 3, KindRecord(ORVRect(10, 10, 20, 20), kFixed));
  orv::test::OpenedCopy opened(c.Serialise());
  ASSERT_TRUE(opened.opened);
  OpenTop(opened.file);
  Holder holder;
  holder.ReadChildren(opened.file);
  ASSERT_EQ(holder.GetChildCount(), 1);
  auto* frame = dynamic_cast<ORVPlayerFrame*>(holder.ChildAt(0));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->code.number, 2);
  EXPECT_EQ(frame->GetChildCount(), 1);
  EXPECT_EQ(opened.file.GetSkipped(), 1);
}

}  // namespace
