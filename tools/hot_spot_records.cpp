#include "tools/hot_spot_records.h"

#include <algorithm>

#include "tools/resource_records.h"

namespace orv::writer {

ObjectFolders AddHotSpotFolder(Folder& owner, const HotSpotRecord& r) {
  Folder& folder = owner.Unnamed();
  // The graphical record's effects and events, without its data: the
  // folder's one data entry holds the graphical fields and the hot spot's.
  GraphicalRecord foldersOnly = r.graphical;
  foldersOnly.keep = 0;
  ObjectFolders f = WriteGraphicalRecord(folder, foldersOnly);

  const Bytes graphical = Encode(r.graphical).bytes();
  Bytes data(graphical.begin(), graphical.begin() + long(std::min(r.graphical.keep, graphical.size())));
  Record own;
  own.U8(r.passThrough);
  if (r.withAutoRepeat) own.U8(r.autoRepeat);
  // A graphical record cut short ends the data there.
  const size_t kept = data.size() < graphical.size() ? 0 : std::min(r.keep, own.size());
  data.insert(data.end(), own.bytes().begin(), own.bytes().begin() + long(kept));
  if (!data.empty()) folder.Data(data);
  // The cursors follow the pass-through byte.
  if (kept >= 1) {
    AddExternalResource(folder, r.hoverCursor.fileName, r.hoverCursor.locationKind, r.hoverCursor.type, true);
    AddExternalResource(folder, r.pressedCursor.fileName, r.pressedCursor.locationKind, r.pressedCursor.type, true);
  }
  return f;
}

}  // namespace orv::writer
