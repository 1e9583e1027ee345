// A graphical kind for layout tests: a record rectangle and sizing, and a
// content height it answers for a width (noting each width asked); its
// records and frames' for written publications.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "library/rect.h"
#include "objects/frame.h"
#include "objects/graphical_object.h"
#include "objects/graphical_properties.h"
#include "orvfile/class_registry.h"
#include "runtime/object_container.h"
#include "tools/graphical_records.h"
#include "tools/hot_spot_records.h"

namespace layout_test {

using Properties = ORVGraphicalObject::ORVGraphicalObjectProperties;
constexpr int32_t kFixed = Properties::kFixed;
constexpr int32_t kStretch = Properties::kStretch;
constexpr int32_t kContent = Properties::kContentHeight;
// A page object's class (category 1).
constexpr uint32_t kKindClass = 1u | 90u << 16;

class Kind : public ORVGraphicalObject {
 public:
  Kind(const ORVRect& r, int32_t horizontal, int32_t vertical, int32_t number = 0)
      : ORVGraphicalObject(kKindClass, number) {
    properties.rect = r;
    properties.horizontalSizing = horizontal;
    properties.verticalSizing = vertical;
  }
  ORVObjectProperties* GetProperties() override { return &properties; }
  int32_t GetContentHeight(int32_t width) override {
    widthsAsked.push_back(width);
    return contentHeight ? contentHeight(width) : -1;
  }
  ORVObject* Clone() const override { return new Kind(*this); }

  Properties properties;
  std::function<int32_t(int32_t)> contentHeight;
  std::vector<int32_t> widthsAsked;

 private:
  Kind(const Kind& source) : ORVGraphicalObject(source), contentHeight(source.contentHeight) {
    properties.CopyFrom(source.properties);
  }
};

// A content-height kind (horizontal sizing 1, vertical 2) that needs `needs`
// pixels whatever its width.
inline Kind* ContentKind(const ORVRect& r, int32_t needs) {
  auto* k = new Kind(r, kStretch, kContent);
  k->contentHeight = [needs](int32_t) { return needs; };
  return k;
}

// A container that owns its children, as the page instances and objects do.
class Holder : public ORVRecursiveObjectContainer {
 public:
  ~Holder() override { DeleteChildren(); }
};

// The kind (1,90) and frames (1,1) created from written publications.
inline void RegisterLayoutKinds() {
  ORVClassRegistry::Instance()->Register(
      1, 90, [](uint32_t, int32_t number) -> ORVCodedObject* { return new Kind(ORVRect(), kFixed, kFixed, number); });
  ORVClassRegistry::Instance()->Register(
      1, 1, [](uint32_t classId, int32_t number) -> ORVCodedObject* { return new ORVPlayerFrame(classId, number); });
}

inline orv::writer::GraphicalRecord KindRecord(const ORVRect& r, uint8_t sizing) {
  orv::writer::GraphicalRecord g;
  g.left = r.left;
  g.top = r.top;
  g.right = r.right;
  g.bottom = r.bottom;
  g.horizontalSizing = g.verticalSizing = sizing;
  return g;
}

inline orv::writer::HotSpotRecord FrameRecord(const ORVRect& r, uint8_t sizing = kStretch) {
  orv::writer::HotSpotRecord h;
  h.graphical = KindRecord(r, sizing);
  return h;
}

}  // namespace layout_test
