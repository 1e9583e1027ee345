/*
 * Reads the fields of each transition effect record from the publication file. The shared Read
 * opens the record by its class code and passes a reader to the kind's own ReadOwn, which takes
 * the fields in the order they are stored. Fields read with a fallback may be absent at the end of
 * a record.
 */
#include "runtime/effect_records.h"

#include "orvfile/compiled_file.h"
#include "orvfile/record_reader.h"

// A new effect kind needs its key added here as well as an instantiation below.
bool orv::fx::IsEffectRecordClass(uint32_t classId) {
  switch (classId) {
    case kBlockKey: case kBlindKey: case kScrollKey: case kFadeKey:
    case kPixelKey: case kSlideKey: case kZoomKey: case kShapeKey:
      return true;
    default:
      return false;
  }
}

template <typename Self, uint32_t kKey>
void ORVFXRecord<Self, kKey>::Read(ORVFile& file) {
  // ReadOwn is virtual, so this one body serves the different record kinds.
  ReadClassRecord(file, code, [this](ORVRecordReader& reader) { ReadOwn(reader); });
}

// The body of Read is not in the header, so each kind has to be instantiated here; without its
// line, other files using that kind would not link.
template class ORVFXRecord<ORVFadeFXRecords::FadeFXProperties, orv::fx::kFadeKey>;
template class ORVFXRecord<ORVPixelFXRecords::PixelFXProperties, orv::fx::kPixelKey>;
template class ORVFXRecord<ORVBlindFXRecords::BlindFXProperties, orv::fx::kBlindKey>;
template class ORVFXRecord<ORVBlockFXRecords::BlockFXProperties, orv::fx::kBlockKey>;
template class ORVFXRecord<ORVScrollFXRecords::ScrollFXProperties, orv::fx::kScrollKey>;
template class ORVFXRecord<ORVSlideFXRecords::SlideFXProperties, orv::fx::kSlideKey>;
template class ORVFXRecord<ORVShapeFXRecords::ShapeFXProperties, orv::fx::kShapeKey>;
template class ORVFXRecord<ORVZoomFXRecords::ZoomFXProperties, orv::fx::kZoomKey>;

void ORVFadeFXRecords::FadeFXProperties::ReadOwn(ORVRecordReader& reader) {
  duration = reader.I16();
  steps = reader.I16();
  // A record that ends before the colour gets -1, the cross-fade.
  colour = reader.I32Or(-1);
}

void ORVPixelFXRecords::PixelFXProperties::ReadOwn(ORVRecordReader& reader) {
  duration = reader.I32();
  // Stored as one byte but kept in a wider field, so a value read is between 0 and 255.
  mode = reader.U8();
}

void ORVBlindFXRecords::BlindFXProperties::ReadOwn(ORVRecordReader& reader) {
  slatCount = reader.I16();
  kind = reader.U8();
  duration = reader.I16();
  fixedContent = reader.U8();
  acrossWidth = reader.U8();
}

void ORVBlockFXRecords::BlockFXProperties::ReadOwn(ORVRecordReader& reader) {
  columns = reader.I32();
  rows = reader.I32();
  duration = reader.I32();
  pattern = reader.U8();
}

void ORVScrollFXRecords::ScrollFXProperties::ReadOwn(ORVRecordReader& reader) {
  xDirection = reader.I32();
  yDirection = reader.I32();
  duration = reader.I32();
  wipe = reader.I16();
}

void ORVSlideFXRecords::SlideFXProperties::ReadOwn(ORVRecordReader& reader) {
  xDirection = reader.I32();
  yDirection = reader.I32();
  duration = reader.I32();
}

void ORVShapeFXRecords::ShapeFXProperties::ReadOwn(ORVRecordReader& reader) {
  // Each field on its own: once the record has ended, every later one takes
  // its fallback too.
  shape = reader.U8Or(0);
  // The fallbacks are not the defaults of a new object: an empty record gives spike 0 and duration
  // 1000, an object that was not read has 256 and 500.
  spike = reader.I16Or(0);
  corners = reader.I16Or(5);
  columns = reader.I32Or(1);
  rows = reader.I32Or(1);
  rotation = reader.I32Or(0);
  duration = reader.I32Or(1000);
}

void ORVZoomFXRecords::ZoomFXProperties::ReadOwn(ORVRecordReader& reader) {
  // The duration comes first in the file, whatever the order of the members.
  duration = reader.I32Or(1000);
  anchorFlags = reader.U8Or(5);
}
