// Slide shows for test and demo publications: the object folder (1,8,n)
// holding the hot-spot folder, the show's own data (flags, loops, the slide
// count, each slide's duration and picture code) and one FX params folder
// per slide; the pictures' resource objects follow as children.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/action_records.h"
#include "tools/container_writer.h"
#include "tools/document_records.h"
#include "tools/hot_spot_records.h"

namespace orv::writer {

constexpr int16_t kSlideShowCategory = 1;
constexpr int16_t kSlideShowType = 8;

// Flag bits of the record.
constexpr uint16_t kSlideShowStartsItself = 0x1;
constexpr uint16_t kSlideShowShuffled = 0x2;
constexpr uint16_t kSlideShowFolderMode = 0x4;

struct SlideEntry {
  int32_t duration = 1000;  // ms
  Code8 picture;            // the resource object showing it
  std::string effect;       // effect name; empty: none
  EffectRecord effectRecord;
};

struct SlideShowRecord {
  HotSpotRecord hotSpot;
  uint16_t flags = kSlideShowStartsItself;
  int16_t loops = 0;  // -1 endless
  std::vector<SlideEntry> slides;
  // The count word written; unset: the number of slides (a count that lies
  // when set otherwise).
  std::optional<int16_t> count;
  size_t keep = SIZE_MAX;  // bytes of the show's own data kept
};

// The show's own data: flags, loops, count, durations, picture codes.
Record Encode(const SlideShowRecord& r);

// The show's object folder inside `owner`; the caller adds the pictures'
// resource objects to the folder answered.
Folder& AddSlideShow(Folder& owner, int32_t number, const SlideShowRecord& r);

}  // namespace orv::writer
