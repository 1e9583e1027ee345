// Buttons, images and simple hot spots for test and demo publications. A
// button's object folder (1,2,n) holds an unnamed button folder: the
// hot-spot folder first, then the button's own fields; an image (1,3,n) or
// a simple hot spot (1,7,n) holds the hot-spot folder alone. The state
// pictures are resource objects among the object's children.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/action_records.h"
#include "tools/container_writer.h"
#include "tools/document_records.h"
#include "tools/hot_spot_records.h"

namespace orv::writer {

constexpr int16_t kButtonCategory = 1;
constexpr int16_t kButtonType = 2;
constexpr int16_t kImageType = 3;
constexpr int16_t kImageTypeOther = 6;  // read as the same image kind
constexpr int16_t kSimpleHotSpotType = 7;

// The button's field bits.
enum ButtonFlags : uint16_t {
  kButtonBevel = 0x1,
  kButtonImages = 0x2,
  kButtonImageHitTest = 0x4,
  kButtonShiftImage = 0x8,
  kButtonBlackFrame = 0x10,
};

struct ButtonRecord {
  HotSpotRecord hotSpot;
  uint16_t flags = kButtonBevel | kButtonBlackFrame;
  Code8 upImage{-1, -1, -1}, downImage{-1, -1, -1}, highlightedImage{-1, -1, -1};
  uint32_t faceColour = 0xC0C0C0;
  uint32_t lightColour = 0xFFFFFF;
  uint32_t darkColour = 0;
  int16_t bevelWidth = 2;
  size_t keep = SIZE_MAX;  // bytes of the button's own fields kept
};

// The button's own fields in file order.
Record Encode(const ButtonRecord& r);

// The button (1,2,number) inside owner; answers its object folder (for the
// state pictures and children) and the hot spot's event list and map.
ObjectFolders AddButtonObject(Folder& owner, int32_t number, const ButtonRecord& r);

// An image or simple hot spot of that type: the object folder holding the
// hot-spot folder.
ObjectFolders AddHotSpotObject(Folder& owner, int16_t type, int32_t number, const HotSpotRecord& r);

}  // namespace orv::writer
