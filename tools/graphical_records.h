// The graphical record every visible page object's record begins with, for
// test and demo publications: every field with the player's defaults, its
// encoder in file order, where each field ends (to cut the record after
// it), and a whole graphical object folder: record, effects, events,
// then the children the caller adds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/action_records.h"
#include "tools/container_writer.h"
#include "tools/document_records.h"

namespace orv::writer {

// The data fields in file order (the effects and events are folders).
enum class GraphicalField {
  kKindPartAbsent,
  kRectLeft, kRectTop, kRectRight, kRectBottom,
  kHorizontalSizing, kVerticalSizing,
  kOpacity, kBlendX, kBlendY, kBlendOption,
  kShowAnimation, kHideAnimation, kStartAnimation,
  kVisibleAtStart, kShowDelay,
  kShadowX, kShadowY, kShadowColour, kShadowLevel,
  kDraggable, kDragReturnTime, kAcceptsDrops, kImage,
  kSourceCount, kSources, kTargetCount, kTargets,
  kSourceLeft, kSourceTop, kSourceRight, kSourceBottom,
  kDrawMode, kTransparency, kTransparencyValue, kKeepAspect,
  kHideDelay, kFullScreenEffect,
  kCount
};

struct GraphicalRecord {
  uint8_t kindPartAbsent = 0;
  std::string showEffect, hideEffect;  // effect names; empty: none
  EffectRecord showRecord, hideRecord;
  std::vector<int16_t> mapIndices;     // the event map's trigger indices
  int32_t left = 0, top = 0, right = -1, bottom = -1;
  uint8_t horizontalSizing = 1, verticalSizing = 1;
  int16_t opacity = 256;
  int32_t blendX = 0, blendY = 0;
  uint8_t blendOption = 0;
  Code8 showAnimation, hideAnimation, startAnimation;
  uint8_t visibleAtStart = 1;
  int32_t showDelay = -1;
  int32_t shadowX = 0, shadowY = 0;
  uint32_t shadowColour = 0;
  int16_t shadowLevel = 256;
  uint8_t draggable = 0;
  int16_t dragReturnTime = 1000;  // written only when draggable
  uint8_t acceptsDrops = 0;
  Code8 image;
  std::vector<Code8> acceptedSources, allowedTargets;
  // The count words written; unset: the lists' sizes (a count that lies
  // when set otherwise).
  std::optional<int16_t> sourceCount, targetCount;
  int32_t sourceLeft = 0, sourceTop = 0, sourceRight = -1, sourceBottom = -1;
  uint8_t drawMode = 1;
  uint8_t transparency = 0;
  uint32_t transparentColour = 0xFF00FF;  // written when transparency is 1
  uint8_t paletteIndex = 0;               // written when transparency is 2
  uint8_t keepAspect = 1;
  int32_t hideDelay = -1;
  uint8_t fullScreenEffect = 1;
  size_t keep = SIZE_MAX;  // data bytes kept
};

Record Encode(const GraphicalRecord& r);
// The data bytes up to and including field f; a conditional field the
// record does not hold ends where the field before it ends.
size_t GraphicalFieldEnd(const GraphicalRecord& r, GraphicalField f);

// Writes the record into the open object folder: its data (cut to keep),
// the show and hide effects, the event list and the event map.
ObjectFolders WriteGraphicalRecord(Folder& object, const GraphicalRecord& r);

// The record with a kind's own fields after it in the same data entry:
// the graphical data cut to its keep, then ownKeep bytes of own (none
// after a graphical record cut short), the effects and events.
ObjectFolders WriteGraphicalRecordWith(Folder& object, const GraphicalRecord& r, const Bytes& own,
                                       size_t ownKeep = SIZE_MAX);

// A graphical object folder (category,type,number) whose folder holds the
// graphical record directly; add events and children to the folders given.
ObjectFolders AddGraphicalObject(Folder& owner, int16_t category, int16_t type, int32_t number,
                                 const GraphicalRecord& r);

}  // namespace orv::writer
