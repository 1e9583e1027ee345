// A graphical kind for layout tests: a record rectangle and sizing, and a
// content height it answers for a width (noting each width asked).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "library/rect.h"
#include "objects/graphical_object.h"
#include "objects/graphical_properties.h"
#include "runtime/object_container.h"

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

}  // namespace layout_test
