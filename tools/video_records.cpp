/*
 * Builds video object folders and video action folders. The file and slot variants first build the
 * plain video object, then add a resource object numbered one higher to the same object folder.
 * Actions append their values to the common action part.
 */
#include "tools/video_records.h"

#include <algorithm>

#include "tools/picture_records.h"

namespace orv::writer {

Record Encode(const VideoRecord& r) {
  Record data;
  data.U16(r.flags).I16(r.repeatCount).I32(r.colourKey).U8(r.mute);
  return data;
}

ObjectFolders AddVideoObject(Folder& owner, int32_t number, const VideoRecord& r) {
  Folder& object = owner.Object(kVideoCategory, kVideoType, number);
  Folder& video = object.Unnamed();
  const Bytes all = Encode(r).bytes();
  // The clamp keeps the iterator arithmetic below in range: the default SIZE_MAX keeps all the
  // bytes, while 0 adds no data at all.
  const size_t kept = std::min(r.keep, all.size());
  if (kept > 0) video.Data(Bytes(all.begin(), all.begin() + long(kept)));
  ObjectFolders f = AddHotSpotFolder(video, r.hotSpot);
  // Points at the outer object folder, not the unnamed video folder, because callers add the
  // resource object through it.
  f.object = &object;
  return f;
}

ObjectFolders AddVideoFile(Folder& owner, int32_t number, const VideoRecord& r, std::string_view fileName,
                           int16_t locationKind, uint8_t resourceType) {
  ObjectFolders f = AddVideoObject(owner, number, r);
  AddExternalResourceObject(*f.object, number + 1, fileName, locationKind, resourceType);
  return f;
}

ObjectFolders AddVideoSlot(Folder& owner, int32_t number, const VideoRecord& r, uint32_t slot, uint8_t resourceType) {
  ObjectFolders f = AddVideoObject(owner, number, r);
  AddInternalResourceObject(*f.object, number + 1, slot, resourceType);
  return f;
}

Record Encode(const VideoActionRecord& r, bool withExtra) {
  Record data = Encode(r.common, withExtra);
  // Both values are written or neither.
  if (r.withValues) data.I32(r.first).I32(r.second);
  return data;
}

Folder& AddVideoAction(Folder& parent, const VideoActionRecord& r, bool withExtra, size_t keep) {
  return AddActionFolder(parent, kVideoActionType, Encode(r, withExtra), keep);
}

}  // namespace orv::writer
