#include "runtime/document_classes.h"

#include "orvfile/class_registry.h"
#include "runtime/chapter.h"
#include "runtime/effect_records.h"
#include "runtime/event.h"
#include "runtime/event_condition.h"
#include "runtime/page.h"
#include "runtime/publication.h"
#include "runtime/trigger.h"

namespace orv {

namespace {

template <typename T>
ORVCodedObject* FromFile(uint32_t classId, int32_t number) {
  return new T(classId, number);
}

// The publication keeps its factory's code (0,1,0) whatever the file says.
ORVCodedObject* MakePublication(uint32_t, int32_t) { return new ORVPlayerPublication(); }

}  // namespace

void RegisterDocumentClasses() {
  ORVClassRegistry* r = ORVClassRegistry::Instance();
  r->Register(0, 1, MakePublication);
  r->Register(0, 2, FromFile<ORVPlayerChapter>);
  r->Register(0, 4, FromFile<ORVPlayerPage>);
  r->Register(3, 22, FromFile<ORVAutoStartTrigger>);
  r->Register(3, 16, FromFile<ORVDropTrigger>);
  r->Register(3, 15, FromFile<ORVKeyboardTrigger>);
  r->Register(3, 14, FromFile<ORVMouseTrigger>);
  r->Register(3, 17, FromFile<ORVSynchronizationTrigger>);
  r->Register(3, 0, FromFile<ORVEvent>);
  r->Register(3, 23, FromFile<ORVEventCondition>);
  r->Register(3, 8, FromFile<ORVBlindFX::BlindFXProperties>);
  r->Register(3, 7, FromFile<ORVBlockFX::BlockFXProperties>);
  r->Register(3, 10, FromFile<ORVFadeFX::FadeFXProperties>);
  r->Register(3, 11, FromFile<ORVPixelFX::PixelFXProperties>);
  r->Register(3, 9, FromFile<ORVScrollFX::ScrollFXProperties>);
  r->Register(3, 27, FromFile<ORVSlideFX::SlideFXProperties>);
  r->Register(3, 29, FromFile<ORVShapeFX::ShapeFXProperties>);
  r->Register(3, 28, FromFile<ORVZoomFX::ZoomFXProperties>);
}

}  // namespace orv
