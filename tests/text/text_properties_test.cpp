// The text object's property record: its defaults, a full record read back
// field by field from a written publication, the bytes of a small record
// worked out by hand, records cut short at every field and counts that lie,
// and copies that own their links.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"
#include "runtime/class_registrations.h"
#include "runtime/document_classes.h"
#include "tests/support/temp_file.h"
#include "text/text_properties.h"
#include "tools/text_records.h"

namespace {

namespace w = orv::writer;
using TextStyle = KZRichText::TextStyle;
using Field = w::TextField;

constexpr int32_t kNumber = 5;
const ORVObjectCode kObject(w::kTextCategory, w::kTextType, kNumber);

// A text with narration, an entry field and two links whose maps and lists
// hold different counts, so a map or list read from the wrong folder shows.
w::TextRecord FullRecord() {
  w::TextRecord r;
  r.hotSpot.graphical.left = 10;
  r.hotSpot.graphical.top = 20;
  r.hotSpot.graphical.right = 210;
  r.hotSpot.graphical.bottom = 120;
  r.hotSpot.passThrough = 0x12;
  r.content = "{\\rtf1 Hello}";
  r.verticalAlignment = -1;
  r.flags = 0x0E;
  r.tabInterval = 48;
  r.shadowX = -2;
  r.shadowY = 7;
  r.baseStyle.face = "Arial";
  r.baseStyle.size = 14;
  r.highlightStyle.mask = 0x81;  // colour and bold
  r.highlightStyle.values = 0x1;
  r.highlightStyle.colour = 0x0000FF;
  r.narrationTags = {-3, -4};
  r.narrationTimes = {500, 1250};
  r.narrationSound = {6, 30, 2};
  r.entryFlags = 0x1 | 0x2 | 0x40;
  r.variableName = "Answer";
  r.maximumLength = 12;
  r.links = {{0x101, {0}}, {0x102, {0, 1}}};
  r.normalLinkStyle.colour = 0x010203;
  r.hoverLinkStyle.colour = 0x040506;
  r.inertLinkStyle.mask = 0x4;  // underline
  r.inertLinkStyle.values = 0x4;
  r.pressedLinkStyle.colour = 0x070809;
  r.scrollBar = {1, 12, 3};
  r.externalText = {2, 38, 4};
  r.reservedCode = {9, 9, 9};
  r.scrollUnit = 2;
  r.smoothing = 0;
  return r;
}

// The container with the record's object in slot 0, with one mouse trigger
// and one event a map index, per link.
w::Container Write(const w::TextRecord& r) {
  w::Container c(0x4000001);
  w::TextFolders f = w::AddTextObject(c.Slot(0), kNumber, r);
  for (size_t i = 0; i < f.linkMaps.size(); ++i)
    for (size_t k = 0; k < r.links[i].mapIndices.size(); ++k) {
      w::AddMouseTrigger(*f.linkMaps[i], int16_t(k + 1));
      w::AddEvent(*f.linkEvents[i], {0});
    }
  return c;
}

struct ReadResult {
  std::unique_ptr<ORVTextProperties> props = std::make_unique<ORVTextProperties>();
  bool failed = false;  // the end-of-record exception left the reader
};

// A written container opened at the text's object folder.
struct OpenedObject {
  explicit OpenedObject(const w::Container& c) : copy(c.Serialise()), scope(&copy.file) {
    orv::RegisterRuntimeClasses();
    orv::RegisterDocumentClasses();
    EXPECT_TRUE(copy.opened);
    uint8_t slot[4] = {0, 0, 0, 0};
    copy.file.OpenFolder(slot, 4, 0, 1, 1);
    scope.Open(kObject, 8, 0, 1, 1);
  }
  ORVFile& file() { return copy.file; }
  orv::test::OpenedCopy copy;
  ORVFolderScope scope;
};

// Reads the record; the properties are kept also when reading failed, to
// show what the fields before the failure took.
ReadResult Read(const w::TextRecord& r, const ORVHypertextLink* prototype = nullptr) {
  OpenedObject o(Write(r));
  ReadResult result;
  try {
    if (prototype) {
      result.props->ORVHotSpot::ORVHotSpotProperties::Read(o.file());
      result.props->ReadFields(o.file(), prototype);
    } else {
      result.props->Read(o.file());
    }
  } catch (ORVFileNonFatalException&) {
    result.failed = true;
  }
  return result;
}

ReadResult ReadCut(w::TextRecord r, size_t keep) {
  r.keep = keep;
  return Read(r);
}

// The test's own view of a style's resolved colour (none when undefined).
int64_t Colour(const TextStyle& s) {
  COLORREF c = 0;
  return s.GetColour(&c) ? int64_t(c) : -1;
}

TEST(TextPropertiesTest, ConstructorDefaults) {
  ORVTextProperties p;
  EXPECT_EQ(p.scrollBar, ORVObjectCode(0, 0, 0));
  EXPECT_EQ(p.scrollUnit, 0);
  EXPECT_EQ(p.verticalAlignment, 0);
  EXPECT_EQ(p.flags, 1u);
  EXPECT_EQ(p.tabInterval, 30);
  EXPECT_EQ(p.textShadowOffset, ORVPoint(3, 3));
  EXPECT_EQ(p.baseStyle.GetDefined(), TextStyle::kComplete);
  KZString face;
  p.baseStyle.GetFace(&face);
  EXPECT_EQ(face, "Times New Roman");
  // The highlight and link styles define only their colour; inert none.
  EXPECT_EQ(p.narrationHighlightStyle.GetDefined(), TextStyle::kColour);
  EXPECT_EQ(Colour(p.narrationHighlightStyle), 0x6464FF);
  EXPECT_EQ(Colour(p.normalLinkStyle), 0x6464C8);
  EXPECT_EQ(Colour(p.hoverLinkStyle), 0x64C864);
  EXPECT_EQ(p.inertLinkStyle.GetDefined(), 0u);
  EXPECT_EQ(Colour(p.pressedLinkStyle), 0xC86464);
  EXPECT_EQ(p.GetNarrationCount(), 0);
  EXPECT_EQ(p.narrationSound, ORVObjectCode(0, 0, 0));
  EXPECT_EQ(p.entryFlags, 0x8Eu);
  EXPECT_FALSE(p.IsEntryField());
  EXPECT_EQ(p.variableName.Length(), 0);
  EXPECT_EQ(p.maximumLength, 0);
  EXPECT_EQ(p.GetLinkCount(), 0);
  EXPECT_EQ(p.externalText, ORVObjectCode(0, 0, 0));
  EXPECT_EQ(p.reservedCode, ORVObjectCode(0, 0, 0));
  EXPECT_EQ(p.contentPending, 0);
  EXPECT_EQ(p.smoothing, 1);
  // A text grows with its content in the guide-line layout.
  EXPECT_EQ(p.horizontalSizing, 1);
  EXPECT_EQ(p.verticalSizing, 2);
}

TEST(TextPropertiesTest, FullRecordReadsBackFieldForField) {
  ReadResult r = Read(FullRecord());
  ASSERT_FALSE(r.failed);
  const ORVTextProperties& p = *r.props;
  // The hot-spot part before it.
  EXPECT_EQ(p.rect, ORVRect(10, 20, 210, 120));
  EXPECT_EQ(p.passThrough, 0x12u);
  EXPECT_EQ(p.content, "{\\rtf1 Hello}");
  EXPECT_EQ(p.verticalAlignment, -1);
  EXPECT_EQ(p.flags, 0x0Eu);
  EXPECT_EQ(p.tabInterval, 48);
  EXPECT_EQ(p.textShadowOffset, ORVPoint(-2, 7));
  KZString face;
  int32_t size = 0;
  EXPECT_TRUE(p.baseStyle.GetFace(&face));
  EXPECT_EQ(face, "Arial");
  EXPECT_TRUE(p.baseStyle.GetSize(&size));
  EXPECT_EQ(size, 14);
  bool bold = false;
  EXPECT_TRUE(p.narrationHighlightStyle.GetBold(&bold));
  EXPECT_TRUE(bold);
  EXPECT_EQ(Colour(p.narrationHighlightStyle), 0x0000FF);
  EXPECT_EQ(p.narrationTags, (std::vector<int32_t>{-3, -4}));
  EXPECT_EQ(p.narrationTimes, (std::vector<int32_t>{500, 1250}));
  EXPECT_EQ(p.narrationSound, ORVObjectCode(6, 30, 2));
  EXPECT_EQ(p.entryFlags, 0x43u);
  EXPECT_TRUE(p.IsEntryField());
  EXPECT_EQ(p.variableName, "Answer");
  EXPECT_EQ(p.maximumLength, 12);
  // Link styles by name, in the file's order normal, hover, inert, pressed.
  EXPECT_EQ(Colour(p.normalLinkStyle), 0x010203);
  EXPECT_EQ(Colour(p.hoverLinkStyle), 0x040506);
  bool underline = false;
  EXPECT_TRUE(p.inertLinkStyle.GetUnderline(&underline));
  EXPECT_TRUE(underline);
  EXPECT_EQ(Colour(p.inertLinkStyle), -1);
  EXPECT_EQ(Colour(p.pressedLinkStyle), 0x070809);
  // Each link's map from its own folder, its events after the three codes.
  ASSERT_EQ(p.GetLinkCount(), 2);
  EXPECT_EQ(p.GetLink(0)->tagId, 0x101u);
  EXPECT_EQ(p.GetLink(1)->tagId, 0x102u);
  EXPECT_EQ(p.GetLink(0)->eventMap.GetCount(), 1);
  EXPECT_EQ(p.GetLink(1)->eventMap.GetCount(), 2);
  EXPECT_EQ(p.GetLink(1)->eventMap.At(1).eventIndex, 1);
  EXPECT_EQ(p.GetLink(0)->events.GetCount(), 1);
  EXPECT_EQ(p.GetLink(1)->events.GetCount(), 2);
  EXPECT_EQ(p.GetLink(0)->state, ORVHypertextLink::kNormal);
  // The hot spot's own events are not the links'.
  EXPECT_EQ(p.events.GetCount(), 0);
  EXPECT_EQ(p.eventMap.GetCount(), 0);
  EXPECT_EQ(p.scrollBar, ORVObjectCode(1, 12, 3));
  EXPECT_EQ(p.externalText, ORVObjectCode(2, 38, 4));
  EXPECT_EQ(p.reservedCode, ORVObjectCode(9, 9, 9));
  EXPECT_EQ(p.scrollUnit, 2);
  EXPECT_EQ(p.smoothing, 0);
  EXPECT_EQ(p.contentPending, 1);
}

TEST(TextPropertiesTest, BytesOfASmallRecordInFileOrder) {
  w::TextRecord r;
  r.content = "{x}";
  r.verticalAlignment = -2;
  r.flags = 0x3;
  r.tabInterval = 0x1234;
  r.shadowX = -1;
  r.shadowY = 2;
  r.baseStyle.mask = 0x40;  // size only
  r.baseStyle.values = 0;
  r.baseStyle.size = 9;
  r.highlightStyle.mask = 0;
  r.narrationTags = {-7};
  r.narrationTimes = {0x100};
  r.narrationSound = {6, 30, 1};
  r.entryFlags = 0x1;
  r.variableName = "V";
  r.maximumLength = 5;
  r.scrollBar = {1, 12, 2};
  r.scrollUnit = 1;
  const w::Bytes expected = {
      3, 0, 0, 0, '{', 'x', '}',                       // content
      0xFE,                                            // vertical alignment
      3, 0, 0, 0,                                      // flags
      0x34, 0x12, 0, 0,                                // tab interval
      0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0,              // shadow offset
      0x40, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0,           // base style: mask, values, size
      0, 0, 0, 0, 0, 0, 0, 0,                          // highlight style: nothing defined
      1, 0, 0, 0, 0xF9, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0,  // one step: tag -7, ends at 256 ms
      6, 0, 30, 0, 1, 0, 0, 0,                         // narration sound
      1, 0, 0, 0, 1, 0, 0, 0, 'V', 5, 0, 0, 0,         // entry flags, variable, maximum length
      0, 0, 0, 0,                                      // no links: no link styles
      1, 0, 12, 0, 2, 0, 0, 0,                         // scroll bar
      0, 0, 0, 0, 0, 0, 0, 0,                          // external text
      0, 0, 0, 0, 0, 0, 0, 0,                          // reserved code
      1, 1,                                            // scroll unit, smoothing
  };
  EXPECT_EQ(w::Encode(r).bytes(), expected);

  ReadResult read = Read(r);
  ASSERT_FALSE(read.failed);
  EXPECT_EQ(read.props->verticalAlignment, -2);
  EXPECT_EQ(read.props->scrollBar, ORVObjectCode(1, 12, 2));
  EXPECT_EQ(read.props->scrollUnit, 1);
}

TEST(TextPropertiesTest, EntryFieldSettingsOnlyInEntryFieldRecords) {
  w::TextRecord r = FullRecord();
  r.entryFlags = 0x8E;  // not an entry field: no variable name, no maximum length
  const size_t withField = w::Encode(FullRecord()).size();
  EXPECT_EQ(w::Encode(r).size(), withField - (4 + r.variableName.size()) - 4);
  ReadResult read = Read(r);
  ASSERT_FALSE(read.failed);
  EXPECT_EQ(read.props->entryFlags, 0x8Eu);
  EXPECT_EQ(read.props->variableName.Length(), 0);
  EXPECT_EQ(read.props->maximumLength, 0);
  // The fields after them still read from their place.
  EXPECT_EQ(read.props->GetLinkCount(), 2);
  EXPECT_EQ(read.props->scrollBar, ORVObjectCode(1, 12, 3));

  // A maximum length of 2^31 or more is no limit.
  r.entryFlags = 0x1;
  r.maximumLength = 0x80000000u;
  read = Read(r);
  ASSERT_FALSE(read.failed);
  EXPECT_LE(read.props->maximumLength, 0);
}

TEST(TextPropertiesTest, LinkStylesStoredOnlyWithLinks) {
  w::TextRecord r = FullRecord();
  r.links.clear();
  r.normalLinkStyle.colour = 0x111111;  // not written
  EXPECT_EQ(w::TextFieldEnd(r, Field::kLinkStyles), w::TextFieldEnd(r, Field::kLinkCount));
  ReadResult read = Read(r);
  ASSERT_FALSE(read.failed);
  EXPECT_EQ(read.props->GetLinkCount(), 0);
  EXPECT_EQ(Colour(read.props->normalLinkStyle), 0x6464C8);
  EXPECT_EQ(read.props->scrollBar, ORVObjectCode(1, 12, 3));
  EXPECT_EQ(read.props->smoothing, 0);
}

// Cut after each field: the tolerant fields take their short-record values,
// a required field that is missing makes the object fail.
TEST(TextPropertiesTest, RecordCutAfterEachField) {
  const w::TextRecord full = FullRecord();
  struct Case {
    Field after;
    bool fails;
  };
  const Case cases[] = {
      {Field::kContent, true},        {Field::kVerticalAlignment, true}, {Field::kFlags, true},
      {Field::kTabInterval, true},    {Field::kShadowX, true},           {Field::kShadowY, true},
      {Field::kBaseStyle, true},      {Field::kHighlightStyle, true},    {Field::kNarrationCount, true},
      {Field::kNarrationTags, true},  {Field::kNarrationTimes, true},    {Field::kNarrationSound, true},
      {Field::kEntryFlags, true},     {Field::kVariableName, true},      {Field::kMaximumLength, true},
      {Field::kLinkCount, true},      {Field::kLinkStyles, true},        {Field::kLinks, false},
      {Field::kScrollBar, false},     {Field::kExternalText, false},     {Field::kReservedCode, false},
      {Field::kScrollUnit, false},    {Field::kSmoothing, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.after));
    ReadResult read = ReadCut(full, w::TextFieldEnd(full, c.after));
    EXPECT_EQ(read.failed, c.fails);
    if (c.fails) continue;
    const ORVTextProperties& p = *read.props;
    ASSERT_EQ(p.GetLinkCount(), 2);
    // The link lists are read whatever the codes before them.
    EXPECT_EQ(p.GetLink(1)->events.GetCount(), 2);
    EXPECT_EQ(p.scrollBar, c.after >= Field::kScrollBar ? ORVObjectCode(1, 12, 3) : ORVObjectCode(0, 0, 0));
    EXPECT_EQ(p.externalText, c.after >= Field::kExternalText ? ORVObjectCode(2, 38, 4) : ORVObjectCode(0, 0, 0));
    EXPECT_EQ(p.reservedCode, c.after >= Field::kReservedCode ? ORVObjectCode(9, 9, 9) : ORVObjectCode(0, 0, 0));
    EXPECT_EQ(p.scrollUnit, c.after >= Field::kScrollUnit ? 2 : 0);
    EXPECT_EQ(p.smoothing, c.after >= Field::kSmoothing ? 0 : 1);
    EXPECT_EQ(p.contentPending, 1);
  }
}

TEST(TextPropertiesTest, RecordEndingAfterTheHighlightStyleFailsAtTheLinkCount) {
  ReadResult read = ReadCut(FullRecord(), w::TextFieldEnd(FullRecord(), Field::kHighlightStyle));
  EXPECT_TRUE(read.failed);
  const ORVTextProperties& p = *read.props;
  EXPECT_EQ(p.GetNarrationCount(), 0);
  EXPECT_EQ(p.narrationTimes.size(), 0u);
  EXPECT_EQ(p.narrationSound, ORVObjectCode(0, 0, 0));
  // Not the constructor's 0x8E: a short record is no entry field.
  EXPECT_EQ(p.entryFlags, 0u);
  EXPECT_EQ(p.GetLinkCount(), 0);
}

TEST(TextPropertiesTest, ShadowOffsetCutShortIsZero) {
  w::TextRecord r = FullRecord();
  ReadResult read = ReadCut(r, w::TextFieldEnd(r, Field::kShadowX) - 1);
  EXPECT_TRUE(read.failed);  // at the base style
  EXPECT_EQ(read.props->textShadowOffset, ORVPoint(0, 0));
}

// Cut inside every field, byte by byte: never a crash, and the record reads
// exactly when everything up to the links' tags is there.
TEST(TextPropertiesTest, RecordCutAtEveryByte) {
  const w::TextRecord full = FullRecord();
  const size_t size = w::Encode(full).size();
  const size_t needed = w::TextFieldEnd(full, Field::kLinks);
  for (size_t keep = 0; keep <= size; ++keep) {
    SCOPED_TRACE(keep);
    ReadResult read = ReadCut(full, keep);
    EXPECT_EQ(read.failed, keep < needed);
    if (!read.failed) {
      EXPECT_EQ(read.props->GetLinkCount(), 2);
    }
  }
}

// Every byte of the data in turn set to 0xFF: lengths and counts that lie
// anywhere end as short records or read as values, and nothing reads past
// the record (run under the sanitizers).
TEST(TextPropertiesTest, DamagedBytesNeverReadPastTheRecord) {
  w::TextRecord r = FullRecord();
  const w::Bytes data = w::Encode(r).bytes();
  int failed = 0;
  for (size_t at = 0; at < data.size(); ++at) {
    SCOPED_TRACE(at);
    w::Bytes damaged = data;
    damaged[at] = 0xFF;
    w::Container c(0x4000001);
    w::Folder& object = c.Slot(0).Object(w::kTextCategory, w::kTextType, kNumber);
    w::AddHotSpotFolder(object, r.hotSpot);
    object.Data(damaged);
    for (size_t i = 0; i < 4; ++i) w::AddEventMap(object, {});
    OpenedObject o(c);
    ORVTextProperties p;
    try {
      p.Read(o.file());
      EXPECT_LE(p.GetNarrationCount(), int32_t(data.size() / 4));
    } catch (ORVFileNonFatalException&) {
      ++failed;
    }
  }
  // The length and count words that grew past the data at least.
  EXPECT_GT(failed, 0);
}

TEST(TextPropertiesTest, CountsThatLieEndAsShortRecords) {
  struct Case {
    const char* name;
    uint32_t narration;  // 0: the true count
    uint32_t links;      // 0: the true count
  };
  const Case cases[] = {
      {"narration count past the data", 0xFFFFFFFFu, 0},
      {"narration count one more", 3, 0},
      {"link count past the data", 0, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w::TextRecord r = FullRecord();
    if (c.narration) r.narrationCount = c.narration;
    if (c.links) r.linkCount = c.links;
    ReadResult read = Read(r);
    EXPECT_TRUE(read.failed);
  }
  // A count of steps with no steps stored is required too.
  w::TextRecord r = FullRecord();
  r.narrationCount = 2;
  r.narrationTags.clear();
  r.narrationTimes.clear();
  EXPECT_TRUE(Read(r).failed);
}

TEST(TextPropertiesTest, KindPartAbsentReadsNoTextPart) {
  w::TextRecord r = FullRecord();
  r.hotSpot.graphical.kindPartAbsent = 1;
  r.keep = 0;  // and the object folder holds no text data at all
  r.links.clear();
  ReadResult read = Read(r);
  ASSERT_FALSE(read.failed);
  EXPECT_EQ(read.props->kindPartAbsent, 1);
  EXPECT_EQ(read.props->tabInterval, 30);
  EXPECT_EQ(read.props->entryFlags, 0x8Eu);
  EXPECT_EQ(read.props->smoothing, 1);
}

// A link kind of the text object's own: each link read is a clone of it.
class MarkedLink : public ORVHypertextLink {
 public:
  ORVHypertextLink* Clone() const override { return new MarkedLink(*this); }
};

TEST(TextPropertiesTest, LinksAreClonesOfThePrototype) {
  MarkedLink prototype;
  ReadResult read = Read(FullRecord(), &prototype);
  ASSERT_FALSE(read.failed);
  ASSERT_EQ(read.props->GetLinkCount(), 2);
  EXPECT_NE(dynamic_cast<MarkedLink*>(read.props->GetLink(0)), nullptr);
  EXPECT_NE(dynamic_cast<MarkedLink*>(read.props->GetLink(1)), nullptr);
  EXPECT_EQ(read.props->GetLink(1)->eventMap.GetCount(), 2);
}

TEST(TextPropertiesTest, ReadingAgainReplacesTheLinks) {
  ReadResult first = Read(FullRecord());
  ASSERT_FALSE(first.failed);
  OpenedObject o(Write(FullRecord()));
  first.props->Read(o.file());
  EXPECT_EQ(first.props->GetLinkCount(), 2);
}

TEST(TextPropertiesTest, CopyTakesEveryFieldAndClonesTheLinks) {
  ReadResult read = Read(FullRecord());
  ASSERT_FALSE(read.failed);
  const ORVTextProperties& source = *read.props;
  std::unique_ptr<ORVObjectProperties> clone(source.Clone());
  auto* copy = dynamic_cast<ORVTextProperties*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->content, source.content);
  EXPECT_EQ(copy->verticalAlignment, -1);
  EXPECT_EQ(copy->flags, 0x0Eu);
  EXPECT_EQ(copy->tabInterval, 48);
  EXPECT_EQ(copy->textShadowOffset, ORVPoint(-2, 7));
  EXPECT_TRUE(copy->baseStyle.IsEqual(source.baseStyle));
  EXPECT_EQ(Colour(copy->narrationHighlightStyle), 0x0000FF);
  EXPECT_EQ(copy->narrationTags, source.narrationTags);
  EXPECT_EQ(copy->narrationTimes, source.narrationTimes);
  EXPECT_EQ(copy->narrationSound, source.narrationSound);
  EXPECT_EQ(copy->entryFlags, 0x43u);
  EXPECT_EQ(copy->variableName, "Answer");
  EXPECT_EQ(copy->maximumLength, 12);
  EXPECT_EQ(Colour(copy->normalLinkStyle), 0x010203);
  EXPECT_EQ(Colour(copy->hoverLinkStyle), 0x040506);
  EXPECT_EQ(copy->inertLinkStyle.GetDefined(), 0x4u);
  EXPECT_EQ(Colour(copy->pressedLinkStyle), 0x070809);
  EXPECT_EQ(copy->scrollBar, source.scrollBar);
  EXPECT_EQ(copy->externalText, source.externalText);
  EXPECT_EQ(copy->reservedCode, source.reservedCode);
  EXPECT_EQ(copy->scrollUnit, 2);
  EXPECT_EQ(copy->smoothing, 0);
  EXPECT_EQ(copy->contentPending, 1);
  // The hot-spot part too.
  EXPECT_EQ(copy->rect, source.rect);
  EXPECT_EQ(copy->passThrough & 0x13u, 0x12u);

  ASSERT_EQ(copy->GetLinkCount(), 2);
  EXPECT_NE(copy->GetLink(0), source.GetLink(0));
  EXPECT_EQ(copy->GetLink(1)->tagId, 0x102u);
  EXPECT_EQ(copy->GetLink(1)->eventMap.GetCount(), 2);
  EXPECT_EQ(copy->GetLink(1)->events.GetCount(), 2);

  // Copying over a record with links replaces them; deleting the copy
  // leaves the source's links whole.
  ORVTextProperties again;
  again.CopyFrom(*copy);
  again.CopyFrom(*copy);
  EXPECT_EQ(again.GetLinkCount(), 2);
  clone.reset();
  ASSERT_EQ(source.GetLinkCount(), 2);
  EXPECT_EQ(source.GetLink(1)->eventMap.GetCount(), 2);
  EXPECT_EQ(source.GetLink(1)->events.GetCount(), 2);
}

TEST(TextPropertiesTest, SettingsAndBaseStyleGoBetweenRecordAndRichText) {
  ORVTextProperties p;
  p.verticalAlignment = 2;
  p.flags = 0x2;  // no partial drawing
  p.tabInterval = 64;
  p.textShadowOffset = ORVPoint(-150, -50);
  p.baseStyle.SetSize(20);
  KZRichText text;
  p.ApplyToRichText(text);
  EXPECT_EQ(text.GetVerticalAlignment(), 2);
  EXPECT_EQ(text.GetPartialDraw(), 0);
  EXPECT_EQ(text.GetTabInterval(), 64);
  int32_t x = 0, y = 0;
  text.GetShadowOffset(&x, &y);
  EXPECT_EQ(x, -150);
  EXPECT_EQ(y, -50);
  TextStyle base;
  text.GetBaseStyle(&base);
  int32_t size = 0;
  base.GetSize(&size);
  EXPECT_EQ(size, 20);

  ORVTextProperties back;
  back.flags = 0xC;
  back.StoreFromRichText(text);
  EXPECT_EQ(back.verticalAlignment, 2);
  EXPECT_EQ(back.flags, 0xCu);  // the other flags stay
  EXPECT_EQ(back.tabInterval, 64);
  EXPECT_EQ(back.textShadowOffset, ORVPoint(-150, -50));
  EXPECT_TRUE(back.baseStyle.IsEqual(p.baseStyle));
}

}  // namespace
