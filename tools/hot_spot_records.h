// The hot-spot folder for test publications: an unnamed folder holding the
// graphical record, the pass-through byte, the hover and pressed cursors and
// the auto-repeat byte. Images, simple hot spots and frames put it first in
// their object folder; buttons inside their own folder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/container_writer.h"
#include "tools/document_records.h"
#include "tools/graphical_records.h"

namespace orv::writer {

struct HotSpotRecord {
  GraphicalRecord graphical;
  uint8_t passThrough = 0xFF;
  IdentifierRecord hoverCursor;
  IdentifierRecord pressedCursor;
  uint8_t autoRepeat = 0;
  bool withAutoRepeat = true;  // false: the record ends before the byte
  // Cut: the hot-spot bytes kept after the graphical record's data (0 ends
  // it before the pass-through byte); none follow a graphical record cut
  // by its own keep. The cursors follow only when the pass-through byte
  // was kept.
  size_t keep = SIZE_MAX;
};

// The hot-spot folder inside `owner` (an object folder); answers it with
// its event list and map, where callers add events and triggers.
ObjectFolders AddHotSpotFolder(Folder& owner, const HotSpotRecord& r);

}  // namespace orv::writer
