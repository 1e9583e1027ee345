#include "tools/scrollbar_records.h"

#include <algorithm>
#include <cstring>

namespace orv::writer {

namespace {

void AppendCode(Record& record, const Code8& c) { record.Code(c.category, c.type, c.number); }

}  // namespace

Record& AppendDouble(Record& record, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return record.U32(uint32_t(bits)).U32(uint32_t(bits >> 32));
}

Record Encode(const ScrollbarRecord& r, uint32_t fileVersion) {
  Record out;
  AppendCode(out, r.target);
  out.I32(r.showThumb);
  AppendCode(out, r.upButton);
  AppendCode(out, r.downButton);
  if (fileVersion <= kScrollbarExtraCodesVersion)
    for (const Code8& c : r.extraCodes) AppendCode(out, c);
  AppendCode(out, r.thumb);
  AppendCode(out, r.track);
  AppendDouble(out, r.visibleSize);
  AppendDouble(out, r.position);
  out.U8(r.outline).U8(r.proportionalThumb);
  return out;
}

ObjectFolders AddScrollbar(Folder& owner, int32_t number, const ScrollbarRecord& r, uint32_t fileVersion) {
  Folder& object = owner.Object(kScrollbarCategory, kScrollbarType, number);
  const Record encoded = Encode(r, fileVersion);
  const Bytes& own = encoded.bytes();
  const size_t kept = std::min(r.keep, own.size());
  if (kept > 0) object.Data(Bytes(own.begin(), own.begin() + long(kept)));
  ObjectFolders f = AddHotSpotFolder(object, r.hotSpot);
  f.object = &object;
  return f;
}

Record Encode(const ScrollActionRecord& r, bool withExtra) {
  Record out = Encode(r.common, withExtra);
  out.U16(r.flags).U16(r.secondWord);
  AppendDouble(out, r.position);
  AppendDouble(out, r.visibleSize);
  return out;
}

}  // namespace orv::writer
