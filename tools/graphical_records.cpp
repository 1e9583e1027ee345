/*
 * Turns a graphical record into one run of bytes in file order, noting the offset at which each
 * field ends so that callers can cut the data exactly there. Encoding ignores the record's keep;
 * the two writers apply it afterwards to the finished bytes. Both writers share one path for what
 * follows the data: show effect, hide effect, event list, event map.
 */
#include "tools/graphical_records.h"

#include <algorithm>
#include <array>

namespace orv::writer {

namespace {

using FieldEnds = std::array<size_t, size_t(GraphicalField::kCount)>;

// The record's bytes, noting where each field ends.
class GraphicalEncoder {
 public:
  Record& record() { return record_; }
  // Takes the record's current size, so it has to run straight after the field's bytes are written
  // and before the next field's: the one-byte first field ends at 1, the rectangle's left at 5.
  void End(GraphicalField f) { ends_[size_t(f)] = record_.size(); }
  // A field the record does not hold ends where the one before it ended.
  void Absent(GraphicalField f) { ends_[size_t(f)] = record_.size(); }
  const FieldEnds& ends() const { return ends_; }

 private:
  Record record_;
  FieldEnds ends_{};
};

void CodeField(GraphicalEncoder& e, const Code8& c, GraphicalField f) {
  e.record().Code(c.category, c.type, c.number);
  e.End(f);
}

void DropList(GraphicalEncoder& e, const std::vector<Code8>& codes, std::optional<int16_t> count,
              GraphicalField countField, GraphicalField listField) {
  // A count given by the caller changes this word alone. The codes below are still written in
  // full, so a count of 5 over two codes is followed by two codes.
  e.record().I16(count.value_or(int16_t(codes.size())));
  e.End(countField);
  for (const Code8& c : codes) e.record().Code(c.category, c.type, c.number);
  e.End(listField);
}

GraphicalEncoder EncodeFields(const GraphicalRecord& r) {
  using F = GraphicalField;
  GraphicalEncoder e;
  Record& rec = e.record();
  rec.U8(r.kindPartAbsent), e.End(F::kKindPartAbsent);
  rec.I32(r.left), e.End(F::kRectLeft);
  rec.I32(r.top), e.End(F::kRectTop);
  rec.I32(r.right), e.End(F::kRectRight);
  rec.I32(r.bottom), e.End(F::kRectBottom);
  rec.U8(r.horizontalSizing), e.End(F::kHorizontalSizing);
  rec.U8(r.verticalSizing), e.End(F::kVerticalSizing);
  rec.I16(r.opacity), e.End(F::kOpacity);
  rec.I32(r.blendX), e.End(F::kBlendX);
  rec.I32(r.blendY), e.End(F::kBlendY);
  rec.U8(r.blendOption), e.End(F::kBlendOption);
  CodeField(e, r.showAnimation, F::kShowAnimation);
  CodeField(e, r.hideAnimation, F::kHideAnimation);
  CodeField(e, r.startAnimation, F::kStartAnimation);
  rec.U8(r.visibleAtStart), e.End(F::kVisibleAtStart);
  rec.I32(r.showDelay), e.End(F::kShowDelay);
  rec.I32(r.shadowX), e.End(F::kShadowX);
  rec.I32(r.shadowY), e.End(F::kShadowY);
  rec.U32(r.shadowColour), e.End(F::kShadowColour);
  rec.I16(r.shadowLevel), e.End(F::kShadowLevel);
  rec.U8(r.draggable), e.End(F::kDraggable);
  // The comma joins the write and its End into one statement, so the unbraced branch covers both.
  if (r.draggable)
    rec.I16(r.dragReturnTime), e.End(F::kDragReturnTime);
  else
    e.Absent(F::kDragReturnTime);
  rec.U8(r.acceptsDrops), e.End(F::kAcceptsDrops);
  CodeField(e, r.image, F::kImage);
  DropList(e, r.acceptedSources, r.sourceCount, F::kSourceCount, F::kSources);
  DropList(e, r.allowedTargets, r.targetCount, F::kTargetCount, F::kTargets);
  rec.I32(r.sourceLeft), e.End(F::kSourceLeft);
  rec.I32(r.sourceTop), e.End(F::kSourceTop);
  rec.I32(r.sourceRight), e.End(F::kSourceRight);
  rec.I32(r.sourceBottom), e.End(F::kSourceBottom);
  rec.U8(r.drawMode), e.End(F::kDrawMode);
  rec.U8(r.transparency), e.End(F::kTransparency);
  // This value takes four bytes, one byte or none, which shifts the end of every later field;
  // offsets therefore hold only for the record they were computed from.
  if (r.transparency == 1)
    rec.U32(r.transparentColour), e.End(F::kTransparencyValue);
  else if (r.transparency == 2)
    rec.U8(r.paletteIndex), e.End(F::kTransparencyValue);
  else
    e.Absent(F::kTransparencyValue);
  rec.U8(r.keepAspect), e.End(F::kKeepAspect);
  rec.I32(r.hideDelay), e.End(F::kHideDelay);
  rec.U8(r.fullScreenEffect), e.End(F::kFullScreenEffect);
  return e;
}

}  // namespace

Record Encode(const GraphicalRecord& r) { return EncodeFields(r).record(); }

size_t GraphicalFieldEnd(const GraphicalRecord& r, GraphicalField f) {
  // kCount is the size of the table and not an index into it, so it answers the whole record's
  // length.
  if (f == GraphicalField::kCount) return Encode(r).size();
  return EncodeFields(r).ends()[size_t(f)];
}

ObjectFolders WriteGraphicalRecord(Folder& object, const GraphicalRecord& r) {
  const Record encoded = Encode(r);
  const Bytes& all = encoded.bytes();
  const size_t kept = std::min(r.keep, all.size());
  // A record cut to nothing has no data entry at all.
  if (kept > 0) object.Data(Bytes(all.begin(), all.begin() + long(kept)));
  AddFXParams(object, r.showEffect, r.showRecord);
  AddFXParams(object, r.hideEffect, r.hideRecord);
  ObjectFolders f;
  f.object = &object;
  f.events = &AddEventList(object);
  f.map = &AddEventMap(object, r.mapIndices);
  return f;
}

ObjectFolders WriteGraphicalRecordWith(Folder& object, const GraphicalRecord& r, const Bytes& own, size_t ownKeep) {
  const Bytes graphical = Encode(r).bytes();
  Bytes data(graphical.begin(), graphical.begin() + long(std::min(r.keep, graphical.size())));
  // The kind's own bytes follow only a complete graphical part. With r.keep at 10 the entry is
  // those 10 bytes, whatever ownKeep says.
  const size_t kept = data.size() < graphical.size() ? 0 : std::min(ownKeep, own.size());
  data.insert(data.end(), own.begin(), own.begin() + long(kept));
  if (!data.empty()) object.Data(data);
  GraphicalRecord foldersOnly = r;
  // Keep 0 makes the call below skip its data entry, so the folder gets the joined data once and
  // then the effects and events.
  foldersOnly.keep = 0;
  return WriteGraphicalRecord(object, foldersOnly);
}

ObjectFolders AddGraphicalObject(Folder& owner, int16_t category, int16_t type, int32_t number,
                                 const GraphicalRecord& r) {
  return WriteGraphicalRecord(owner.Object(category, type, number), r);
}

}  // namespace orv::writer
