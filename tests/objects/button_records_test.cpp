// The button's own fields as the writer lays them out, worked out by hand:
// flags, three 8-byte picture codes, three colours, the bevel width.
#include <gtest/gtest.h>

#include "tools/button_records.h"

namespace {

namespace w = orv::writer;

TEST(ButtonRecordsTest, TheButtonsFieldsInFileOrder) {
  w::ButtonRecord r;
  r.flags = 0x1F;
  r.upImage = w::Code8{4, 1, 0x11223344};
  r.highlightedImage = w::Code8{-2, 0x102, 7};
  r.faceColour = 0x00C0B0A0;
  r.lightColour = 0x00FFFFFF;
  r.darkColour = 0x01000002;
  r.bevelWidth = -2;
  const w::Bytes expected = {
      0x1F, 0x00,                                      // flags
      0x04, 0x00, 0x01, 0x00, 0x44, 0x33, 0x22, 0x11,  // up
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // down: not set
      0xFE, 0xFF, 0x02, 0x01, 0x07, 0x00, 0x00, 0x00,  // highlighted
      0xA0, 0xB0, 0xC0, 0x00,                          // face
      0xFF, 0xFF, 0xFF, 0x00,                          // light
      0x02, 0x00, 0x00, 0x01,                          // dark
      0xFE, 0xFF,                                      // bevel width
  };
  EXPECT_EQ(w::Encode(r).bytes(), expected);
  // The defaults: bevel and black frame, grey face, white and black edges,
  // two lines.
  const w::Bytes defaults = w::Encode(w::ButtonRecord{}).bytes();
  ASSERT_EQ(defaults.size(), 40u);
  EXPECT_EQ(defaults[0], 0x11);
  EXPECT_EQ(w::Bytes(defaults.begin() + 26, defaults.end()),
            (w::Bytes{0xC0, 0xC0, 0xC0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 2, 0}));
}

}  // namespace
