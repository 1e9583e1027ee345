// The guide-line layout of one container's graphical children (a page
// instance or a frame). The distinct edges of the children's record
// rectangles become guide lines; each guide is fixed, follows another at an
// offset, takes a share of the extra size, or follows the content height of
// the objects ending on it. A new size moves the guides, and every child takes
// the rectangle between its four guides.
#pragma once

#include <cstdint>
#include <vector>

#include "library/rect.h"
#include "platform/types.h"
#include "runtime/page_instance.h"

class ORVGraphicalObject;
class ORVObject;
class ORVRecursiveObjectContainer;

class ORVGraphicalObjectContainerManager : public ORVContainerLayout {
 public:
  enum GuideKind : int32_t {
    kUnclassified = 0,
    kFixed = 1,
    kOffset = 2,
    kProportional = 3,
    kContentHeight = 4,
  };

  // A child whose content height ends on a guide: its top guide and its
  // position among all the container's children.
  struct Dependency {
    int32_t topGuide = 0;
    int32_t childIndex = 0;
  };

  struct Guide {
    int32_t current = 0;   // applied now, relative to the layout rectangle
    int32_t base = 0;      // the edge in the records, relative to the container
    int32_t computed = 0;  // for the last width or height
    int32_t reference = 0;
    int32_t offset = 0;
    std::vector<Dependency> dependencies;
    int32_t kind = kUnclassified;
  };

  explicit ORVGraphicalObjectContainerManager(ORVRecursiveObjectContainer* container);
  // Over another container of the same kind, with other's guides and state.
  ORVGraphicalObjectContainerManager(ORVRecursiveObjectContainer* container,
                                     const ORVGraphicalObjectContainerManager& other);
  ~ORVGraphicalObjectContainerManager() override = default;
  ORVGraphicalObjectContainerManager(const ORVGraphicalObjectContainerManager&) = delete;
  ORVGraphicalObjectContainerManager& operator=(const ORVGraphicalObjectContainerManager&) = delete;

  // ORVContainerLayout
  void Build(const ORVRect& rect) override;
  void Resize(const ORVRect& rect) override;
  void AddObject(ORVObject* child, BOOL rebuild) override;
  void RemoveObject(ORVObject* child) override;
  BOOL HasContentHeight() override { return hasContentGuides; }
  int32_t GetContentHeight(int32_t width) override;
  // Some guide takes a share of a new width (the container's own far edge
  // counts): the finishing pass's flags.
  BOOL IsWidthStretchable() override { return xSeen; }
  BOOL IsHeightStretchable() override { return ySeen; }
  void ApplyObjectRect(ORVObject* child) override;

  virtual void Rebuild();
  // Where the children go from now on, for a container that only moved
  // (it carries its children itself).
  void MoveLayoutRect(const ORVRect& rect) { layoutRect = rect; }

  void BuildGuides();
  void ApplyAll();
  // The content height for that width and height (-1: none asked).
  int32_t Compute(int32_t width, int32_t height, BOOL forced);
  void ComputeX(int32_t width);
  int32_t ComputeY(int32_t height);

  const std::vector<Guide>& GetXGuides() const { return xGuides; }
  const std::vector<Guide>& GetYGuides() const { return yGuides; }
  int32_t GetLeftGuide() const { return leftGuide; }
  int32_t GetRightGuide() const { return rightGuide; }
  int32_t GetTopGuide() const { return topGuide; }
  int32_t GetBottomGuide() const { return bottomGuide; }
  int64_t GetXStretch() const { return xStretch; }
  int64_t GetYStretch() const { return yStretch; }
  const ORVRect& GetContainerRect() const { return containerRect; }
  const ORVRect& GetLayoutRect() const { return layoutRect; }
  ORVRecursiveObjectContainer* GetContainer() const { return container; }

 private:
  enum Axis { kX, kY };

  // Enters the child's four edges into the guides and sets its indices.
  void EnterGuides(ORVGraphicalObject* child);
  // Every guide back at its record position, and the children placed there.
  void PlaceAtBase();
  void ClassifyX(ORVGraphicalObject* child);
  void ClassifyY(ORVGraphicalObject* child, int32_t childIndex);
  void Finish(Axis axis);
  // Offset guides from first to last, each following the guide before it.
  static void MakeOffsetRun(std::vector<Guide>& guides, int32_t first, int32_t last);
  // The guide at coordinate c, reused or inserted; its index. self is the
  // child being entered or removed, whose indices move with the others
  // whether or not it is in the container.
  int32_t GuideAt(Axis axis, int32_t c, ORVGraphicalObject* self = nullptr);
  void InsertGuide(Axis axis, int32_t index, int32_t c, ORVGraphicalObject* self);
  void RemoveGuide(Axis axis, int32_t index, ORVGraphicalObject* self);
  // Keeps the indices of the children, self and the container's edges
  // naming the same guides after an insertion (delta +1) or removal (-1) at.
  void ShiftIndices(Axis axis, int32_t at, int32_t delta, ORVGraphicalObject* self);
  bool GuideInUse(Axis axis, int32_t index, const ORVGraphicalObject* except);
  // The content height of the child at that position, for its laid-out
  // width; -1 when no graphical child stands there.
  int32_t ContentHeightOf(int32_t childIndex);

  std::vector<Guide>& GuidesOf(Axis axis) { return axis == kX ? xGuides : yGuides; }

  ORVRecursiveObjectContainer* container;
  int32_t leftGuide = 0;
  int32_t rightGuide = 0;
  int32_t topGuide = 0;
  int32_t bottomGuide = 0;
  std::vector<Guide> xGuides;
  std::vector<Guide> yGuides;
  BOOL xSeen = FALSE;
  BOOL ySeen = FALSE;
  BOOL hasContentGuides = FALSE;
  // 64 bits: the gaps of a damaged record's far-apart edges add up past int32.
  int64_t xStretch = 0;
  int64_t yStretch = 0;
  int32_t lastWidth = -1;
  int32_t lastSizeWidth = -1;
  int32_t lastSizeHeight = -1;
  int32_t lastContentHeight = -1;
  ORVRect containerRect{0, 0, -1, -1};
  ORVRect layoutRect{0, 0, -1, -1};
};

// The layout page instances and frames are given (see
// ORVContainerLayout::SetFactory): a new manager over the container, or a
// copy of copyOf when it is one.
ORVContainerLayout* MakeGraphicalLayout(ORVRecursiveObjectContainer* over, const ORVContainerLayout* copyOf);
