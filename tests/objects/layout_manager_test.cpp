// The guide-line layout: guides from the children's edges, their kinds, the
// shares of a new size, content heights, and the index bookkeeping of
// insertions and removals (checked against a layout built from scratch).
#include "objects/layout_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <vector>

#include "runtime/page.h"
#include "runtime/page_instance.h"
#include "tests/objects/layout_test_kind.h"

namespace {

using namespace layout_test;
using Manager = ORVGraphicalObjectContainerManager;

std::vector<int32_t> Bases(const std::vector<Manager::Guide>& guides) {
  std::vector<int32_t> out;
  for (const auto& g : guides) out.push_back(g.base);
  return out;
}

std::vector<int32_t> Kinds(const std::vector<Manager::Guide>& guides) {
  std::vector<int32_t> out;
  for (const auto& g : guides) out.push_back(g.kind);
  return out;
}

// The positions of the last layout. They move with Resize, while `base` keeps the place from the
// record, so a test can read both from one guide list.
std::vector<int32_t> Computed(const std::vector<Manager::Guide>& guides) {
  std::vector<int32_t> out;
  for (const auto& g : guides) out.push_back(g.computed);
  return out;
}

// A 640 x 480 container with its layout built, children added through
// Add (as a page or frame adds them).
struct Layout {
  // The layout is built while the holder is still empty, so it starts with just the container's
  // two edges in each direction; each child then arrives through Add and takes the incremental
  // path.
  explicit Layout(int32_t width = 640, int32_t height = 480) : manager(&holder) {
    manager.Build(ORVRect(0, 0, width, height));
  }
  template <typename K>
  K* Add(K* kid) {
    // The child has to stand in the holder before the manager hears of it, because content
    // dependencies name children by position. A null sibling appends, so children keep the order
    // in which they were added.
    holder.InsertAfter(kid, nullptr);
    manager.AddObject(kid, TRUE);
    return kid;
  }
  void Remove(ORVGraphicalObject* kid) {
    // The reverse of Add: FALSE leaves the child alive, so RemoveObject can still be given it, and
    // only then is it deleted.
    holder.Remove(kid, FALSE);
    manager.RemoveObject(kid);
    delete kid;
  }
  // Declared before the manager, which is constructed with its address, and therefore also
  // destroyed after it.
  Holder holder;
  Manager manager;
};

TEST(LayoutManagerTest, StretchableChildTakesItsSharesOfTheExtraWidth) {
  Layout l;
  Kind* kid = l.Add(new Kind(ORVRect(100, 50, 540, 300), kStretch, kStretch));
  // A reference to the manager's own guides, so the checks after Resize read the new positions
  // through the same name.
  const auto& x = l.manager.GetXGuides();
  EXPECT_EQ(Bases(x), (std::vector<int32_t>{0, 100, 540, 640}));
  EXPECT_EQ(Kinds(x), (std::vector<int32_t>{Manager::kFixed, Manager::kProportional, Manager::kProportional,
                                            Manager::kProportional}));
  // The sum of the gaps that can grow: 100 + 440 + 100. Each gap takes its part of what is still
  // left over, so rounding losses pass on to the last gap and the right edge lands exactly on 840.
  EXPECT_EQ(l.manager.GetXStretch(), 640);
  l.manager.Resize(ORVRect(0, 0, 840, 480));
  // 200 x 100 / 640 = 31, then 169 x 440 / 540 = 137; the edge takes 32.
  EXPECT_EQ(Computed(x), (std::vector<int32_t>{0, 131, 708, 840}));
  EXPECT_EQ(kid->GetRect(), ORVRect(131, 50, 708, 300));
  EXPECT_TRUE(l.manager.IsWidthStretchable());
}

TEST(LayoutManagerTest, FixedSizeChildKeepsItsSize) {
  Layout l;
  Kind* kid = l.Add(new Kind(ORVRect(100, 50, 300, 200), kFixed, kFixed));
  const auto& x = l.manager.GetXGuides();
  // Fatal on a mismatch, since the lines below index guide 2.
  ASSERT_EQ(Bases(x), (std::vector<int32_t>{0, 100, 300, 640}));
  // The right edge hangs on the left one at a distance of 200 and takes no share itself, so only
  // 100 + 340 = 440 of the width stretches.
  EXPECT_EQ(x[2].kind, Manager::kOffset);
  EXPECT_EQ(x[2].reference, 1);
  EXPECT_EQ(x[2].offset, 200);
  EXPECT_EQ(l.manager.GetYGuides()[2].kind, Manager::kOffset);
  l.manager.Resize(ORVRect(0, 0, 840, 680));
  // The gaps 100 and 340 share the extra 200: 45, then 155; 50 and 280
  // share 200 in Y: 30, then 170.
  EXPECT_EQ(kid->GetRect(), ORVRect(145, 80, 345, 230));
}

TEST(LayoutManagerTest, SharedEdgeGuideLastsUntilItsLastUserLeaves) {
  Layout l;
  Kind* a = l.Add(new Kind(ORVRect(100, 10, 200, 50), kStretch, kStretch));
  Kind* b = l.Add(new Kind(ORVRect(100, 60, 300, 90), kStretch, kStretch));
  EXPECT_EQ(Bases(l.manager.GetXGuides()), (std::vector<int32_t>{0, 100, 200, 300, 640}));
  // Equal edges give one guide, so both children hold the same index for 100.
  EXPECT_EQ(a->Guides().left, b->Guides().left);
  l.Remove(a);
  EXPECT_EQ(Bases(l.manager.GetXGuides()), (std::vector<int32_t>{0, 100, 300, 640}));
  // Guide 100 stays because b still uses it. Guide 200 goes, so every index behind it drops by
  // one: b's right edge from 3 to 2, the container's right edge from 4 to 3.
  EXPECT_EQ(b->Guides().left, 1);
  EXPECT_EQ(b->Guides().right, 2);
  EXPECT_EQ(l.manager.GetRightGuide(), 3);
  l.Remove(b);
  // The container's own edges remain even when no child uses them.
  EXPECT_EQ(Bases(l.manager.GetXGuides()), (std::vector<int32_t>{0, 640}));
  EXPECT_EQ(Bases(l.manager.GetYGuides()), (std::vector<int32_t>{0, 480}));
  EXPECT_EQ(l.manager.GetRightGuide(), 1);
  EXPECT_EQ(l.manager.GetBottomGuide(), 1);
}

TEST(LayoutManagerTest, ContentHeightPushesTheGuidesBelowDown) {
  Layout l;
  // The record gives 200, the content needs 300.
  Kind* text = l.Add(ContentKind(ORVRect(0, 100, 640, 300), 300));
  Kind* below = l.Add(new Kind(ORVRect(0, 350, 640, 400), kFixed, kFixed));
  EXPECT_TRUE(l.manager.HasContentHeight());
  // The Y guides are 0, 100, 300, 350, 400 and 480, so index 2 is the text's bottom edge.
  EXPECT_EQ(l.manager.GetYGuides()[2].kind, Manager::kContentHeight);
  // The content needs 100 more than the record gives, which moves every guide from 300 down by 100
  // and the bottom edge from 480 to 580.
  EXPECT_EQ(l.manager.GetContentHeight(640), 580);
  // One more than the laid-out width.
  EXPECT_EQ(text->widthsAsked.back(), 641);
  // With the height just asked for, the content uses up the whole extra 100 and no gap has a share
  // to take.
  l.manager.Resize(ORVRect(0, 0, 640, 580));
  EXPECT_EQ(text->GetRect(), ORVRect(0, 100, 640, 400));
  EXPECT_EQ(below->GetRect(), ORVRect(0, 450, 640, 500));
  EXPECT_EQ(l.manager.GetContentHeight(640), 580);
}

TEST(LayoutManagerTest, ResizeToTheLastSizeOnlyPlacesTheChildrenAgain) {
  Layout l;
  Kind* text = l.Add(ContentKind(ORVRect(0, 100, 320, 300), 300));
  Kind* kid = l.Add(new Kind(ORVRect(100, 320, 540, 400), kStretch, kStretch));
  l.manager.Resize(ORVRect(0, 0, 840, 580));
  ORVRect placed = kid->GetRect();
  size_t asked = text->widthsAsked.size();
  // A deliberately wrong rectangle, so that the next check can only pass if Resize really places
  // the child again.
  kid->SetRect(ORVRect(1, 1, 2, 2));
  // Still 840 x 580, only moved by (10, 20). The computed guides are reused, the content is not
  // asked again, and just the offset is added.
  l.manager.Resize(ORVRect(10, 20, 850, 600));
  EXPECT_EQ(text->widthsAsked.size(), asked);
  EXPECT_EQ(kid->GetRect(), placed.Offset(10, 20));
  // The same width asks nothing either.
  l.manager.GetContentHeight(840);
  EXPECT_EQ(text->widthsAsked.size(), asked);
}

TEST(LayoutManagerTest, AddingAfterAResizeLaysOutAgainAtTheSameSize) {
  Layout l;
  Kind* a = l.Add(new Kind(ORVRect(100, 50, 540, 300), kStretch, kStretch));
  l.manager.Resize(ORVRect(0, 0, 840, 480));
  l.Add(new Kind(ORVRect(10, 10, 20, 20), kFixed, kFixed));
  EXPECT_EQ(a->GetRect(), ORVRect(100, 50, 540, 300));  // back at the record's place
  // The size equals that of the last Resize, yet the guides have changed since, so the shortcut
  // for an unchanged size must not apply here.
  l.manager.Resize(ORVRect(0, 0, 840, 480));
  // 200 over the gaps 10, 80, 440 and 100 of 630: 3, 25, 140, 32.
  EXPECT_EQ(a->GetRect(), ORVRect(128, 50, 708, 300));
}

TEST(LayoutManagerTest, CopyHasItsOwnGuides) {
  Layout l;
  l.Add(ContentKind(ORVRect(0, 100, 640, 300), 300));
  Holder other;
  // The new layout belongs to a holder without children, so what it knows about guides and
  // dependencies can only come from the source layout.
  Manager copy(&other, l.manager);
  ASSERT_EQ(copy.GetYGuides().size(), l.manager.GetYGuides().size());
  EXPECT_EQ(copy.GetYGuides()[2].dependencies.size(), 1u);
  EXPECT_TRUE(copy.HasContentHeight());
  // The children go without RemoveObject, so their guides stay and index 2 can still be read;
  // Rebuild has to find out for itself that no child is left to depend on.
  l.holder.DeleteChildren();
  l.manager.Rebuild();
  EXPECT_TRUE(l.manager.GetYGuides()[2].dependencies.empty());
  EXPECT_EQ(copy.GetYGuides()[2].dependencies.size(), 1u);
  // The factory function given an existing layout yields a copy of it, dependencies included,
  // which the caller owns.
  std::unique_ptr<ORVContainerLayout> made(MakeGraphicalLayout(&other, &copy));
  auto* madeCopy = dynamic_cast<Manager*>(made.get());
  ASSERT_NE(madeCopy, nullptr);
  EXPECT_EQ(madeCopy->GetYGuides()[2].dependencies.size(), 1u);
}

// Damaged or unusual rectangles: the layout neither reads outside its
// guides nor lets a guide follow itself.
TEST(LayoutManagerTest, OddRectanglesStayInsideTheGuides) {
  struct Case {
    const char* name;
    ORVRect rect;
    int32_t horizontal, vertical;
  };
  // The extreme cases span 2^32 - 1 from edge to edge, more than an int32_t holds, so they
  // exercise the differences between guides as well as their order.
  const Case cases[] = {
      {"inverted", ORVRect(500, 400, 100, 50), kFixed, kFixed},
      {"left of and above the container", ORVRect(-50, -20, 100, 80), kFixed, kFixed},
      {"zero size", ORVRect(200, 200, 200, 200), kFixed, kFixed},
      {"extreme edges", ORVRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), kStretch, kStretch},
      {"extreme fixed", ORVRect(INT32_MIN, 0, INT32_MAX, 10), kFixed, kFixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout l;
    Kind* other = l.Add(new Kind(ORVRect(10, 10, 600, 470), kStretch, kStretch));
    Kind* kid = l.Add(new Kind(c.rect, c.horizontal, c.vertical));
    const auto& x = l.manager.GetXGuides();
    const auto& y = l.manager.GetYGuides();
    // The container's edges are looked up through their indices because a child may lie outside:
    // with a left edge of -50, guide 0 is the child's and the container's left edge comes later.
    EXPECT_EQ(x[size_t(l.manager.GetLeftGuide())].base, 0);
    EXPECT_EQ(x[size_t(l.manager.GetRightGuide())].base, 640);
    EXPECT_EQ(y[size_t(l.manager.GetTopGuide())].base, 0);
    EXPECT_EQ(y[size_t(l.manager.GetBottomGuide())].base, 480);
    EXPECT_EQ(x[size_t(kid->Guides().left)].base, c.rect.left);
    EXPECT_EQ(x[size_t(kid->Guides().right)].base, c.rect.right);
    // Every guide follows one computed before it.
    for (const auto* guides : {&x, &y})
      for (size_t i = 0; i < guides->size(); ++i) {
        const Manager::Guide& g = (*guides)[i];
        if (g.kind == Manager::kOffset || g.kind == Manager::kProportional) {
          EXPECT_LT(g.reference, int32_t(i));
        }
      }
    // No result is checked for these two calls; they run the arithmetic over the odd guides, and
    // the checks after the removal show that nothing of it stays behind.
    l.manager.Resize(ORVRect(0, 0, 1024, 768));
    l.manager.GetContentHeight(2000);
    l.Remove(kid);
    EXPECT_EQ(Bases(x), (std::vector<int32_t>{0, 10, 600, 640}));
    EXPECT_EQ(Bases(y), (std::vector<int32_t>{0, 10, 470, 480}));
    // Once the child outside the container is gone, its guides are too, and the left edge is back
    // at index 0.
    EXPECT_EQ(l.manager.GetLeftGuide(), 0);
    l.manager.Resize(ORVRect(0, 0, 840, 480));
    EXPECT_EQ(other->GetRect().left, 13);  // 200 x 10 / 640
    l.Remove(other);
    EXPECT_EQ(Bases(x), (std::vector<int32_t>{0, 640}));
  }
}

TEST(LayoutManagerTest, ZeroHeightFixedChildOverAContentGuideIsLeftOut) {
  Layout l;
  l.Add(ContentKind(ORVRect(0, 100, 640, 300), 300));
  // Top and bottom share the guide at 300. A fixed bottom edge is normally an offset from its top
  // guide, which here would make the guide follow itself, so it stays the text's content guide and
  // the line simply moves with it to 400.
  Kind* line = l.Add(new Kind(ORVRect(0, 300, 640, 300), kFixed, kFixed));
  EXPECT_EQ(l.manager.GetYGuides()[2].kind, Manager::kContentHeight);
  EXPECT_EQ(l.manager.GetContentHeight(640), 580);
  l.manager.Resize(ORVRect(0, 0, 640, 580));
  EXPECT_EQ(line->GetRect(), ORVRect(0, 400, 640, 400));
}

TEST(LayoutManagerTest, ContentChildMovedAwayFromItsPlaceCountsAsNone) {
  Layout l;
  Kind* text = l.Add(ContentKind(ORVRect(0, 100, 640, 300), 300));
  l.holder.InsertAfter(new Holder, nullptr);  // not a graphical object
  // The dependency names position 0, where a non-graphical child now stands.
  l.holder.MoveTo(text, -1);
  // The child found at position 0 cannot give a content height, so the guide is computed with a
  // height of -1 from the text's top edge.
  l.manager.Compute(700, -1, TRUE);
  const auto& y = l.manager.GetYGuides();
  EXPECT_EQ(y[2].computed, y[1].computed - 1);
  // Moving a child in the holder does not tell the manager; Rebuild looks up the positions again,
  // and the text's 300 pixels count once more.
  l.manager.Rebuild();
  EXPECT_EQ(l.manager.GetContentHeight(640), 580);
}

// ---- randomised: insertions and removals in any order end where a layout
// built from scratch over the same children starts.

struct Snapshot {
  std::vector<std::vector<int32_t>> guides;
  std::vector<ORVRect> rects;
  std::vector<std::vector<int32_t>> indices;
  std::vector<int32_t> flags;
  bool operator==(const Snapshot& o) const {
    return guides == o.guides && rects == o.rects && indices == o.indices && flags == o.flags;
  }
};

Snapshot Take(Manager& m, Holder& holder) {
  Snapshot s;
  for (const auto* guides : {&m.GetXGuides(), &m.GetYGuides()})
    for (const auto& g : *guides) {
      // Six fixed fields, then two per dependency, so guides that differ in the number of their
      // dependencies also compare unequal.
      std::vector<int32_t> row{g.base, g.kind, g.reference, g.offset, g.computed, g.current};
      for (const auto& d : g.dependencies) {
        row.push_back(d.topGuide);
        row.push_back(d.childIndex);
      }
      s.guides.push_back(row);
    }
  for (int32_t i = 0; i < holder.GetChildCount(); ++i)
    if (auto* kid = dynamic_cast<Kind*>(holder.ChildAt(i))) {
      s.rects.push_back(kid->GetRect());
      s.indices.push_back({kid->Guides().left, kid->Guides().right, kid->Guides().top, kid->Guides().bottom});
    }
  s.flags = {m.GetLeftGuide(),     m.GetRightGuide(),        m.GetTopGuide(),
             m.GetBottomGuide(),   m.IsWidthStretchable(),   m.IsHeightStretchable(),
             m.HasContentHeight(), int32_t(m.GetXStretch()), int32_t(m.GetYStretch())};
  return s;
}

TEST(LayoutManagerRandomTest, AddingAndRemovingMatchesABuildFromScratch) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    // Gives 0 to n - 1, so n must be above zero; every draw from `inside` comes after a check that
    // it is not empty.
    auto pick = [&](int32_t n) { return int32_t(rng() % uint32_t(n)); };
    // Edges on a coarse grid, so that children share guides; some outside
    // the container, some inverted or empty.
    auto coordinate = [&](int32_t extent) { return -80 + 40 * pick(extent / 40 + 5); };
    const ORVRect container(0, 0, 640, 480);
    Holder holder;
    Manager m(&holder);
    m.Build(container);
    // Pointers for picking only, in order of insertion and not of position; the holder owns the
    // children.
    std::vector<ORVRecursiveObjectContainer*> inside;
    for (int step = 0; step < 80; ++step) {
      if (inside.empty() || pick(10) < 6) {
        ORVRecursiveObjectContainer* child;
        // About one child in twelve is not graphical. It adds no guides but takes up a position,
        // which shifts the child index of dependencies behind it.
        if (pick(12) == 0) {
          child = new Holder;
        } else {
          // X edges run from -80 to 720 and Y edges from -80 to 560 in steps of 40. Opposite edges
          // are drawn independently, which is how inverted and empty rectangles arise.
          ORVRect r(coordinate(640), coordinate(480), coordinate(640), coordinate(480));
          auto* kid = new Kind(r, pick(3), pick(3));
          int32_t extra = pick(120);
          // The height depends on the width, so an answer kept from an earlier width would show
          // up: 641 adds 12, 640 adds 11. `extra` is captured by value because the function
          // outlives this step.
          kid->contentHeight = [extra](int32_t width) { return extra + width % 37; };
          child = kid;
        }
        if (inside.empty() || pick(2) == 0)
          holder.InsertAfter(child, nullptr);
        else
          holder.InsertBefore(child, inside[size_t(pick(int32_t(inside.size())))]);
        inside.push_back(child);
        m.AddObject(dynamic_cast<ORVObject*>(child), TRUE);
      } else {
        size_t at = size_t(pick(int32_t(inside.size())));
        ORVRecursiveObjectContainer* child = inside[at];
        inside.erase(inside.begin() + long(at));
        holder.Remove(child, FALSE);
        m.RemoveObject(dynamic_cast<ORVObject*>(child));
        delete child;
      }
      // Widths from 320 to 1119 and heights from 240 to 839, so the container shrinks as well as
      // grows.
      ORVRect size(0, 0, 320 + pick(800), 240 + pick(600));
      m.GetContentHeight(size.right);
      m.Resize(size);
      // Taken before the second layout exists: both work on the same children, and building and
      // resizing `scratch` overwrites their rectangles and guide indices.
      Snapshot incremental = Take(m, holder);
      Manager scratch(&holder);
      scratch.Build(container);
      // The same calls in the same order as for `m`, since the snapshot also compares the computed
      // and current positions they leave.
      scratch.GetContentHeight(size.right);
      scratch.Resize(size);
      // Stops at the first difference. The children now carry the indices from `scratch`, and `m`
      // can go on with them only if they equal its own.
      ASSERT_TRUE(incremental == Take(scratch, holder)) << "step " << step;
    }
  }
}

// ---- page instances lay their objects out through the layout they are given.

class PageLayoutTest : public ::testing::Test {
 protected:
  // The factory is shared by all containers and has to be set before the page is constructed, so
  // that the page's layout is a Manager.
  void SetUp() override { ORVContainerLayout::SetFactory(MakeGraphicalLayout); }
  // Cleared again so that tests outside this fixture do not inherit it.
  void TearDown() override { ORVContainerLayout::SetFactory(nullptr); }
};

TEST_F(PageLayoutTest, PageShownInAViewOfAnotherSizeLaysItsObjectsOut) {
  ORVPlayerPage page(orv::classid::kPage, 1);
  page.GetPageProperties()->pageRect = ORVRect(0, 0, 640, 480);
  page.GetLayoutManager()->Build(page.GetPageProperties()->pageRect);
  auto* stretched = new Kind(ORVRect(100, 50, 540, 300), kStretch, kStretch);
  auto* fixed = new Kind(ORVRect(540, 320, 600, 400), kFixed, kFixed);
  // The page passes its insertions on to its layout itself, so no AddObject call is needed here.
  page.InsertAfter(stretched, nullptr);
  page.InsertAfter(fixed, nullptr);
  EXPECT_EQ(stretched->GetRect(), ORVRect(100, 50, 540, 300));
  EXPECT_TRUE(page.IsWidthStretchable());
  page.SetLayoutRect(ORVRect(0, 0, 840, 480));
  // The gaps 100, 440 and 40 of 580 share 200: 34, 152, 14.
  EXPECT_EQ(stretched->GetRect(), ORVRect(134, 50, 726, 300));
  // Its left edge shares guide 540 with the stretched child's right edge, so the two still touch
  // at 726.
  EXPECT_EQ(fixed->GetRect(), ORVRect(726, 320, 786, 400));

  // A second view's copy lays out its clones on its own.
  ORVPageInstanceCopy copy(&page);
  ASSERT_EQ(copy.GetChildCount(), 2);
  auto* clone = dynamic_cast<Kind*>(copy.ChildAt(0));
  ASSERT_NE(clone, nullptr);
  // The clone is laid out from the record's 640, not from the 840 the page currently shows.
  copy.SetLayoutRect(ORVRect(0, 0, 1280, 480));
  EXPECT_EQ(stretched->GetRect(), ORVRect(134, 50, 726, 300));
  // 640 shared: 110, then 485.
  EXPECT_EQ(clone->GetRect(), ORVRect(210, 50, 1135, 300));

  page.Remove(fixed, FALSE);
  delete fixed;
  // Guides 540 and 600 were both used by the removed child; 540 survives because the stretched
  // child still ends there.
  EXPECT_EQ(Bases(dynamic_cast<Manager*>(page.GetLayoutManager())->GetXGuides()),
            (std::vector<int32_t>{0, 100, 540, 640}));
}

}  // namespace
