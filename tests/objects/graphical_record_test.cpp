// The graphical record read from written object folders: every field, cuts
// after every field, drop lists, the conditional fields and copies.
#include <gtest/gtest.h>

#include <memory>

#include "objects/graphical_properties.h"
#include "orvfile/file_exception.h"
#include "runtime/class_registrations.h"
#include "runtime/document_classes.h"
#include "runtime/event.h"
#include "tests/objects/graphical_fixture.h"
#include "tests/support/temp_file.h"
#include "tools/graphical_records.h"

namespace {

namespace w = orv::writer;
using Field = w::GraphicalField;
using graphical_test::OpenTop;
using Properties = ORVGraphicalObject::ORVGraphicalObjectProperties;

// The reader looks the object up by the same category, type and number under which the writer
// stored it, so both take them from here.
const ORVObjectCode kObject(1, 99, 5);

// The record of one object folder in slot 0, or null when reading it threw
// the end-of-record exception.
std::unique_ptr<Properties> ReadBack(const w::GraphicalRecord& r) {
  orv::RegisterRuntimeClasses();
  w::Container c(0x4000001);
  w::AddGraphicalObject(c.Slot(0), kObject.category, kObject.type, kObject.number, r);
  return graphical_test::ReadObjectRecord<Properties>(c, kObject);
}

// Every field away from its default.
w::GraphicalRecord Full() {
  w::GraphicalRecord r;
  r.kindPartAbsent = 1;
  r.showEffect = "Fade";
  r.hideEffect = "Blinds";
  // No events are written here; EventsAreReadFromTheirFolders covers them.
  r.mapIndices = {};
  r.left = 10, r.top = 20, r.right = 110, r.bottom = 220;
  r.horizontalSizing = 0, r.verticalSizing = 2;
  r.opacity = 128;
  r.blendX = 3, r.blendY = -4;
  r.blendOption = 1;
  r.showAnimation = {0, 9, 1}, r.hideAnimation = {0, 9, 2}, r.startAnimation = {0, 9, 3};
  r.visibleAtStart = 0;
  r.showDelay = 400;
  r.shadowX = -4, r.shadowY = 6;
  r.shadowColour = 0x00112233;
  r.shadowLevel = 100;
  // Has to be set for the return time below to be in the record at all, see
  // DragReturnTimeOnlyWhenDraggable.
  r.draggable = 1;
  r.dragReturnTime = 250;
  r.acceptsDrops = 1;
  r.image = {4, 1, 7};
  r.acceptedSources = {{1, 3, 8}, {1, 3, 9}};
  r.allowedTargets = {{1, 7, 11}};
  r.sourceLeft = 1, r.sourceTop = 2, r.sourceRight = 30, r.sourceBottom = 40;
  r.drawMode = 2;
  // Kind 1 is the one that stores a colour. With another kind the colour below would not be
  // written.
  r.transparency = 1;
  r.transparentColour = 0x0000FF00;
  r.keepAspect = 0;
  r.hideDelay = 3000;
  r.fullScreenEffect = 0;
  return r;
}

TEST(GraphicalRecordTest, EveryFieldRoundTrips) {
  auto p = ReadBack(Full());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->kindPartAbsent, 1);
  EXPECT_STREQ(p->showEffect.name.CStrOrEmpty(), "Fade");
  EXPECT_STREQ(p->hideEffect.name.CStrOrEmpty(), "Blinds");
  EXPECT_EQ(p->rect, ORVRect(10, 20, 110, 220));
  EXPECT_EQ(p->horizontalSizing, 0);
  EXPECT_EQ(p->verticalSizing, 2);
  EXPECT_EQ(p->opacity, 128);
  EXPECT_EQ(p->blendOffset, ORVPoint(3, -4));
  EXPECT_EQ(p->blendOption, 1);
  EXPECT_EQ(p->showAnimation, ORVObjectCode(0, 9, 1));
  EXPECT_EQ(p->hideAnimation, ORVObjectCode(0, 9, 2));
  EXPECT_EQ(p->startAnimation, ORVObjectCode(0, 9, 3));
  EXPECT_EQ(p->visibleAtStart, 0);
  EXPECT_EQ(p->showDelay, 400);
  EXPECT_EQ(p->shadowOffset, ORVPoint(-4, 6));
  EXPECT_EQ(p->shadowColour, 0x00112233u);
  EXPECT_EQ(p->shadowLevel, 100);
  EXPECT_EQ(p->draggable, 1);
  EXPECT_EQ(p->dragReturnTime, 250);
  EXPECT_EQ(p->acceptsDrops, 1);
  EXPECT_EQ(p->image, ORVObjectCode(4, 1, 7));
  // Two codes were stored, but the list holds three: the reader closes a list that is not empty
  // with a none code, which code walking the list can use as its end.
  ASSERT_EQ(p->acceptedSources.size(), 3u);
  EXPECT_EQ(p->acceptedSources[0], ORVObjectCode(1, 3, 8));
  EXPECT_EQ(p->acceptedSources[1], ORVObjectCode(1, 3, 9));
  EXPECT_TRUE(p->acceptedSources[2].IsNone());
  ASSERT_EQ(p->allowedTargets.size(), 2u);
  EXPECT_EQ(p->allowedTargets[0], ORVObjectCode(1, 7, 11));
  EXPECT_TRUE(p->allowedTargets[1].IsNone());
  EXPECT_EQ(p->imageDrawParams.source, ORVRect(1, 2, 30, 40));
  EXPECT_EQ(p->imageDrawParams.drawMode, 2);
  EXPECT_EQ(p->imageDrawParams.transparency, 1);
  EXPECT_EQ(p->imageDrawParams.transparentColour, 0x0000FF00);
  EXPECT_EQ(p->imageDrawParams.keepAspect, 0);
  EXPECT_EQ(p->hideDelay, 3000);
  EXPECT_EQ(p->fullScreenEffect, 0);
}

TEST(GraphicalRecordTest, EventsAreReadFromTheirFolders) {
  w::GraphicalRecord r;
  r.mapIndices = {0};
  orv::RegisterRuntimeClasses();
  orv::RegisterDocumentClasses();
  w::Container c(0x4000001);
  w::ObjectFolders f = w::AddGraphicalObject(c.Slot(0), kObject.category, kObject.type, kObject.number, r);
  w::AddEvent(*f.events, {0});
  w::AddAutoStartTrigger(*f.map);
  orv::test::OpenedCopy o(c.Serialise());
  OpenTop(o.file, 0);
  ORVFolderScope scope(&o.file);
  scope.Open(kObject, 8, 0, 1, 1);
  // Read directly and not through ReadBack, so an exception while reading fails the test instead
  // of turning into a null record.
  Properties p;
  p.Read(o.file);
  EXPECT_EQ(p.events.GetCount(), 1);
  EXPECT_EQ(p.eventMap.GetCount(), 1);
  // The data after the folders still reads from its own place.
  EXPECT_EQ(p.rect, ORVRect(0, 0, -1, -1));
  // The last field of the record. A record that ended early would give 0 here, so 1 shows that the
  // read got all the way through.
  EXPECT_EQ(p.fullScreenEffect, 1);
}

// These are the values of an object that was never read. They differ from those of a short record
// in one place: fullScreenEffect is 1 here, but 0 when the record ends before it.
TEST(GraphicalRecordTest, ConstructorDefaults) {
  Properties p;
  EXPECT_EQ(p.rect, ORVRect(0, 0, -1, -1));
  EXPECT_EQ(p.horizontalSizing, 1);
  EXPECT_EQ(p.verticalSizing, 1);
  EXPECT_EQ(p.opacity, 256);
  EXPECT_EQ(p.visibleAtStart, 1);
  EXPECT_EQ(p.showDelay, -1);
  EXPECT_EQ(p.hideDelay, -1);
  EXPECT_EQ(p.shadowLevel, 256);
  EXPECT_EQ(p.dragReturnTime, 1000);
  EXPECT_TRUE(p.image.IsNone());
  EXPECT_FALSE(p.HasAcceptedSources());
  EXPECT_FALSE(p.HasAllowedTargets());
  EXPECT_EQ(p.imageDrawParams.drawMode, 1);
  EXPECT_EQ(p.imageDrawParams.transparentColour, 0xFF00FF);
  EXPECT_EQ(p.fullScreenEffect, 1);
}

// A record cut after each field: while a required field (the sizing modes,
// the drop codes, the draw mode, the transparency kind, the keep-aspect
// flag) is still to come, the read ends with the exception; after the
// keep-aspect flag the tolerant fields take their short-record values.
TEST(GraphicalRecordTest, CutAfterEveryField) {
  const w::GraphicalRecord full = Full();
  // Starts at -1 for a record of no bytes at all; from 0 on, field i is the last one kept whole.
  for (int i = -1; i < int(Field::kCount); ++i) {
    w::GraphicalRecord r = full;
    r.keep = i < 0 ? 0 : w::GraphicalFieldEnd(full, Field(i));
    SCOPED_TRACE("cut after field " + std::to_string(i) + " at byte " + std::to_string(r.keep));
    auto p = ReadBack(r);
    // Compares positions, so the Field values must stay in the order in which the record stores
    // its fields.
    if (i < int(Field::kKeepAspect)) {
      EXPECT_FALSE(p);
      continue;
    }
    ASSERT_TRUE(p);
    EXPECT_EQ(p->imageDrawParams.keepAspect, 0);
    // The hide delay is read only if it is there in full; otherwise it is -1, which means the
    // object is not hidden by itself.
    EXPECT_EQ(p->hideDelay, i >= int(Field::kHideDelay) ? 3000 : -1);
    EXPECT_EQ(p->fullScreenEffect, 0);  // the short-record value and the stored 0 agree
  }
}

TEST(GraphicalRecordTest, CutInsideTheTrailingFields) {
  w::GraphicalRecord r = Full();
  // Stored as 1 so that it can be told from the 0 a short record gives, which Full's own value
  // could not.
  r.fullScreenEffect = 1;
  const size_t keepAspectEnd = w::GraphicalFieldEnd(r, Field::kKeepAspect);
  struct Case {
    size_t keep;
    int32_t hideDelay;
    uint8_t fullScreen;
  };
  // The hide delay takes 4 bytes and the flag 1. Two bytes of the delay give -1 and not a
  // half-read number; the flag needs the fifth byte.
  const Case cases[] = {
      {keepAspectEnd, -1, 0},      // an older record: ends after the draw parameters
      {keepAspectEnd + 2, -1, 0},  // inside the hide delay
      {keepAspectEnd + 4, 3000, 0},
      {keepAspectEnd + 5, 3000, 1},
  };
  for (const Case& c : cases) {
    r.keep = c.keep;
    auto p = ReadBack(r);
    ASSERT_TRUE(p) << c.keep;
    EXPECT_EQ(p->hideDelay, c.hideDelay) << c.keep;
    EXPECT_EQ(p->fullScreenEffect, c.fullScreen) << c.keep;
  }
  // Inside a required field.
  r.keep = keepAspectEnd - 1;
  EXPECT_FALSE(ReadBack(r));
  // Ends right after the rectangle, where the sizing modes would follow. These are required, so
  // the read must throw.
  r.keep = w::GraphicalFieldEnd(r, Field::kRectBottom);
  EXPECT_FALSE(ReadBack(r));
}

TEST(GraphicalRecordTest, DropLists) {
  w::GraphicalRecord r;
  r.hideDelay = 77;  // read from the right place only when the lists kept the stream aligned

  r.acceptedSources = {};
  auto none = ReadBack(r);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->HasAcceptedSources());  // any source accepted
  EXPECT_EQ(none->hideDelay, 77);

  r.acceptedSources = {{1, 3, 1}, {1, 3, 2}};
  auto two = ReadBack(r);
  ASSERT_TRUE(two);
  ASSERT_EQ(two->acceptedSources.size(), 3u);
  EXPECT_EQ(two->acceptedSources[1], ORVObjectCode(1, 3, 2));
  EXPECT_TRUE(two->acceptedSources[2].IsNone());
  EXPECT_EQ(two->hideDelay, 77);

  // Counts of 0 or less are no list; the next field follows the count.
  for (int16_t count : {int16_t(0), int16_t(-1), int16_t(-32768)}) {
    r.acceptedSources = {};
    // Writes this count in place of the list's real length, so that count and content can
    // disagree.
    r.sourceCount = count;
    r.allowedTargets = {{1, 7, 4}};
    auto p = ReadBack(r);
    ASSERT_TRUE(p) << count;
    EXPECT_FALSE(p->HasAcceptedSources()) << count;
    // One code and the closing none code. Had a count of -1 or -32768 made the reader take codes
    // for the first list, this one would be read from the wrong place.
    ASSERT_EQ(p->allowedTargets.size(), 2u) << count;
    EXPECT_EQ(p->allowedTargets[0], ORVObjectCode(1, 7, 4));
    EXPECT_EQ(p->hideDelay, 77);
  }

  // A count larger than the record ends with the end of the record.
  r.allowedTargets = {};
  r.acceptedSources = {{1, 3, 1}, {1, 3, 2}};
  // Only two codes follow, so the reader goes on through the later fields until the record ends,
  // and must then throw rather than return a list filled with them.
  r.sourceCount = 32767;
  EXPECT_FALSE(ReadBack(r));
  // Without a value the writer uses the list's own length again.
  r.sourceCount = std::nullopt;
  r.allowedTargets = {{1, 7, 4}};
  r.targetCount = 3;
  // The record is cut right after the single target, so the two codes still owed cannot be taken
  // from the fields that normally follow.
  r.keep = w::GraphicalFieldEnd(r, Field::kTargets);
  EXPECT_FALSE(ReadBack(r));
}

TEST(GraphicalRecordTest, TransparencyKindsReadTheirOwnBytes) {
  struct Case {
    uint8_t kind;
    size_t extraBytes;
    int32_t colour;
    int32_t index;
  };
  // Kind 1 is followed by 4 bytes of colour, kind 2 by 1 byte of palette index, 0 and 3 by
  // nothing. Whichever value is not stored keeps its default, 0xFF00FF or 0.
  const Case cases[] = {
      {0, 0, 0xFF00FF, 0},
      {1, 4, 0x00123456, 0},
      {2, 1, 0xFF00FF, 0xAB},
      {3, 0, 0xFF00FF, 0},
  };
  for (const Case& c : cases) {
    w::GraphicalRecord r;
    r.transparency = c.kind;
    // Colour and index are set for all kinds, so a reader that took the wrong one, or a writer
    // that stored too much, gives a visible difference.
    r.transparentColour = 0x00123456;
    r.paletteIndex = 0xAB;
    r.keepAspect = 0;
    r.hideDelay = 900;
    EXPECT_EQ(w::GraphicalFieldEnd(r, Field::kTransparencyValue) - w::GraphicalFieldEnd(r, Field::kTransparency),
              c.extraBytes);
    auto p = ReadBack(r);
    ASSERT_TRUE(p) << int(c.kind);
    EXPECT_EQ(p->imageDrawParams.transparency, c.kind);
    EXPECT_EQ(p->imageDrawParams.transparentColour, c.colour) << int(c.kind);
    EXPECT_EQ(p->imageDrawParams.paletteIndex, c.index) << int(c.kind);
    // This flag and the hide delay come right after the variable part. They read correctly only if
    // the reader used up exactly the bytes belonging to the kind.
    EXPECT_EQ(p->imageDrawParams.keepAspect, 0) << int(c.kind);
    EXPECT_EQ(p->hideDelay, 900) << int(c.kind);
  }
}

TEST(GraphicalRecordTest, DragReturnTimeOnlyWhenDraggable) {
  w::GraphicalRecord r;
  r.dragReturnTime = 250;
  r.acceptsDrops = 1;
  r.draggable = 0;
  // The return time takes no bytes when the object cannot be dragged, so both fields end at the
  // same place.
  EXPECT_EQ(w::GraphicalFieldEnd(r, Field::kDragReturnTime), w::GraphicalFieldEnd(r, Field::kDraggable));
  auto fixed = ReadBack(r);
  ASSERT_TRUE(fixed);
  // The 250 was never stored and the constructor's 1000 stays. The drop flag behind it must still
  // be read from its right place.
  EXPECT_EQ(fixed->dragReturnTime, 1000);
  EXPECT_EQ(fixed->acceptsDrops, 1);

  r.draggable = 1;
  auto dragged = ReadBack(r);
  ASSERT_TRUE(dragged);
  EXPECT_EQ(dragged->dragReturnTime, 250);
  EXPECT_EQ(dragged->acceptsDrops, 1);
}

// Reading does not limit anything. The object's getters do that later: 400 is used as 256, and -20
// and -500 as 0.
TEST(GraphicalRecordTest, OutOfRangeValuesStayAsStored) {
  w::GraphicalRecord r;
  r.opacity = 400;
  r.shadowLevel = -20;
  r.draggable = 1;
  r.dragReturnTime = -500;
  auto p = ReadBack(r);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->opacity, 400);
  EXPECT_EQ(p->shadowLevel, -20);
  EXPECT_EQ(p->dragReturnTime, -500);
}

TEST(GraphicalRecordTest, CopyFromMakesIndependentLists) {
  auto source = ReadBack(Full());
  ASSERT_TRUE(source);
  // Put in at the front, so the none code stays last and the copy must have four entries.
  source->acceptedSources.insert(source->acceptedSources.begin(), ORVObjectCode(1, 3, 7));  // three codes
  Properties copy;
  copy.CopyFrom(*source);
  ASSERT_EQ(copy.acceptedSources.size(), 4u);
  EXPECT_EQ(copy.acceptedSources[0], ORVObjectCode(1, 3, 7));
  EXPECT_TRUE(copy.acceptedSources[3].IsNone());
  // The source is changed after the copy. If the two shared their lists or names, the change would
  // appear in the copy below.
  source->acceptedSources[0] = ORVObjectCode(9, 9, 9);
  source->allowedTargets.clear();
  source->showEffect.name = "";
  EXPECT_EQ(copy.acceptedSources[0], ORVObjectCode(1, 3, 7));
  EXPECT_EQ(copy.allowedTargets.size(), 2u);
  EXPECT_STREQ(copy.showEffect.name.CStrOrEmpty(), "Fade");
  EXPECT_EQ(copy.rect, ORVRect(10, 20, 110, 220));
  EXPECT_EQ(copy.imageDrawParams.transparentColour, 0x0000FF00);
  EXPECT_EQ(copy.hideDelay, 3000);
  EXPECT_EQ(copy.fullScreenEffect, 0);

  // A copy of a record without lists has none, whatever it held before.
  Properties empty;
  // The copy still holds the lists from before, so CopyFrom has to empty them and not only add
  // what the source has.
  copy.CopyFrom(empty);
  EXPECT_FALSE(copy.HasAcceptedSources());
  EXPECT_FALSE(copy.HasAllowedTargets());
}

}  // namespace
