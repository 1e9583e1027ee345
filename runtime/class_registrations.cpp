/*
 * Fills the shared class registry with factories for the action records and the two resource
 * objects, each found by its category and type. Two factory templates cover the cases where the
 * requested id and number reach the constructor and where they are dropped. The table of class ids
 * is plain data beside this: registration does not read it, and it names more classes than are
 * registered here, so a listed id need not have a factory from this function.
 */
#include "runtime/class_registrations.h"

#include "orvfile/class_registry.h"
#include "runtime/object_action.h"
#include "runtime/resource_object.h"

namespace orv {

namespace {

// "From the file": the object keeps the class id and number it was asked for.
template <typename T>
ORVCodedObject* FromFile(uint32_t classId, int32_t number) {
  // Each call allocates a new object and returns it as a raw pointer, so the receiver has to take
  // care of its lifetime.
  return new T(classId, number);
}

// Fixed: the object's own class id and number 0, whatever was asked.
template <typename T>
ORVCodedObject* Fixed(uint32_t, int32_t) {
  // T needs a default constructor that sets the class id itself, since nothing of the request is
  // passed on.
  return new T();
}

// Each row is category, type, name. The pairs are unique but the names are not: ORVPlayerImage
// stands under both (1,3) and (1,6), so a name cannot serve as a key. The names are text, so a
// class can be listed without its header being included.
const ClassIdListing kAll[] = {
    {1, 0, "ORVPlayerBackground"},
    {1, 9, "ORVPlayerBorder"},
    {1, 2, "ORVPlayerButton"},
    {4, 0, "ORVPlayerExternalResourceObject"},
    {1, 1, "ORVPlayerFrame"},
    {1, 3, "ORVPlayerImage"},
    {1, 6, "ORVPlayerImage"},
    {1, 7, "ORVPlayerSimpleHotSpot"},
    {1, 4, "ORVPlayerText"},
    {1, 5, "ORVPlayerVideo"},
    {1, 8, "ORVPlayerSlideshow"},
    {0, 9, "ORVPlayerAnimationController"},
    {1, 16, "ORVPlayerScrollbar"},
    {1, 17, "ORVPlayerBrowser"},
    {4, 1, "ORVPlayerInternalResourceObject"},
    {0, 1, "ORVPlayerPublication"},
    {0, 2, "ORVPlayerChapter"},
    {0, 4, "ORVPlayerPage"},
    {3, 22, "ORVAutoStartTrigger"},
    {3, 16, "ORVDropTrigger"},
    {3, 15, "ORVKeyboardTrigger"},
    {3, 14, "ORVMouseTrigger"},
    {3, 17, "ORVSynchronizationTrigger"},
    {2, 0, "ORVPlayerWaveObject"},
    {2, 1, "ORVPlayerMidiObject"},
    {2, 2, "ORVPlayerCDAudioObject"},
    {3, 1, "ORVObjectAction"},
    {3, 2, "ORVGraphicalObjectAction"},
    {3, 4, "ORVSoundObjectAction"},
    {3, 3, "ORVPlayerGotoPageAction"},
    {3, 13, "ORVScrollbarObjectAction"},
    {3, 20, "ORVPrinterAction"},
    {3, 24, "ORVBookmarkAction"},
    {3, 25, "ORVBrowserAction"},
    {3, 26, "ORVFrameStreamObjectAction"},
    {3, 21, "ORVLaunchAction"},
    {3, 18, "ORVScoreObjectAction"},
    {3, 19, "ORVStoreInfoObjectAction"},
    {3, 5, "ORVVideoObjectAction"},
    {3, 0, "ORVEvent"},
    {3, 23, "ORVEventCondition"},
    {3, 8, "ORVBlindFXRecords::BlindFXProperties"},
    {3, 7, "ORVBlockFXRecords::BlockFXProperties"},
    {3, 10, "ORVFadeFXRecords::FadeFXProperties"},
    {3, 11, "ORVPixelFXRecords::PixelFXProperties"},
    {3, 9, "ORVScrollFXRecords::ScrollFXProperties"},
    {3, 27, "ORVSlideFXRecords::SlideFXProperties"},
    {3, 29, "ORVShapeFXRecords::ShapeFXProperties"},
    {3, 28, "ORVZoomFXRecords::ZoomFXProperties"},
};

}  // namespace

// The count follows from the array's size, so a new row needs no change here. count must not be
// null, and the returned array is static and must not be freed.
const ClassIdListing* AllPublicationClassIds(int* count) {
  *count = static_cast<int>(sizeof(kAll) / sizeof(kAll[0]));
  return kAll;
}

void RegisterRuntimeClasses() {
  ORVClassRegistry* registry = ORVClassRegistry::Instance();
  // In the order of the full table, so a later duplicate would win as there.
  registry->Register(3, 1, FromFile<ORVObjectAction>);
  registry->Register(3, 2, FromFile<ORVGraphicalObjectAction>);
  // The number asked for is ignored here: a request for (3,4) with number 7 gives the same kind of
  // object as one with number 0. The factory chosen in each line must suit the constructors of its
  // class.
  registry->Register(3, 4, Fixed<ORVSoundObjectAction>);
  registry->Register(3, 3, FromFile<ORVPlayerGotoPageAction>);
  registry->Register(3, 20, FromFile<ORVPrinterAction>);
  registry->Register(3, 24, FromFile<ORVBookmarkAction>);
  registry->Register(3, 25, FromFile<ORVBrowserAction>);
  registry->Register(3, 26, FromFile<ORVFrameStreamObjectAction>);
  registry->Register(3, 5, FromFile<ORVVideoObjectAction>);
  registry->Register(3, 21, FromFile<ORVLaunchAction>);
  registry->Register(3, 18, Fixed<ORVScoreObjectAction>);
  registry->Register(3, 19, Fixed<ORVStoreInfoObjectAction>);
  // The resource objects receive the requested number, so requests for numbers 5 and 6 are told
  // apart at construction.
  registry->Register(4, 0, FromFile<ORVPlayerExternalResourceObject>);
  registry->Register(4, 1, FromFile<ORVPlayerInternalResourceObject>);
}

}  // namespace orv
