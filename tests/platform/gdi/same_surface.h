// Whether two test surfaces of one size hold the same pixels.
#pragma once

#include "tests/platform/gdi/gdi_test_util.h"

namespace orv::gdi::test {

inline bool SameSurface(const Surface& a, const Surface& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.Value(x, y) != b.Value(x, y)) return false;
  return true;
}

}  // namespace orv::gdi::test
