#include "runtime/object_action.h"

#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"
#include "runtime/links.h"

namespace {

constexpr uint32_t kVersionWithExtraValue = 0x4000000;

uint32_t ReadU32(ORVFile& file) {
  uint8_t b[4];
  file.ReadExact(b, 4);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint8_t ReadU8(ORVFile& file) {
  uint8_t b;
  file.ReadExact(&b, 1);
  return b;
}

// A field the record may lack: it keeps its default when the record ended.
template <typename F>
bool Tolerant(F read) {
  try {
    read();
    return true;
  } catch (ORVFileNonFatalException&) {
    return false;
  }
}

}  // namespace

ORVObjectCode ReadObjectCode(ORVFile& file) {
  uint8_t b[8];
  file.ReadExact(b, 8);
  return ORVObjectCode(static_cast<int16_t>(uint16_t(b[0]) | uint16_t(b[1]) << 8),
                       static_cast<int16_t>(uint16_t(b[2]) | uint16_t(b[3]) << 8),
                       static_cast<int32_t>(uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 |
                                            uint32_t(b[7]) << 24));
}

ORVObjectAction::ORVObjectAction() : ORVFileDataObject(orv::classid::kObjectAction, 0) {}

ORVObjectAction::ORVObjectAction(uint32_t classId, int32_t number) : ORVFileDataObject(classId, number) {}

ORVObjectAction* ORVObjectAction::Clone() const { return new ORVObjectAction(*this); }

BOOL ORVObjectAction::BindToPageInstance(ORVPageInstanceLink* instance) {
  if (!instance) return FALSE;
  viewCode = instance->GetViewCode();
  pageCode = instance->GetPageCode();
  return TRUE;
}

void ORVObjectAction::ReadFields(ORVFile& file) {
  target = ReadObjectCode(file);
  actionCode = ReadU32(file);
  viewCode = ReadObjectCode(file);
  pageCode = ReadObjectCode(file);
  extraValue = 0;
  if (file.GetVersion() > kVersionWithExtraValue) {
    Tolerant([&] { extraValue = static_cast<int32_t>(ReadU32(file)); });
  }
}

void ORVObjectAction::ReadRecord(ORVFile& file) {
  ORVFolderScope scope(&file);
  scope.Open(code, 4, 0, 0, 1);
  ReadFields(file);
  ReadOwn(file);
  scope.Close();
}

void ORVObjectAction::Read(ORVFile& file) { ReadRecord(file); }

ORVPlayerGotoPageAction::ORVPlayerGotoPageAction() : ORVObjectAction(orv::classid::kGotoPageAction, 0) {}

ORVPlayerGotoPageAction::ORVPlayerGotoPageAction(uint32_t classId, int32_t number)
    : ORVObjectAction(classId, number) {}

void ORVPlayerGotoPageAction::ReadOwn(ORVFile& file) {
  targetViewCode = ReadObjectCode(file);
  targetPageCode = ReadObjectCode(file);
}

ORVPrinterAction::ORVPrinterAction(uint32_t classId, int32_t number) : ORVObjectAction(classId, number) {}

void ORVPrinterAction::ReadOwn(ORVFile& file) {
  printPageCode = ReadObjectCode(file);
  printFlags = ReadU32(file);
  textFileName.Read(file);
  if (Tolerant([&] { option1 = ReadU8(file); })) Tolerant([&] { option2 = ReadU8(file); });
}

ORVBrowserAction::ORVBrowserAction(uint32_t classId, int32_t number) : ORVObjectAction(classId, number) {}

void ORVBrowserAction::ReadOwn(ORVFile& file) {
  subOperation = 0;
  subOperation = ReadU8(file);
  text.Read(file);
  Tolerant([&] { addressKind = ReadU8(file); });
}

ORVFrameStreamObjectAction::ORVFrameStreamObjectAction(uint32_t classId, int32_t n)
    : ORVObjectAction(classId, n) {}

void ORVFrameStreamObjectAction::ReadOwn(ORVFile& file) {
  Tolerant([&] { number = static_cast<int32_t>(ReadU32(file)); });
}

ORVLaunchAction::ORVLaunchAction(uint32_t classId, int32_t number) : ORVObjectAction(classId, number) {}

void ORVLaunchAction::ReadOwn(ORVFile& f) {
  file.Read(f);
  secondName.Read(f);
  folder.Read(f);
  parameters.Read(f);
  thirdName.Read(f);
  locationWord.Read(f);
  reservedByte = ReadU8(f);
  quitAfterLaunch = ReadU8(f);
}

ORVBookmarkAction::ORVBookmarkAction(uint32_t classId, int32_t number) : ORVObjectAction(classId, number) {}

void ORVBookmarkAction::ReadOwn(ORVFile& file) { bookmarkPageCode = ReadObjectCode(file); }

ORVScoreObjectAction::ORVScoreObjectAction() : ORVObjectAction(orv::classid::kScoreAction, 0) {}

void ORVScoreObjectAction::ReadOwn(ORVFile& file) {
  correct = ReadU8(file);
  value = static_cast<int32_t>(ReadU32(file));
}

ORVStoreInfoObjectAction::ORVStoreInfoObjectAction() : ORVObjectAction(orv::classid::kStoreInfoAction, 0) {}

void ORVStoreInfoObjectAction::ReadOwn(ORVFile& file) {
  sourceKind = 0;
  sourceKind = ReadU8(file);
  sourceText.Read(file);
  fileName.Read(file);
  askForFile = ReadU8(file);
  variableName.Read(file);
  replace = ReadU8(file);
  if (Tolerant([&] { sourceInTemp = ReadU8(file); })) Tolerant([&] { fileInTemp = ReadU8(file); });
}
