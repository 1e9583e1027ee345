// Pictures through the real resource manager: a publication written by the
// writer with pictures in its slots, installed as the application's file,
// and a test application whose manager reads them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/dib.h"
#include "orvfile/resource_manager.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/orvfile/resource_fixture.h"
#include "tools/picture_records.h"
#include "tools/resource_records.h"

namespace picture_test {

namespace w = orv::writer;

class PictureApp : public graphics_test::TestApp {
 public:
  ORVResourceManager* GetResourceManager() override { return &manager; }
  ORVResourceManager manager;
};

// A publication whose slots hold the given bytes.
inline w::Container Slots(const std::vector<std::pair<uint32_t, w::Bytes>>& slots) {
  w::Container c(0x4000003);
  c.Slot(0).Data(w::Bytes{0});
  for (const auto& [slot, bytes] : slots) w::AddInternalResourceData(c, slot, bytes);
  return c;
}

// The application over an installed publication; members go in reverse, so
// the manager lets go of its files before the publication does.
class PictureWorld {
 public:
  explicit PictureWorld(const w::Container& c) : publication(c) {}
  int32_t Internal(uint32_t slot, int32_t type) {
    return app.manager.GetInternalResource(orv_test::Internal(int32_t(slot), type), 0, 0, 0);
  }
  int32_t External(const std::string& path, int32_t type) {
    return app.manager.GetExternalResource(orv_test::External(path, type), 0, 0, 0);
  }

  orv_test::FakeResourceServices services;
  orv_test::InstalledPublication publication;
  PictureApp app;
};

// Pixel (x, y) from the top: the index at 8 bits or less, the raw value at
// 16, 0xRRGGBB at 24 and 32.
inline uint32_t PixelOf(const ORVDib& dib, int32_t x, int32_t y) {
  int32_t position = 0;
  const uint8_t* p = dib.PixelAddress(x, y, &position);
  if (!p) return 0xDEADBEEF;
  switch (dib.BitCount()) {
    case 1: return (*p >> position) & 1;
    case 4: return (*p >> (position * 4)) & 0xF;
    case 8: return *p;
    case 16: return uint32_t(p[0] | p[1] << 8);
    default: return uint32_t(p[0] | p[1] << 8 | p[2] << 16);
  }
}

}  // namespace picture_test
