/*
 * Serialises a text object's record and builds its folders. One routine writes the fields and
 * notes where each ends, so encoding and looking up a cut position cannot drift apart. The object
 * gets its hot-spot folder, then the record cut to the requested length, then the link maps and
 * event lists, which are also returned to the caller.
 */
#include "tools/text_records.h"

#include <algorithm>

namespace orv::writer {

namespace {

// The data with the end of every field recorded.
Record EncodeWithEnds(const TextRecord& r, size_t* ends) {
  Record out;
  // Each field needs its mark, because the callers pass uninitialised arrays. An omitted field
  // ends where the previous one did.
  auto mark = [&](TextField f) { ends[size_t(f)] = out.size(); };
  auto code = [&](const Code8& c) { out.Code(c.category, c.type, c.number); };
  out.String(r.content);
  mark(TextField::kContent);
  out.U8(uint8_t(r.verticalAlignment));
  mark(TextField::kVerticalAlignment);
  out.U32(r.flags);
  mark(TextField::kFlags);
  out.I32(r.tabInterval);
  mark(TextField::kTabInterval);
  out.I32(r.shadowX);
  mark(TextField::kShadowX);
  out.I32(r.shadowY);
  mark(TextField::kShadowY);
  WriteTextStyle(out, r.baseStyle);
  mark(TextField::kBaseStyle);
  WriteTextStyle(out, r.highlightStyle);
  mark(TextField::kHighlightStyle);

  // An explicit count replaces the number written but not the lists: 0 suppresses tags and times,
  // while 5 with two tags still writes two.
  const uint32_t steps = r.narrationCount.value_or(uint32_t(r.narrationTags.size()));
  out.U32(steps);
  mark(TextField::kNarrationCount);
  if (steps > 0)
    for (int32_t tag : r.narrationTags) out.I32(tag);
  mark(TextField::kNarrationTags);
  if (steps > 0)
    for (int32_t time : r.narrationTimes) out.I32(time);
  mark(TextField::kNarrationTimes);
  code(r.narrationSound);
  mark(TextField::kNarrationSound);

  out.U32(r.entryFlags);
  mark(TextField::kEntryFlags);
  if (r.entryFlags & 0x1) out.String(r.variableName);
  mark(TextField::kVariableName);
  if (r.entryFlags & 0x1) out.U32(r.maximumLength);
  mark(TextField::kMaximumLength);

  const uint32_t links = r.linkCount.value_or(uint32_t(r.links.size()));
  out.U32(links);
  mark(TextField::kLinkCount);
  // The four styles depend on the count written, the tags below on the actual links. A count of 0
  // with two links gives no styles but two tags.
  if (links > 0)
    for (const TextStyleRecord* s : {&r.normalLinkStyle, &r.hoverLinkStyle, &r.inertLinkStyle, &r.pressedLinkStyle})
      WriteTextStyle(out, *s);
  mark(TextField::kLinkStyles);
  // The maps are folders; only the tags are data.
  for (const LinkRecord& link : r.links) out.U32(link.tagId);
  mark(TextField::kLinks);

  code(r.scrollBar);
  mark(TextField::kScrollBar);
  code(r.externalText);
  mark(TextField::kExternalText);
  code(r.reservedCode);
  mark(TextField::kReservedCode);
  out.U8(r.scrollUnit);
  mark(TextField::kScrollUnit);
  out.U8(r.smoothing);
  mark(TextField::kSmoothing);
  return out;
}

}  // namespace

Record Encode(const TextRecord& r) {
  size_t ends[size_t(TextField::kCount)];
  return EncodeWithEnds(r, ends);
}

// Strings and optional fields make the ends vary, so the record is encoded again; pass the same
// record that will be cut.
size_t TextFieldEnd(const TextRecord& r, TextField f) {
  size_t ends[size_t(TextField::kCount)];
  EncodeWithEnds(r, ends);
  return ends[size_t(f)];
}

TextFolders AddTextObject(Folder& owner, int32_t number, const TextRecord& r) {
  TextFolders f;
  Folder& object = owner.Object(kTextCategory, kTextType, number);
  f.object = AddHotSpotFolder(object, r.hotSpot);
  f.object.object = &object;
  const Record encoded = Encode(r);
  const Bytes& data = encoded.bytes();
  const size_t kept = std::min(r.keep, data.size());
  if (kept > 0) object.Data(Bytes(data.begin(), data.begin() + long(kept)));
  // All maps are added before the first event list. Entry i of both returned vectors belongs to
  // link i, whatever linkCount says.
  for (const LinkRecord& link : r.links) f.linkMaps.push_back(&AddEventMap(object, link.mapIndices));
  for (size_t i = 0; i < r.links.size(); ++i) f.linkEvents.push_back(&AddEventList(object));
  return f;
}

}  // namespace orv::writer
