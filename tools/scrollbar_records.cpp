/*
 * Builds scroll bar folders and scroll action records. The bar's fields are encoded first, cut to
 * the requested length and stored in its object folder, and the hot-spot folder is added after
 * them. The variant with parts first writes the children's codes into its own copy of the record,
 * then adds children under those same numbers. The file version decides both the bar's layout and
 * the form of the buttons' actions.
 */
#include "tools/scrollbar_records.h"

#include <algorithm>
#include <cstring>

#include "tools/button_records.h"

namespace orv::writer {

namespace {

void AppendCode(Record& record, const Code8& c) { record.Code(c.category, c.type, c.number); }

}  // namespace

// The bit pattern goes out as two 32-bit halves, low half first: 1.0 is 0x3FF0000000000000, so 0
// is written and then 0x3FF00000.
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
  // The limit is inclusive: 0x100001 still gets the four codes, 0x100002 goes straight from the
  // down button to the thumb.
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
  // The default keep of SIZE_MAX is clamped to the full length; a keep of 0 adds no data entry at
  // all.
  const size_t kept = std::min(r.keep, own.size());
  if (kept > 0) object.Data(Bytes(own.begin(), own.begin() + long(kept)));
  ObjectFolders f = AddHotSpotFolder(object, r.hotSpot);
  f.object = &object;
  return f;
}

namespace {

constexpr uint32_t kBarArrowUp = 608;
constexpr uint32_t kBarArrowDown = 609;
constexpr int16_t kLeftDownTrigger = 1;
constexpr uint32_t kFirstVersionWithExtraValue = 0x4000001;

// A bevelled button at r; with a verb, its presses send it to target.
void AddPart(Folder& bar, int32_t number, const GraphicalRecord& at, const Code8& target, uint32_t verb,
             uint32_t fileVersion) {
  ButtonRecord button;
  button.hotSpot.graphical = at;
  if (verb) {
    button.hotSpot.passThrough = 0;
    button.hotSpot.autoRepeat = 1;
    button.hotSpot.graphical.mapIndices = {0};
  }
  ObjectFolders f = AddButtonObject(bar, number, button);
  // The thumb passes verb 0 and stops here, with neither action nor trigger.
  if (!verb) return;
  ActionCommon action;
  action.target = target;
  action.code = verb;
  AddActionFolder(AddEvent(*f.events, {0}), kPlainActionType,
                  Encode(action, fileVersion >= kFirstVersionWithExtraValue));
  AddMouseTrigger(*f.map, kLeftDownTrigger);
}

}  // namespace

ObjectFolders AddScrollbarWithParts(Folder& owner, int32_t number, ScrollbarRecord r, uint32_t fileVersion) {
  // These numbers must match the ones given to the children below; bar 10 refers to 11 (up), 12
  // (down), 13 (track) and 14 (thumb).
  r.upButton = {kButtonCategory, kButtonType, number + 1};
  r.downButton = {kButtonCategory, kButtonType, number + 2};
  r.track = {kButtonCategory, kSimpleHotSpotType, number + 3};
  r.thumb = {kButtonCategory, kButtonType, number + 4};
  ObjectFolders f = AddScrollbar(owner, number, r, fileVersion);
  // The bar lays its parts out; their own rectangles only start them off.
  GraphicalRecord at;
  at.left = r.hotSpot.graphical.left, at.top = r.hotSpot.graphical.top;
  at.right = r.hotSpot.graphical.right, at.bottom = r.hotSpot.graphical.bottom;
  AddPart(*f.object, number + 1, at, r.target, kBarArrowUp, fileVersion);
  AddPart(*f.object, number + 2, at, r.target, kBarArrowDown, fileVersion);
  HotSpotRecord track;
  track.graphical = at;
  AddHotSpotObject(*f.object, kSimpleHotSpotType, number + 3, track);
  AddPart(*f.object, number + 4, at, r.target, 0, fileVersion);
  return f;
}

Record Encode(const ScrollActionRecord& r, bool withExtra) {
  // The common part comes first, so its optional extra value shifts every scroll field behind it.
  Record out = Encode(r.common, withExtra);
  out.U16(r.flags).U16(r.secondWord);
  AppendDouble(out, r.position);
  AppendDouble(out, r.visibleSize);
  return out;
}

}  // namespace orv::writer
