/*
 * Lays out a container's graphical children by turning their edges into guide lines, one list per
 * axis sorted by position, and moving the guides. Build and AddObject enter the edges, Rebuild
 * decides how each guide follows the ones before it, and Resize computes new positions and writes
 * them to the children. A guide's base is its design position, computed is the latest calculation,
 * and current is what the children's rectangles are taken from. Children hold indices into the
 * lists, so every insertion or removal shifts those indices. Widths are computed before heights,
 * because a content height depends on the width.
 */
#include "objects/layout_manager.h"

#include <algorithm>

#include "objects/graphical_object.h"
#include "runtime/object_container.h"

namespace {

using Guide = ORVGraphicalObjectContainerManager::Guide;

ORVGraphicalObject* AsGraphical(ORVRecursiveObjectContainer* c) { return dynamic_cast<ORVGraphicalObject*>(c); }

// The child's two indices on one axis.
int32_t& LowIndex(ORVGuideIndices& g, bool x) { return x ? g.left : g.top; }
int32_t& HighIndex(ORVGuideIndices& g, bool x) { return x ? g.right : g.bottom; }

bool InRange(const std::vector<Guide>& guides, int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(guides.size());
}

// Calls f(child, index among all children) for every graphical child, in
// container order.
template <typename F>
void ForEachGraphical(ORVRecursiveObjectContainer* container, F f) {
  if (!container) return;
  ORVContainerIterator it(container);
  if (!it.Acquire()) return;
  // Counts the children that are not graphical too, so the index can be given to ChildAt later.
  int32_t index = 0;
  for (auto* c = container->First(it.Index(), FALSE, nullptr); c;
       c = container->Next(it.Index(), FALSE, nullptr), ++index)
    if (ORVGraphicalObject* g = AsGraphical(c)) f(g, index);
}

// The index must be at least 1. The subtraction is done in 64 bits because two 32-bit positions
// can lie further apart than 32 bits hold.
int64_t Gap(const std::vector<Guide>& guides, int32_t index) {
  return int64_t(guides[size_t(index)].base) - guides[size_t(index - 1)].base;
}

// extra x gap / remaining, truncated; the product of two 33-bit values needs
// more than 64 bits, the result never does (gap <= remaining).
int64_t Share(int64_t extra, int64_t gap, int64_t remaining) {
  if (remaining == 0) return 0;
  return static_cast<int64_t>(static_cast<__int128>(extra) * gap / remaining);
}

// One guide's position from the fixed, offset and proportional rules;
// extra and remaining are consumed by proportional guides.
void ComputeGuide(std::vector<Guide>& guides, size_t i, int64_t& extra, int64_t& remaining) {
  Guide& g = guides[i];
  switch (g.kind) {
    case ORVGraphicalObjectContainerManager::kFixed:
      g.computed = g.base;
      break;
    case ORVGraphicalObjectContainerManager::kOffset:
      g.computed = ClampToInt32(int64_t(g.offset) + guides[size_t(g.reference)].computed);
      break;
    // With bases 0, 20, 120, 200, a rigid child from 20 to 120 and a new width of 300, extra and
    // remaining are both 100. Guide 1 gets 20 and lands at 40, guide 2 follows at 140, and guide 3
    // gets the other 80 and lands at 300.
    case ORVGraphicalObjectContainerManager::kProportional: {
      int64_t gap = int64_t(g.base) - guides[size_t(g.reference)].base;
      int64_t share = Share(extra, gap, remaining);
      g.computed = ClampToInt32(int64_t(g.offset) + guides[size_t(g.reference)].computed + share);
      // Taking each share off leaves the rounding to the last proportional guide: 10 over three
      // gaps of 5 gives 3, 3 and 4, so nothing is lost.
      extra -= share;
      remaining -= gap;
      break;
    }
    default:
      break;
  }
}

}  // namespace

ORVGraphicalObjectContainerManager::ORVGraphicalObjectContainerManager(ORVRecursiveObjectContainer* c) : container(c) {}

// The guide indices live in the children, not here, so the copied guides fit only children whose
// indices match. The container and layout rectangles and the cached width and content height are
// not carried over.
ORVGraphicalObjectContainerManager::ORVGraphicalObjectContainerManager(ORVRecursiveObjectContainer* c,
                                                                       const ORVGraphicalObjectContainerManager& other)
    : container(c),
      leftGuide(other.leftGuide),
      rightGuide(other.rightGuide),
      topGuide(other.topGuide),
      bottomGuide(other.bottomGuide),
      xGuides(other.xGuides),
      yGuides(other.yGuides),
      xSeen(other.xSeen),
      ySeen(other.ySeen),
      hasContentGuides(other.hasContentGuides),
      xStretch(other.xStretch),
      yStretch(other.yStretch),
      lastSizeWidth(other.lastSizeWidth),
      lastSizeHeight(other.lastSizeHeight) {}

void ORVGraphicalObjectContainerManager::Build(const ORVRect& rect) {
  containerRect = layoutRect = rect;
  // Guides are relative to the container, while children are placed from layoutRect. Inside a
  // graphical parent at (100, 50) the origin therefore moves by that amount.
  if (ORVGraphicalObject* parent = AsGraphical(container ? container->GetParent() : nullptr)) {
    const ORVRect& at = parent->GetRect();
    layoutRect = rect.MovedBy(at.left, at.top);
  }
  BuildGuides();
}

void ORVGraphicalObjectContainerManager::BuildGuides() {
  xGuides.clear();
  yGuides.clear();
  lastWidth = lastContentHeight = -1;
  // Cleared before the first insertion, because inserting shifts every index that is not negative
  // and a stale one would be shifted along.
  leftGuide = rightGuide = topGuide = bottomGuide = -1;
  leftGuide = GuideAt(kX, 0);
  rightGuide = GuideAt(kX, containerRect.Width());
  topGuide = GuideAt(kY, 0);
  bottomGuide = GuideAt(kY, containerRect.Height());
  // All children are reset before any is entered; otherwise the insertions for one child would
  // shift the old indices of those after it.
  ForEachGraphical(container, [](ORVGraphicalObject* g, int32_t) { g->Guides() = ORVGuideIndices(); });
  ForEachGraphical(container, [this](ORVGraphicalObject* g, int32_t) { EnterGuides(g); });
  Rebuild();
  PlaceAtBase();
}

void ORVGraphicalObjectContainerManager::AddObject(ORVObject* child, BOOL rebuild) {
  ORVGraphicalObject* g = AsGraphical(child);
  if (!g) {
    // No guides, but the children after it moved one position on: the
    // content dependencies name children by position.
    if (rebuild) Rebuild();
    return;
  }
  EnterGuides(g);
  // Without a rebuild the new guides stay unclassified and the stored references out of date, so a
  // Rebuild must come before the next computation.
  if (rebuild) Rebuild();
  // Adding a child puts all children back at their design positions until the next Resize.
  PlaceAtBase();
}

void ORVGraphicalObjectContainerManager::EnterGuides(ORVGraphicalObject* g) {
  ORVRect r = g->GetPropertiesRect();
  ORVGuideIndices& indices = g->Guides();
  indices = ORVGuideIndices();
  // Each index is set before the next edge is entered, so an insertion
  // before it (an inverted rectangle) moves it with the others.
  indices.left = GuideAt(kX, r.left, g);
  indices.right = GuideAt(kX, r.right, g);
  indices.top = GuideAt(kY, r.top, g);
  indices.bottom = GuideAt(kY, r.bottom, g);
}

void ORVGraphicalObjectContainerManager::PlaceAtBase() {
  for (Guide& guide : xGuides) guide.current = guide.base;
  for (Guide& guide : yGuides) guide.current = guide.base;
  // The guides no longer stand where the last size put them: the next
  // resize must compute again even at the same size.
  lastSizeWidth = lastSizeHeight = -1;
  ApplyAll();
}

void ORVGraphicalObjectContainerManager::RemoveObject(ORVObject* child) {
  ORVGraphicalObject* g = AsGraphical(child);
  if (!g) {
    Rebuild();
    return;
  }
  // A guide goes only if no other child and no container edge uses it. If both edges share one
  // guide, removing it sets the high index to -1, so it is not erased twice.
  for (Axis axis : {kX, kY}) {
    bool x = axis == kX;
    ORVGuideIndices& indices = g->Guides();
    // The low edge first; removing it moves or clears the high index with it.
    for (int32_t* index : {&LowIndex(indices, x), &HighIndex(indices, x)})
      if (InRange(GuidesOf(axis), *index) && !GuideInUse(axis, *index, g)) RemoveGuide(axis, *index, g);
  }
  g->Guides() = ORVGuideIndices();
  Rebuild();
}

bool ORVGraphicalObjectContainerManager::GuideInUse(Axis axis, int32_t index, const ORVGraphicalObject* except) {
  bool x = axis == kX;
  // The container's own edges are kept even when no child touches them.
  if (index == (x ? leftGuide : topGuide) || index == (x ? rightGuide : bottomGuide)) return true;
  bool used = false;
  ForEachGraphical(container, [&](ORVGraphicalObject* g, int32_t) {
    if (g == except) return;
    ORVGuideIndices& indices = g->Guides();
    if (LowIndex(indices, x) == index || HighIndex(indices, x) == index) used = true;
  });
  return used;
}

// Equal positions share one guide, so the list stays sorted without duplicates. With 0, 50, 200,
// asking for 50 returns 1, while 80 is inserted at 2 and 200 moves to 3.
int32_t ORVGraphicalObjectContainerManager::GuideAt(Axis axis, int32_t c, ORVGraphicalObject* self) {
  std::vector<Guide>& guides = GuidesOf(axis);
  int32_t index = 0;
  for (; index < static_cast<int32_t>(guides.size()); ++index) {
    if (guides[size_t(index)].base == c) return index;
    if (guides[size_t(index)].base > c) break;
  }
  InsertGuide(axis, index, c, self);
  return index;
}

void ORVGraphicalObjectContainerManager::InsertGuide(Axis axis, int32_t index, int32_t c, ORVGraphicalObject* self) {
  std::vector<Guide>& guides = GuidesOf(axis);
  Guide guide;
  guide.current = guide.base = guide.computed = c;
  guides.insert(guides.begin() + index, guide);
  if (axis == kX)
    lastWidth = -1;
  else
    lastContentHeight = -1;
  // Only the container's and the children's indices are shifted. References and dependencies
  // stored in the guides are not, and hold again only after Rebuild.
  ShiftIndices(axis, index, +1, self);
}

void ORVGraphicalObjectContainerManager::RemoveGuide(Axis axis, int32_t index, ORVGraphicalObject* self) {
  std::vector<Guide>& guides = GuidesOf(axis);
  guides.erase(guides.begin() + index);
  if (axis == kX)
    lastWidth = -1;
  else
    lastContentHeight = -1;
  ShiftIndices(axis, index, -1, self);
}

void ORVGraphicalObjectContainerManager::ShiftIndices(Axis axis, int32_t at, int32_t delta, ORVGraphicalObject* self) {
  bool x = axis == kX;
  // Inserting at `at` moves every index from it up; removing the guide at
  // `at` moves the ones above it down, and an index naming it names nothing.
  auto shift = [&](int32_t& index) {
    if (index < 0) return;
    // Inserting at 2 turns index 2 into 3 and leaves 1; removing at 2 turns 3 into 2, and 2 into
    // -1.
    if (delta > 0) {
      if (index >= at) ++index;
    } else if (index > at) {
      --index;
    } else if (index == at) {
      index = -1;
    }
  };
  // The low edges too: a child left of (or above) the container puts a
  // guide before them.
  shift(x ? leftGuide : topGuide);
  shift(x ? rightGuide : bottomGuide);
  auto shiftChild = [&](ORVGraphicalObject* g) {
    ORVGuideIndices& indices = g->Guides();
    shift(LowIndex(indices, x));
    shift(HighIndex(indices, x));
  };
  // self is left out here and shifted once afterwards, so the result is the same whether or not
  // the container already lists it.
  ForEachGraphical(container, [&](ORVGraphicalObject* g, int32_t) {
    if (g != self) shiftChild(g);
  });
  if (self) shiftChild(self);
}

void ORVGraphicalObjectContainerManager::Rebuild() {
  xSeen = ySeen = hasContentGuides = FALSE;
  xStretch = yStretch = 0;
  // Every guide, the first too: a removal can bring to the front a guide
  // that followed the one before it.
  for (std::vector<Guide>* guides : {&xGuides, &yGuides})
    for (Guide& guide : *guides) {
      guide.kind = kUnclassified;
      guide.reference = guide.offset = 0;
      guide.dependencies.clear();
    }
  // Container order matters: a right or bottom guide that one child has classified is mostly left
  // alone by later ones. What no child claims is settled by Finish.
  ForEachGraphical(container, [this](ORVGraphicalObject* g, int32_t index) {
    ClassifyX(g);
    ClassifyY(g, index);
  });
  Finish(kX);
  Finish(kY);
  // The classification changed: what was computed for the last width and
  // size no longer holds.
  lastWidth = lastContentHeight = -1;
  lastSizeWidth = lastSizeHeight = -1;
}

void ORVGraphicalObjectContainerManager::MakeOffsetRun(std::vector<Guide>& guides, int32_t first, int32_t last) {
  // Each guide hangs on its neighbour at its design distance, which keeps the whole span rigid:
  // bases 0, 10, 60 give offsets 10 and 50. first must be at least 1, and a run whose last is
  // smaller does nothing.
  for (int32_t i = first; i <= last; ++i) {
    Guide& guide = guides[size_t(i)];
    guide.reference = i - 1;
    guide.offset = ClampToInt32(Gap(guides, i));
    guide.kind = kOffset;
  }
}

void ORVGraphicalObjectContainerManager::ClassifyX(ORVGraphicalObject* child) {
  const ORVGuideIndices& indices = child->Guides();
  int32_t l = indices.left, r = indices.right;
  if (!InRange(xGuides, l) || !InRange(xGuides, r)) return;
  // A child reaching past the container's right edge counts as rigid whatever it answers. A
  // content-height child within it is left to the proportional rule, as a stretchable one is.
  bool content = child->HasContentHeight() && r <= rightGuide;
  bool stretch = !content && child->IsWidthStretchable() && r <= rightGuide;
  if (xGuides[size_t(r)].kind != kUnclassified || content || stretch) return;
  MakeOffsetRun(xGuides, l + 1, r);
}

void ORVGraphicalObjectContainerManager::ClassifyY(ORVGraphicalObject* child, int32_t childIndex) {
  const ORVGuideIndices& indices = child->Guides();
  int32_t t = indices.top, b = indices.bottom;
  if (!InRange(yGuides, t) || !InRange(yGuides, b)) return;
  // A bottom at or above the top would make its guide follow itself or a
  // guide computed after it.
  if (t >= b) return;
  bool content = child->HasContentHeight() && b <= bottomGuide;
  bool stretch = !content && child->IsHeightStretchable() && b <= bottomGuide;
  Guide& bottom = yGuides[size_t(b)];
  switch (bottom.kind) {
    case kContentHeight:
      if (content) {
        bottom.dependencies.push_back(Dependency{t, childIndex});
      } else if (!stretch) {
        // A rigid child takes the guide over from the content children and ties it straight to its
        // own top. The dependencies remain but are ignored, since they are read only for
        // content-height guides.
        bottom.reference = t;
        bottom.offset = ClampToInt32(int64_t(bottom.base) - yGuides[size_t(t)].base);
        bottom.kind = kOffset;
      }
      break;
    case kUnclassified:
      if (content) {
        // The guide will be placed by the lowest end among its content children, each recorded by
        // top guide and position in the container.
        bottom.dependencies.push_back(Dependency{t, childIndex});
        bottom.kind = kContentHeight;
      } else if (!stretch) {
        MakeOffsetRun(yGuides, t + 1, b);
      }
      break;
    default:
      break;
  }
}

void ORVGraphicalObjectContainerManager::Finish(Axis axis) {
  std::vector<Guide>& guides = GuidesOf(axis);
  BOOL& seen = axis == kX ? xSeen : ySeen;
  int64_t& stretch = axis == kX ? xStretch : yStretch;
  for (int32_t i = 0; i < static_cast<int32_t>(guides.size()); ++i) {
    Guide& guide = guides[size_t(i)];
    if (guide.kind == kUnclassified) {
      // The first guide has nothing before it to follow, so it stays at its base and anchors the
      // rest.
      if (i == 0) {
        guide.kind = kFixed;
      } else {
        int64_t gap = Gap(guides, i);
        guide.kind = kProportional;
        guide.reference = i - 1;
        guide.offset = ClampToInt32(gap);
        // The sum covers proportional gaps only; it is the total over which extra space is
        // divided.
        stretch += gap;
        seen = TRUE;
      }
    } else if (guide.kind == kContentHeight && axis == kY) {
      hasContentGuides = TRUE;
    }
  }
}

void ORVGraphicalObjectContainerManager::Resize(const ORVRect& rect) {
  layoutRect = rect;
  int32_t width = rect.Width(), height = rect.Height();
  // With the size unchanged only the origin can have moved, so the current guides are applied
  // again without computing.
  if (width == lastSizeWidth && height == lastSizeHeight) {
    ApplyAll();
    return;
  }
  Compute(width, height, FALSE);
  // Copying the results here, not while computing, lets GetContentHeight measure a width without
  // moving the guides the children stand on.
  for (Guide& guide : xGuides) guide.current = guide.computed;
  for (Guide& guide : yGuides) guide.current = guide.computed;
  ApplyAll();
  lastSizeWidth = width;
  lastSizeHeight = height;
}

int32_t ORVGraphicalObjectContainerManager::GetContentHeight(int32_t width) {
  // A height of -1 means none is given, so the content is measured without extra height.
  if (width != lastWidth) Compute(width, -1, FALSE);
  return lastContentHeight;
}

int32_t ORVGraphicalObjectContainerManager::Compute(int32_t width, int32_t height, BOOL forced) {
  bool widthChanged = width != lastWidth;
  if (widthChanged || forced) ComputeX(width);
  // A height equal to the last computed bottom needs no new pass, because the guides already end
  // there. A new width always needs one, as content heights may change with it.
  if ((height != lastContentHeight && height != -1) || widthChanged || forced) ComputeY(height);
  return lastContentHeight;
}

void ORVGraphicalObjectContainerManager::ComputeX(int32_t width) {
  lastWidth = width;
  if (!InRange(xGuides, rightGuide)) return;
  // Negative when the container is narrower than designed; the proportional gaps then shrink.
  int64_t extra = int64_t(width) - xGuides[size_t(rightGuide)].base;
  int64_t remaining = xStretch;
  for (size_t i = 0; i < xGuides.size(); ++i) ComputeGuide(xGuides, i, extra, remaining);
}

int32_t ORVGraphicalObjectContainerManager::ContentHeightOf(int32_t childIndex) {
  // The index names whatever child stands there now: after a change of
  // order it may not be a graphical one.
  ORVGraphicalObject* child = AsGraphical(container ? container->ChildAt(childIndex) : nullptr);
  if (!child) return -1;
  const ORVGuideIndices& indices = child->Guides();
  if (!InRange(xGuides, indices.left) || !InRange(xGuides, indices.right)) return -1;
  // Both edge columns count, so guides at 20 and 119 make a width of 100. The computed positions
  // are read, which is why ComputeX must have run for this width.
  int64_t width = int64_t(xGuides[size_t(indices.right)].computed) - xGuides[size_t(indices.left)].computed + 1;
  return child->GetContentHeight(ClampToInt32(width));
}

int32_t ORVGraphicalObjectContainerManager::ComputeY(int32_t height) {
  if (!InRange(yGuides, bottomGuide)) {
    lastContentHeight = -1;
    return lastContentHeight;
  }
  int64_t extra = height == -1 ? 0 : int64_t(height) - yGuides[size_t(bottomGuide)].base;
  // First pass: how much the content heights move their guides from the design. A top at 10, a
  // bottom at 60 and a content height of 80 end at 90, a growth of 30.
  int64_t growth = 0;
  for (const Guide& guide : yGuides) {
    if (guide.kind != kContentHeight || guide.dependencies.empty()) continue;
    int64_t lowest = INT64_MIN;
    for (const Dependency& d : guide.dependencies)
      lowest = std::max(lowest, int64_t(yGuides[size_t(d.topGuide)].base) + ContentHeightOf(d.childIndex));
    growth += lowest - guide.base;
  }
  // Content is served first: of 50 extra with a growth of 30, proportional guides share 20. If the
  // content needs more than there is, they keep their design gaps; if it shrank, they gain what it
  // gave up.
  int64_t remaining = extra < growth ? 0 : extra - growth;
  int64_t stretch = yStretch;
  for (size_t i = 0; i < yGuides.size(); ++i) {
    Guide& guide = yGuides[i];
    if (guide.kind != kContentHeight) {
      ComputeGuide(yGuides, i, remaining, stretch);
      continue;
    }
    int64_t lowest = -1;
    bool any = false;
    for (const Dependency& d : guide.dependencies) {
      // Second pass: the tops have a lower index than this guide, so their final positions are
      // already known.
      int64_t end = int64_t(yGuides[size_t(d.topGuide)].computed) + ContentHeightOf(d.childIndex);
      lowest = any ? std::max(lowest, end) : end;
      any = true;
    }
    guide.computed = ClampToInt32(lowest);
  }
  // Where the bottom guide landed, which can differ from the height asked for when the content
  // needs more.
  lastContentHeight = yGuides[size_t(bottomGuide)].computed;
  return lastContentHeight;
}

void ORVGraphicalObjectContainerManager::ApplyObjectRect(ORVObject* child) {
  ORVGraphicalObject* g = AsGraphical(child);
  if (!g) return;
  const ORVGuideIndices& indices = g->Guides();
  // A child never entered, or already removed, keeps the rectangle it has.
  if (indices.left == -1) return;
  if (!InRange(xGuides, indices.left) || !InRange(xGuides, indices.right) || !InRange(yGuides, indices.top) ||
      !InRange(yGuides, indices.bottom))
    return;
  // Adds the origin in 64 bits and clamps: a guide at 40 with the layout's left at 100 gives 140.
  auto at = [](int32_t origin, const Guide& guide) { return ClampToInt32(int64_t(origin) + guide.current); };
  g->SetRect(ORVRect(
      at(layoutRect.left, xGuides[size_t(indices.left)]), at(layoutRect.top, yGuides[size_t(indices.top)]),
      at(layoutRect.left, xGuides[size_t(indices.right)]), at(layoutRect.top, yGuides[size_t(indices.bottom)])));
}

void ORVGraphicalObjectContainerManager::ApplyAll() {
  ForEachGraphical(container, [this](ORVGraphicalObject* g, int32_t) { ApplyObjectRect(g); });
}


// A null copyOf, or a layout of another type, gives an empty manager that needs Build before it
// can place anything. The caller receives the new object.
ORVContainerLayout* MakeGraphicalLayout(ORVRecursiveObjectContainer* over, const ORVContainerLayout* copyOf) {
  if (auto* other = dynamic_cast<const ORVGraphicalObjectContainerManager*>(copyOf))
    return new ORVGraphicalObjectContainerManager(over, *other);
  return new ORVGraphicalObjectContainerManager(over);
}
