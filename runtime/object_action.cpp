/*
 * Fills action records from a compiled file and copies them. Read leads to ReadRecord, which
 * passes one reader through the common fields and then the class's own ReadOwn, so each ReadOwn
 * starts where the common part stopped and has to take its fields in stored order. Reads with an
 * "Or" name supply a fallback for a record that ends early, while the others are for fields the
 * record must have. Once read, an action can be tied to a page instance or cloned for separate
 * use.
 */
#include "runtime/object_action.h"

#include "orvfile/compiled_file.h"
#include "orvfile/record_reader.h"
#include "runtime/links.h"

namespace {

constexpr uint32_t kVersionWithExtraValue = 0x4000000;

}  // namespace

ORVObjectAction::ORVObjectAction() : ORVFileDataObject(orv::classid::kObjectAction, 0) {}

ORVObjectAction::ORVObjectAction(uint32_t classId, int32_t number) : ORVFileDataObject(classId, number) {}

// This copies through the base copy constructor. A derived class must override it, or the clone
// would lose its type and its own fields.
ORVObjectAction* ORVObjectAction::Clone() const { return new ORVObjectAction(*this); }

// Only the place is changed; target and verb stay. A null instance leaves the action untouched and
// is answered FALSE.
BOOL ORVObjectAction::BindToPageInstance(ORVPageInstanceLink* instance) {
  if (!instance) return FALSE;
  viewCode = instance->GetViewCode();
  pageCode = instance->GetPageCode();
  return TRUE;
}

void ORVObjectAction::ReadFields(ORVRecordReader& reader) {
  target = reader.Code();
  actionCode = reader.U32();
  viewCode = reader.Code();
  pageCode = reader.Code();
  // The comparison is strict: a file of version 0x4000000 itself gets 0 and nothing is consumed,
  // while 0x4000001 has the field read. Reading it where it is not stored would shift everything
  // ReadOwn takes next.
  extraValue = reader.GetFile().GetVersion() > kVersionWithExtraValue ? reader.I32Or(0) : 0;
}

void ORVObjectAction::ReadRecord(ORVFile& file) {
  ReadClassRecord(file, code, [this](ORVRecordReader& reader) {
    // This has to come first, as it sets actionCode, by which the sound action's ReadOwn chooses
    // its fields.
    ReadFields(reader);
    ReadOwn(reader);
  });
}

void ORVObjectAction::Read(ORVFile& file) { ReadRecord(file); }

ORVGraphicalObjectAction::ORVGraphicalObjectAction() : ORVObjectAction(orv::classid::kGraphicalObjectAction, 0) {}

ORVGraphicalObjectAction::ORVGraphicalObjectAction(uint32_t classId, int32_t number)
    : ORVObjectAction(classId, number) {}

ORVGraphicalObjectAction::ORVGraphicalObjectAction(const ORVRect& rect)
    : ORVObjectAction(orv::classid::kGraphicalObjectAction, 0), pageRect(rect) {}

// A short record gives 0 for what is missing, not the constructor's -1 values, so a record with no
// own fields ends with point (0,0) and an all-zero rectangle.
void ORVGraphicalObjectAction::ReadOwn(ORVRecordReader& reader) {
  pageRect.left = reader.I32Or(0);
  pageRect.top = reader.I32Or(0);
  pageRect.right = reader.I32Or(0);
  pageRect.bottom = reader.I32Or(0);
  x = reader.I32Or(0);
  y = reader.I32Or(0);
}

ORVPlayerGotoPageAction::ORVPlayerGotoPageAction() : ORVObjectAction(orv::classid::kGotoPageAction, 0) {}

ORVPlayerGotoPageAction::ORVPlayerGotoPageAction(uint32_t classId, int32_t number)
    : ORVObjectAction(classId, number) {}

// The page comes before the view here, the reverse of the order in ReadOwn. Both are
// ORVObjectCode, so swapped arguments would still compile.
ORVPlayerGotoPageAction::ORVPlayerGotoPageAction(uint32_t verb, const ORVObjectCode& targetPage,
                                                 const ORVObjectCode& targetView)
    : ORVObjectAction(orv::classid::kGotoPageAction, 0), targetViewCode(targetView), targetPageCode(targetPage) {
  target = orv::code::kPlayer;
  actionCode = verb;
}

void ORVPlayerGotoPageAction::ReadOwn(ORVRecordReader& reader) {
  targetViewCode = reader.Code();
  targetPageCode = reader.Code();
}

ORVPrinterAction::ORVPrinterAction(uint32_t classId, int32_t number) : ORVObjectAction(classId, number) {}

void ORVPrinterAction::ReadOwn(ORVRecordReader& reader) {
  printPageCode = reader.Code();
  printFlags = reader.U32();
  reader.String(textFileName);
  // The two options may be absent; a record that ends after the file name gets 0 for both.
  option1 = reader.U8Or(0);
  option2 = reader.U8Or(0);
}

ORVBrowserAction::ORVBrowserAction(uint32_t classId, int32_t number) : ORVObjectAction(classId, number) {}

void ORVBrowserAction::ReadOwn(ORVRecordReader& reader) {
  subOperation = reader.U8();
  reader.String(text);
  addressKind = reader.U8Or(0);
}

// The parameter n goes into the record's code. The field named number is separate and stays 0
// until ReadOwn fills it.
ORVFrameStreamObjectAction::ORVFrameStreamObjectAction(uint32_t classId, int32_t n)
    : ORVObjectAction(classId, n) {}

void ORVFrameStreamObjectAction::ReadOwn(ORVRecordReader& reader) { number = reader.I32Or(0); }

// ---- scroll actions

ORVScrollbarObjectAction::ORVScrollbarObjectAction()
    : ORVObjectAction(orv::classid::kScrollbarObjectAction, 0) {}

ORVScrollbarObjectAction::ORVScrollbarObjectAction(uint32_t classId, int32_t number)
    : ORVObjectAction(classId, number) {}

void ORVScrollbarObjectAction::ReadOwn(ORVRecordReader& reader) {
  flags = reader.U16Or(0);
  secondWord = reader.U16Or(0);
  position = reader.F64Or(0.0);
  // A missing size becomes 1.0, not the 0.1 that a newly built action starts with.
  visibleSize = reader.F64Or(1.0);
}

// ---- end of scroll actions

ORVLaunchAction::ORVLaunchAction(uint32_t classId, int32_t number) : ORVObjectAction(classId, number) {}

void ORVLaunchAction::ReadOwn(ORVRecordReader& reader) {
  // Six strings follow each other, told apart by order alone, so exchanging two of these reads
  // would fill the wrong fields without an error.
  reader.String(file);
  reader.String(secondName);
  reader.String(folder);
  reader.String(parameters);
  reader.String(thirdName);
  reader.String(locationWord);
  reservedByte = reader.U8();
  quitAfterLaunch = reader.U8();
}

ORVBookmarkAction::ORVBookmarkAction(uint32_t classId, int32_t number) : ORVObjectAction(classId, number) {}

void ORVBookmarkAction::ReadOwn(ORVRecordReader& reader) { bookmarkPageCode = reader.Code(); }

ORVScoreObjectAction::ORVScoreObjectAction() : ORVObjectAction(orv::classid::kScoreAction, 0) {}

void ORVScoreObjectAction::ReadOwn(ORVRecordReader& reader) {
  correct = reader.U8();
  value = reader.I32();
}

ORVStoreInfoObjectAction::ORVStoreInfoObjectAction() : ORVObjectAction(orv::classid::kStoreInfoAction, 0) {}

void ORVStoreInfoObjectAction::ReadOwn(ORVRecordReader& reader) {
  sourceKind = reader.U8();
  reader.String(sourceText);
  reader.String(fileName);
  askForFile = reader.U8();
  reader.String(variableName);
  replace = reader.U8();
  // The last two flags may be absent and then count as 0; the fields before them are required.
  sourceInTemp = reader.U8Or(0);
  fileInTemp = reader.U8Or(0);
}

// ---- Sound actions ----------------------------------------------------------

ORVSoundObjectAction::ORVSoundObjectAction() : ORVObjectAction(orv::classid::kSoundObjectAction, 0) {}

ORVSoundObjectAction::ORVSoundObjectAction(uint32_t classId, int32_t number) : ORVObjectAction(classId, number) {}

ORVObjectAction* ORVSoundObjectAction::Clone() const {
  auto* copy = new ORVSoundObjectAction(code.GetClassId(), code.number);
  // The copy comes from the plain constructor, so the base fields are carried over by hand. A
  // field added to ORVObjectAction must be added here too.
  copy->target = target;
  copy->actionCode = actionCode;
  copy->viewCode = viewCode;
  copy->pageCode = pageCode;
  copy->extraValue = extraValue;
  // Fields outside the verb's set fall back to their defaults: a kStop action holding volume 40
  // clones with volume 100. The cases match those in ReadOwn and have to change together with
  // them.
  switch (actionCode) {
    case orv::action::kPlay:
      copy->start = start;
      copy->end = end;
      copy->loops = loops;
      break;
    case orv::action::kStop:
      copy->fadeTime = fadeTime;
      copy->channels = channels;
      break;
    case orv::action::kSetVolume:
      copy->relative = relative;
      copy->volume = volume;
      copy->fadeTime = fadeTime;
      copy->channels = channels;
      break;
    default:
      break;
  }
  return copy;
}

void ORVSoundObjectAction::ReadOwn(ORVRecordReader& reader) {
  // The layout depends on the verb: fadeTime is the first field for kStop but the third for
  // kSetVolume. Other verbs read nothing and keep the defaults. Missing channels mean all three, 1
  // + 2 + 4 = 7.
  switch (actionCode) {
    case orv::action::kPlay:
      start = reader.I32Or(0);
      end = reader.I32Or(-1);
      loops = reader.I16Or(0);
      break;
    case orv::action::kStop:
      fadeTime = reader.I32Or(0);
      channels = reader.U8Or(orv::channel::kAll);
      break;
    case orv::action::kSetVolume:
      relative = reader.U8Or(0);
      volume = reader.I16Or(100);
      fadeTime = reader.I32Or(0);
      channels = reader.U8Or(orv::channel::kAll);
      break;
    default:
      break;
  }
}

// ---- Video actions ----------------------------------------------------------

void ORVVideoObjectAction::ReadOwn(ORVRecordReader& reader) {
  // The pair is read alike for each verb, so its meaning has to be taken from actionCode when the
  // action is handled.
  first = reader.I32Or(-1);
  second = reader.I32Or(-1);
}
