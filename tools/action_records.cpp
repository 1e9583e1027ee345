/*
 * Turns action records into bytes and wraps them in folders. The overloads for specific actions
 * begin with the encoded common part and append their own fields, so the order of the calls is the
 * layout of the record. AddActionFolder then stores the finished bytes as the data of a new
 * folder, cut short on request.
 */
#include "tools/action_records.h"

#include <algorithm>

namespace orv::writer {

namespace {

// Returns the record so that further writes can be chained.
Record& PutCode(Record& r, const Code8& c) { return r.Code(c.category, c.type, c.number); }

}  // namespace

Record Encode(const ActionCommon& c, bool withExtra) {
  Record r;
  PutCode(r, c.target);
  r.U32(c.code);
  PutCode(r, c.view);
  PutCode(r, c.page);
  // Leaving this out moves all later fields forward, so the flag must suit the version of the file
  // being written.
  if (withExtra) r.I32(c.extraValue);
  return r;
}

Record Encode(const GotoPageRecord& g, bool withExtra) {
  Record r = Encode(g.common, withExtra);
  PutCode(r, g.targetView);
  PutCode(r, g.targetPage);
  return r;
}

Record Encode(const PrinterRecord& p, bool withExtra) {
  Record r = Encode(p.common, withExtra);
  PutCode(r, p.printPage);
  r.U32(p.flags).String(p.textFile).U8(p.option1).U8(p.option2);
  return r;
}

Record Encode(const BrowserRecord& b, bool withExtra) {
  Record r = Encode(b.common, withExtra);
  r.U8(b.subOperation).String(b.text).U8(b.addressKind);
  return r;
}

Record Encode(const FrameStreamRecord& f, bool withExtra) {
  Record r = Encode(f.common, withExtra);
  r.I32(f.number);
  return r;
}

Record Encode(const LaunchRecord& l, bool withExtra) {
  Record r = Encode(l.common, withExtra);
  r.String(l.file).String(l.secondName).String(l.folder).String(l.parameters).String(l.thirdName);
  r.String(l.locationWord).U8(l.reserved).U8(l.quitAfterLaunch);
  return r;
}

Record Encode(const BookmarkRecord& b, bool withExtra) {
  Record r = Encode(b.common, withExtra);
  PutCode(r, b.bookmarkPage);
  return r;
}

Record Encode(const ScoreRecord& s, bool withExtra) {
  Record r = Encode(s.common, withExtra);
  r.U8(s.correct).I32(s.value);
  return r;
}

Record Encode(const StoreInfoRecord& s, bool withExtra) {
  Record r = Encode(s.common, withExtra);
  r.U8(s.sourceKind).String(s.sourceText).String(s.fileName).U8(s.askForFile).String(s.variableName);
  r.U8(s.replace).U8(s.sourceInTemp).U8(s.fileInTemp);
  return r;
}

Folder& AddActionFolder(Folder& parent, int16_t type, const Record& record, size_t keep) {
  Folder& folder = parent.Class(kActionCategory, type);
  const Bytes& all = record.bytes();
  // Taking the smaller size keeps the end inside the record: of 30 bytes, a keep of 10 leaves 10,
  // and the default SIZE_MAX leaves all 30.
  Bytes cut(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(keep, all.size())));
  folder.Data(cut);
  return folder;
}

}  // namespace orv::writer
