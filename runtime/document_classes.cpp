/*
 * Registers factories for the document tree and the records that hang on it: publication,
 * chapters, pages, triggers, events, conditions and effect records. Chapters and pages are built
 * with the id and number requested, while the publication and the records ignore the request. For
 * the records a single packed class id supplies both the registry key and the constructor
 * argument, so the two cannot disagree.
 */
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

// Data records carry no number in the file: they get their own class id and
// number 0, whatever they were asked for.
template <typename T, uint32_t kClassId>
void RegisterFixed(ORVClassRegistry* r) {
  // The low 16 bits are the category and the high 16 the type: 3 | 23 << 16 is registered as (3,
  // 23). The id is a template argument, so the lambda can use it without capturing anything.
  r->Register(static_cast<int16_t>(kClassId & 0xFFFF), static_cast<int16_t>(kClassId >> 16),
              [](uint32_t, int32_t) -> ORVCodedObject* { return new T(kClassId, 0); });
}

}  // namespace

void RegisterDocumentClasses() {
  ORVClassRegistry* r = ORVClassRegistry::Instance();
  r->Register(0, 1, MakePublication);
  r->Register(0, 2, FromFile<ORVPlayerChapter>);
  r->Register(0, 4, FromFile<ORVPlayerPage>);
  RegisterFixed<ORVAutoStartTrigger, orv::classid::kAutoStartTrigger>(r);
  RegisterFixed<ORVDropTrigger, orv::classid::kDropTrigger>(r);
  RegisterFixed<ORVKeyboardTrigger, orv::classid::kKeyboardTrigger>(r);
  RegisterFixed<ORVMouseTrigger, orv::classid::kMouseTrigger>(r);
  RegisterFixed<ORVSynchronizationTrigger, orv::classid::kSynchronizationTrigger>(r);
  RegisterFixed<ORVEvent, orv::classid::kEvent>(r);
  RegisterFixed<ORVEventCondition, orv::classid::kEventCondition>(r);
  // Each effect key passed here has to be the one its record class was declared with, as the
  // object is built with this id.
  RegisterFixed<ORVBlindFXRecords::BlindFXProperties, orv::fx::kBlindKey>(r);
  RegisterFixed<ORVBlockFXRecords::BlockFXProperties, orv::fx::kBlockKey>(r);
  RegisterFixed<ORVFadeFXRecords::FadeFXProperties, orv::fx::kFadeKey>(r);
  RegisterFixed<ORVPixelFXRecords::PixelFXProperties, orv::fx::kPixelKey>(r);
  RegisterFixed<ORVScrollFXRecords::ScrollFXProperties, orv::fx::kScrollKey>(r);
  RegisterFixed<ORVSlideFXRecords::SlideFXProperties, orv::fx::kSlideKey>(r);
  RegisterFixed<ORVShapeFXRecords::ShapeFXProperties, orv::fx::kShapeKey>(r);
  RegisterFixed<ORVZoomFXRecords::ZoomFXProperties, orv::fx::kZoomKey>(r);
}

}  // namespace orv
