// Scroll bars for test and demo publications: the object folder (1,16,n)
// whose data holds the bar's own fields, followed by the hot-spot folder;
// the arrow buttons, track and thumb go in as children of the object
// folder. Also the scroll action record (3,13).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tools/action_records.h"
#include "tools/container_writer.h"
#include "tools/document_records.h"
#include "tools/hot_spot_records.h"

namespace orv::writer {

constexpr int16_t kScrollbarCategory = 1;
constexpr int16_t kScrollbarType = 16;
constexpr int16_t kScrollbarActionType = 13;
// Files up to this version word carry four more codes after the down button.
constexpr uint32_t kScrollbarExtraCodesVersion = 0x100001;

struct ScrollbarRecord {
  HotSpotRecord hotSpot;
  Code8 target;
  int32_t showThumb = 1;
  Code8 upButton, downButton;
  std::array<Code8, 4> extraCodes{};  // written for old files only
  Code8 thumb, track;
  double visibleSize = 0.1;
  double position = 0.0;
  uint8_t outline = 0;
  uint8_t proportionalThumb = 1;
  size_t keep = SIZE_MAX;  // bytes of the bar's own fields kept
};

// An 8-byte IEEE double, little-endian.
Record& AppendDouble(Record& record, double value);

// The bar's own fields in file order, for a file of that version word.
Record Encode(const ScrollbarRecord& r, uint32_t fileVersion);

// The bar (1,16,number) inside owner; answers its object folder (for the
// children) and the hot spot's event list and map.
ObjectFolders AddScrollbar(Folder& owner, int32_t number, const ScrollbarRecord& r, uint32_t fileVersion);

// A bar with the parts a publication usually gives it, added as children
// numbered number + 1 to number + 4: bevelled arrow buttons whose presses
// (repeated while held) ask the target for the arrow steps, a track that
// draws nothing, and a bevelled thumb that lets its presses through to the
// bar. The record's part codes are set to them; answers the bar's folders.
ObjectFolders AddScrollbarWithParts(Folder& owner, int32_t number, ScrollbarRecord r, uint32_t fileVersion);

struct ScrollActionRecord {
  ActionCommon common;
  uint16_t flags = 0;
  uint16_t secondWord = 0;
  double position = 0.0;
  double visibleSize = 1.0;
};

Record Encode(const ScrollActionRecord& r, bool withExtra);

}  // namespace orv::writer
