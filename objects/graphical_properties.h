// The property record every visible page object's record begins with: its
// rectangle and sizing in the guide-line layout, show and hide effects and
// animations, opacity, blend, shadow, drag and drop, its image and how it is
// drawn, and the delays of its show and hide. Values stay as stored; the
// object keeps them in range where it uses them.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/image.h"
#include "library/point.h"
#include "library/rect.h"
#include "objects/graphical_object.h"
#include "orvfile/object_code.h"
#include "runtime/fx_manager.h"

class ORVGraphicalObject::ORVGraphicalObjectProperties : public ORVObject::ORVObjectObjectProperties {
 public:
  enum Sizing : int32_t { kFixed = 0, kStretch = 1, kContentHeight = 2 };

  ORVGraphicalObjectProperties() = default;
  ORVGraphicalObjectProperties(uint32_t classId, int32_t number) : ORVObjectObjectProperties(classId, number) {}
  ~ORVGraphicalObjectProperties() override;

  // Fields in file order; a record that ends early leaves the later
  // tolerant fields at their short-record values, and one that ends inside
  // a required field throws the file layer's end-of-record exception.
  void Read(ORVFile& file) override;
  int32_t IsValid() override { return TRUE; }
  ORVObjectProperties* Clone() const override { return nullptr; }
  // Every field, the drop lists as independent copies; other must be a
  // graphical record.
  void CopyFrom(const ORVObjectProperties& other) override;

  // No list means any object.
  bool HasAcceptedSources() const { return !acceptedSources.empty(); }
  bool HasAllowedTargets() const { return !allowedTargets.empty(); }
  bool HasShowEffect() const { return showEffect.name.Length() > 0; }
  bool HasHideEffect() const { return hideEffect.name.Length() > 0; }
  bool HasImage() const { return !image.IsNone(); }

  uint8_t kindPartAbsent = 0;
  ORVFXManager::FXParams showEffect;
  ORVFXManager::FXParams hideEffect;
  ORVRect rect{0, 0, -1, -1};
  int32_t horizontalSizing = kStretch;
  int32_t verticalSizing = kStretch;
  ORVObjectCode showAnimation{0, 0, 0};
  ORVObjectCode hideAnimation{0, 0, 0};
  ORVObjectCode startAnimation{0, 0, 0};
  int16_t opacity = 256;
  ORVPoint blendOffset{0, 0};
  uint8_t blendOption = 0;
  uint8_t visibleAtStart = 1;
  int32_t showDelay = -1;
  int32_t hideDelay = -1;
  ORVPoint shadowOffset{0, 0};
  COLORREF shadowColour = 0;
  int16_t shadowLevel = 256;
  uint8_t draggable = 0;
  int16_t dragReturnTime = 1000;
  uint8_t acceptsDrops = 0;
  ORVObjectCode image{0, 0, 0};
  // Each list ends with an all-zero code; empty when the record has none.
  std::vector<ORVObjectCode> acceptedSources;
  std::vector<ORVObjectCode> allowedTargets;
  ORVImageDrawParams imageDrawParams;
  uint8_t fullScreenEffect = 1;
};
