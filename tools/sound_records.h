// Sound objects and sound actions for test and demo publications. A sound
// object (2,type,n) holds its record (flags, loops, then the tolerant start,
// end, volume, fade-in and fade-out), its event list and map; its resource
// object (the wave or the MIDI file) follows as a child. A sound action
// (3,4) holds the common action part and the fields of its verb.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/action_records.h"
#include "tools/container_writer.h"
#include "tools/document_records.h"

namespace orv::writer {

constexpr int16_t kSoundCategory = 2;
constexpr int16_t kWaveObjectType = 0;
constexpr int16_t kMidiObjectType = 1;
constexpr int16_t kCDAudioObjectType = 2;
constexpr int16_t kSoundActionType = 4;

// Flag bits of the record.
constexpr uint8_t kSoundPlaysWhenShown = 0x2;
constexpr uint8_t kSoundStopsWave = 0x4;
constexpr uint8_t kSoundStopsMidi = 0x8;
constexpr uint8_t kSoundStopsCD = 0x10;
constexpr uint8_t kSoundStopsOnDetach = 0x20;

// The resource type of wave files.
constexpr uint8_t kWaveResourceType = 5;
constexpr uint8_t kMidiResourceType = 8;

struct SoundRecord {
  uint8_t flags = kSoundPlaysWhenShown;
  int16_t loops = 0;
  int32_t start = 0;
  int32_t end = -1;
  int16_t volume = 100;
  int32_t fadeIn = 0;
  int32_t fadeOut = 0;
  std::vector<int16_t> mapIndices;
  size_t keep = SIZE_MAX;  // data bytes kept
};

// Where each field of the record ends, to cut it after one with `keep`.
enum class SoundField { kFlags, kLoops, kStart, kEnd, kVolume, kFadeIn, kFadeOut };
size_t SoundFieldEnd(SoundField field);

Record Encode(const SoundRecord& r);

// The object's folder (2,type,number) with its record, event list and map.
ObjectFolders AddSoundObject(Folder& owner, int16_t type, int32_t number, const SoundRecord& r);

// A wave object whose sound lies in publication slot `slot`; its resource
// object is number + 1.
ObjectFolders AddWaveObject(Folder& owner, int32_t number, const SoundRecord& r, uint32_t slot);
// A MIDI object playing an external file; its resource object is number + 1.
ObjectFolders AddMidiObject(Folder& owner, int32_t number, const SoundRecord& r, const std::string& fileName,
                            int16_t locationKind);

// The sound actions: which fields are written depends on the verb (200
// Play, 201 Stop, 300 SetVolume; any other verb has none).
struct SoundActionRecord {
  ActionCommon common;
  int32_t start = 0;
  int32_t end = -1;
  int16_t loops = 0;
  int32_t fadeTime = 0;
  uint8_t channels = 7;
  uint8_t relative = 0;
  int16_t volume = 100;
};
Record Encode(const SoundActionRecord& r, bool withExtra);
// The action's folder in an event or list; `keep` cuts its bytes.
Folder& AddSoundAction(Folder& parent, const SoundActionRecord& r, bool withExtra, size_t keep = SIZE_MAX);

}  // namespace orv::writer
