#include "runtime/effect_records.h"

#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"

namespace {

int32_t Bytes(ORVFile& file, uint32_t n) {
  uint8_t b[4] = {0, 0, 0, 0};
  file.ReadExact(b, n);
  uint32_t v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return static_cast<int32_t>(v);
}
int32_t I32(ORVFile& file) { return Bytes(file, 4); }
int16_t I16(ORVFile& file) { return static_cast<int16_t>(Bytes(file, 2)); }
uint8_t U8(ORVFile& file) { return static_cast<uint8_t>(Bytes(file, 1)); }

// A field the record may lack: `fallback` when it has ended. Answers
// whether the field was there.
template <typename T, typename R>
bool Tolerant(T& field, T fallback, R read) {
  try {
    field = read();
    return true;
  } catch (ORVFileNonFatalException&) {
    field = fallback;
    return false;
  }
}

}  // namespace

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
  ORVFolderScope scope(&file);
  scope.Open(code, 4, 0, 0, 1);
  ReadOwn(file);
  scope.Close();
}

template class ORVFXRecord<ORVFadeFX::FadeFXProperties, orv::fx::kFadeKey>;
template class ORVFXRecord<ORVPixelFX::PixelFXProperties, orv::fx::kPixelKey>;
template class ORVFXRecord<ORVBlindFX::BlindFXProperties, orv::fx::kBlindKey>;
template class ORVFXRecord<ORVBlockFX::BlockFXProperties, orv::fx::kBlockKey>;
template class ORVFXRecord<ORVScrollFX::ScrollFXProperties, orv::fx::kScrollKey>;
template class ORVFXRecord<ORVSlideFX::SlideFXProperties, orv::fx::kSlideKey>;
template class ORVFXRecord<ORVShapeFX::ShapeFXProperties, orv::fx::kShapeKey>;
template class ORVFXRecord<ORVZoomFX::ZoomFXProperties, orv::fx::kZoomKey>;

void ORVFadeFX::FadeFXProperties::ReadOwn(ORVFile& file) {
  duration = I16(file);
  steps = I16(file);
  Tolerant(colour, -1, [&] { return I32(file); });
}

void ORVPixelFX::PixelFXProperties::ReadOwn(ORVFile& file) {
  duration = I32(file);
  mode = U8(file);
}

void ORVBlindFX::BlindFXProperties::ReadOwn(ORVFile& file) {
  slatCount = I16(file);
  kind = U8(file);
  duration = I16(file);
  fixedContent = U8(file);
  acrossWidth = U8(file);
}

void ORVBlockFX::BlockFXProperties::ReadOwn(ORVFile& file) {
  columns = I32(file);
  rows = I32(file);
  duration = I32(file);
  pattern = U8(file);
}

void ORVScrollFX::ScrollFXProperties::ReadOwn(ORVFile& file) {
  xDirection = I32(file);
  yDirection = I32(file);
  duration = I32(file);
  wipe = I16(file);
}

void ORVSlideFX::SlideFXProperties::ReadOwn(ORVFile& file) {
  xDirection = I32(file);
  yDirection = I32(file);
  duration = I32(file);
}

void ORVShapeFX::ShapeFXProperties::ReadOwn(ORVFile& file) {
  // Each field on its own: once the record has ended, every later one takes
  // its fallback too.
  Tolerant(shape, int32_t(0), [&] { return int32_t(U8(file)); });
  Tolerant(spike, int16_t(0), [&] { return I16(file); });
  Tolerant(corners, int16_t(5), [&] { return I16(file); });
  Tolerant(columns, int32_t(1), [&] { return I32(file); });
  Tolerant(rows, int32_t(1), [&] { return I32(file); });
  Tolerant(rotation, int32_t(0), [&] { return I32(file); });
  Tolerant(duration, int32_t(1000), [&] { return I32(file); });
}

void ORVZoomFX::ZoomFXProperties::ReadOwn(ORVFile& file) {
  Tolerant(duration, int32_t(1000), [&] { return I32(file); });
  Tolerant(anchorFlags, int32_t(5), [&] { return int32_t(U8(file)); });
}
