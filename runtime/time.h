// Comparisons of timeGetTime values that stay right across the 32-bit wrap:
// two times are ordered by their signed distance. 0xFFFFFFFF stands for
// "never" and is later than every real time.
#pragma once

#include <cstdint>

namespace orv {

constexpr uint32_t kTimeNever = 0xFFFFFFFF;

// a is strictly earlier than b.
inline bool TimeBefore(uint32_t a, uint32_t b) {
  if (a == kTimeNever) return false;
  if (b == kTimeNever) return true;
  return static_cast<int32_t>(a - b) < 0;
}

// a is strictly later than b.
inline bool TimeAfter(uint32_t a, uint32_t b) { return TimeBefore(b, a); }

// now + ms, never landing on the "never" marker.
inline uint32_t DueIn(uint32_t now, uint32_t ms) {
  uint32_t due = now + ms;
  return due == kTimeNever ? 0 : due;
}

// A delay from a publication (seconds or milliseconds as signed 32 bits)
// bounded to what the wrap-safe comparisons can order.
inline uint32_t ClampDelayMs(int64_t ms) {
  if (ms < 0) return 0;
  if (ms > 0x7FFFFFFF) return 0x7FFFFFFF;
  return static_cast<uint32_t>(ms);
}

}  // namespace orv
