/*
 * Builds sound objects and the actions that control them. The wave and MIDI builders share one
 * base, which writes the possibly shortened record, the event list and the map; each then adds its
 * resource object inside the folder that the base returned. Actions start with the common part,
 * and their verb code selects the fields that follow.
 */
#include "tools/sound_records.h"

#include <algorithm>

#include "tools/picture_records.h"

namespace orv::writer {

namespace {

constexpr int16_t kPlayVerb = 200, kStopVerb = 201, kSetVolumeVerb = 300;

}  // namespace

size_t SoundFieldEnd(SoundField field) {
  // Running totals of the field sizes Encode writes: 1, +2, +4, +4, +2, +4, +4. A keep of 11
  // therefore ends the record after the end field. Any change to that layout or to the enum's
  // order must be made here too.
  static const size_t kEnds[] = {1, 3, 7, 11, 13, 17, 21};
  return kEnds[size_t(field)];
}

Record Encode(const SoundRecord& r) {
  Record data;
  data.U8(r.flags).I16(r.loops).I32(r.start).I32(r.end).I16(r.volume).I32(r.fadeIn).I32(r.fadeOut);
  return data;
}

ObjectFolders AddSoundObject(Folder& owner, int16_t type, int32_t number, const SoundRecord& r) {
  ObjectFolders f;
  f.object = &owner.Object(kSoundCategory, type, number);
  const Bytes all = Encode(r).bytes();
  const Bytes kept(all.begin(), all.begin() + long(std::min(r.keep, all.size())));
  if (!kept.empty()) f.object->Data(kept);
  f.events = &AddEventList(*f.object);
  f.map = &AddEventMap(*f.object, r.mapIndices);
  return f;
}

ObjectFolders AddWaveObject(Folder& owner, int32_t number, const SoundRecord& r, uint32_t slot) {
  ObjectFolders f = AddSoundObject(owner, kWaveObjectType, number, r);
  AddInternalResourceObject(*f.object, number + 1, slot, kWaveResourceType);
  return f;
}

ObjectFolders AddMidiObject(Folder& owner, int32_t number, const SoundRecord& r, const std::string& fileName,
                            int16_t locationKind) {
  ObjectFolders f = AddSoundObject(owner, kMidiObjectType, number, r);
  AddExternalResourceObject(*f.object, number + 1, fileName, locationKind, kMidiResourceType);
  return f;
}

Record Encode(const SoundActionRecord& r, bool withExtra) {
  Record data = Encode(r.common, withExtra);
  // Stop and SetVolume both finish with the fade time and channels, but SetVolume puts three bytes
  // before them.
  switch (r.common.code) {
    case kPlayVerb:
      data.I32(r.start).I32(r.end).I16(r.loops);
      break;
    case kStopVerb:
      data.I32(r.fadeTime).U8(r.channels);
      break;
    case kSetVolumeVerb:
      data.U8(r.relative).I16(r.volume).I32(r.fadeTime).U8(r.channels);
      break;
    default:
      break;
  }
  return data;
}

Folder& AddSoundAction(Folder& parent, const SoundActionRecord& r, bool withExtra, size_t keep) {
  return AddActionFolder(parent, kSoundActionType, Encode(r, withExtra), keep);
}

}  // namespace orv::writer
