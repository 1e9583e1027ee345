// Video objects and video actions for test and demo publications. A video's
// object folder (1,5,n) holds an unnamed video folder: its own fields
// (flags, repeat count, colour key, mute) and the hot-spot folder. The
// video file is a resource object among the object's children. A video
// action (3,5) holds the common action part, then the two values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/action_records.h"
#include "tools/container_writer.h"
#include "tools/document_records.h"
#include "tools/hot_spot_records.h"

namespace orv::writer {

constexpr int16_t kVideoCategory = 1;
constexpr int16_t kVideoType = 5;
constexpr int16_t kVideoActionType = 5;

// Flag bits of the record.
enum VideoFlags : uint16_t {
  kVideoNatural = 0x0,
  kVideoTiled = 0x1,
  kVideoStretched = 0x2,
  kVideoCentred = 0x3,
  kVideoKeepAspect = 0x4,
  kVideoAutoPlay = 0x8,
  kVideoMci = 0x10,
  kVideoColourKey = 0x20,
  kVideoFrameClock = 0x40,
  kVideoHoldWhilePlaying = 0x80,
};

// Resource types of video files.
constexpr uint8_t kAviResourceType = 6;
constexpr uint8_t kFlicResourceType = 7;
constexpr uint8_t kFrameStreamResourceType = 13;

struct VideoRecord {
  HotSpotRecord hotSpot;
  uint16_t flags = kVideoAutoPlay;
  int16_t repeatCount = 0;  // -1 forever
  int32_t colourKey = -1;
  uint8_t mute = 0;
  size_t keep = SIZE_MAX;  // bytes of the video's own data kept
};

// The video's own data: flags, repeat count, colour key, mute.
Record Encode(const VideoRecord& r);

// The video's object folder inside `owner`; the caller adds its file's
// resource object to the folder answered.
ObjectFolders AddVideoObject(Folder& owner, int32_t number, const VideoRecord& r);
// A video playing a file beside the publication; its resource object is
// number + 1.
ObjectFolders AddVideoFile(Folder& owner, int32_t number, const VideoRecord& r, std::string_view fileName,
                           int16_t locationKind, uint8_t resourceType);
// A video playing publication slot `slot`; its resource object is number + 1.
ObjectFolders AddVideoSlot(Folder& owner, int32_t number, const VideoRecord& r, uint32_t slot, uint8_t resourceType);

// Play (200): first = from, second = to (ms); Seek (204): first = value
// (ms), second = kind; Stop (201) has no data, but the values are written
// all the same unless `withValues` is false.
struct VideoActionRecord {
  ActionCommon common;
  int32_t first = -1;
  int32_t second = -1;
  bool withValues = true;
};
Record Encode(const VideoActionRecord& r, bool withExtra);
Folder& AddVideoAction(Folder& parent, const VideoActionRecord& r, bool withExtra, size_t keep = SIZE_MAX);

}  // namespace orv::writer
