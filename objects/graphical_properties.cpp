#include "objects/graphical_properties.h"

#include "orvfile/compiled_file.h"
#include "orvfile/record_reader.h"

namespace {

// A required field: the end of the record inside it ends the read with the
// file layer's exception, so the object reader drops this object.
uint8_t RequiredU8(ORVRecordReader& reader) {
  uint8_t value = reader.U8();
  reader.Require();
  return value;
}

// A drop list: a count, then that many codes, kept with an all-zero code at
// the end. The codes are read one by one, so a count larger than the record
// ends at the end of the record rather than in a large allocation; a count
// of 0 or less is no list.
void ReadDropList(ORVRecordReader& reader, std::vector<ORVObjectCode>& list) {
  list.clear();
  int16_t count = reader.I16Or(0);
  if (count <= 0) return;
  std::vector<ORVObjectCode> codes;
  for (int16_t i = 0; i < count; ++i) {
    ORVObjectCode code = reader.Code();
    reader.Require();
    codes.push_back(code);
  }
  codes.push_back(ORVObjectCode(0, 0, 0));
  list.swap(codes);
}

}  // namespace

ORVGraphicalObject::ORVGraphicalObjectProperties::~ORVGraphicalObjectProperties() = default;

void ORVGraphicalObject::ORVGraphicalObjectProperties::Read(ORVFile& file) {
  ORVRecordReader reader(file);
  kindPartAbsent = reader.U8Or(0);
  showEffect.Read(file);
  hideEffect.Read(file);
  ORVObjectObjectProperties::Read(file);

  rect.left = reader.I32Or(0);
  rect.top = reader.I32Or(0);
  rect.right = reader.I32Or(0);
  rect.bottom = reader.I32Or(0);
  horizontalSizing = RequiredU8(reader);
  verticalSizing = RequiredU8(reader);
  opacity = reader.I16Or(256);
  blendOffset.x = reader.I32Or(0);
  blendOffset.y = reader.I32Or(0);
  blendOption = reader.U8Or(0);
  const ORVObjectCode none(0, 0, 0);
  showAnimation = reader.CodeOr(none);
  hideAnimation = reader.CodeOr(none);
  startAnimation = reader.CodeOr(none);
  visibleAtStart = reader.U8Or(1);
  showDelay = reader.I32Or(-1);
  shadowOffset.x = reader.I32Or(0);
  shadowOffset.y = reader.I32Or(0);
  shadowColour = reader.U32Or(0);
  shadowLevel = reader.I16Or(256);
  draggable = reader.U8Or(0);
  if (draggable) dragReturnTime = reader.I16Or(1000);
  acceptsDrops = reader.U8Or(0);
  image = reader.CodeOr(none);
  ReadDropList(reader, acceptedSources);
  ReadDropList(reader, allowedTargets);

  ORVImageDrawParams& params = imageDrawParams;
  params.source.left = reader.I32Or(0);
  params.source.top = reader.I32Or(0);
  params.source.right = reader.I32Or(0);
  params.source.bottom = reader.I32Or(0);
  params.drawMode = RequiredU8(reader);
  params.transparency = RequiredU8(reader);
  if (params.transparency == ORVImageDrawParams::kColourKey) {
    params.transparentColour = static_cast<int32_t>(reader.U32Or(static_cast<uint32_t>(params.transparentColour)));
  } else if (params.transparency == ORVImageDrawParams::kIndexKey) {
    uint8_t index = reader.U8Or(static_cast<uint8_t>(params.paletteIndex & 0xFF));
    params.paletteIndex = (params.paletteIndex & ~0xFF) | index;
  }
  params.keepAspect = RequiredU8(reader);

  hideDelay = reader.I32Or(-1);
  fullScreenEffect = reader.U8Or(0);
}

void ORVGraphicalObject::ORVGraphicalObjectProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* source = dynamic_cast<const ORVGraphicalObjectProperties*>(&other);
  if (!source || source == this) return;
  kindPartAbsent = source->kindPartAbsent;
  rect = source->rect;
  horizontalSizing = source->horizontalSizing;
  verticalSizing = source->verticalSizing;
  showEffect.Assign(source->showEffect);
  hideEffect.Assign(source->hideEffect);
  opacity = source->opacity;
  blendOffset = source->blendOffset;
  blendOption = source->blendOption;
  showAnimation = source->showAnimation;
  hideAnimation = source->hideAnimation;
  startAnimation = source->startAnimation;
  visibleAtStart = source->visibleAtStart;
  showDelay = source->showDelay;
  hideDelay = source->hideDelay;
  shadowOffset = source->shadowOffset;
  shadowColour = source->shadowColour;
  shadowLevel = source->shadowLevel;
  draggable = source->draggable;
  dragReturnTime = source->dragReturnTime;
  acceptsDrops = source->acceptsDrops;
  image = source->image;
  imageDrawParams.Assign(source->imageDrawParams);
  acceptedSources = source->acceptedSources;
  allowedTargets = source->allowedTargets;
  fullScreenEffect = source->fullScreenEffect;
  ORVObjectObjectProperties::CopyFrom(other);
}
