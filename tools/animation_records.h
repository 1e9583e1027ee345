// Animation controllers for test publications: an object folder (0,9,n)
// whose property record lies in a sub-folder with an all-zero 8-byte id:
// the event list and map, the path, the type, the speeds, angles, limit
// and durations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/container_writer.h"

namespace orv::writer {

struct PathPoint {
  int32_t x = 0, y = 0;
  uint16_t duration = 0;  // ms from the previous point
  uint16_t value = 0;
};

struct AnimationRecord {
  std::vector<PathPoint> path;
  std::optional<uint32_t> pathCount;  // the count word; unset: the points' number
  uint8_t type = 0;  // 0 path, 1 bounce, 2 fly in, 3 fly out, 4 vertical, 5 horizontal bounce
  int16_t speed = 1;
  int16_t flyInAngle = 0;
  int16_t flyOutAngle = 0;
  int16_t reversalLimit = -1;
  uint16_t flyInDuration = 1000;
  uint16_t flyOutDuration = 1000;
  std::vector<int16_t> mapIndices;  // the event map's indices (events are never fired)
  size_t keep = SIZE_MAX;  // data bytes kept
};

// The property record's data, in file order.
Record Encode(const AnimationRecord& r);

// The controller (0,9,number) inside `owner` (its moved object's folder).
Folder& AddAnimationController(Folder& owner, int32_t number, const AnimationRecord& r);

}  // namespace orv::writer
