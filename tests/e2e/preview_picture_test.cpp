// The saver's preview: the publication's internal picture 1 painted into
// the preview window, black without it or when it cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/player_copy.h"
#include "tests/support/png_snapshot.h"
#include "tools/document_records.h"
#include "tools/picture_records.h"
#include "tools/resource_records.h"

namespace fs = std::filesystem;
namespace w = orv::writer;

namespace {

// Four quadrants of a 38 x 28 picture: the preview's 152 x 112 at its aspect,
// so it fills the window four times enlarged.
const uint32_t kQuadrants[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

w::Picture QuadrantPicture(const uint32_t* colours = kQuadrants) {
  w::Picture p{38, 28, 8, {colours[0], colours[1], colours[2], colours[3]}, {}};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.pixels.push_back(uint32_t((y >= 14) * 2 + (x >= 19)));
  return p;
}

w::Container Publication(const w::Bytes* preview) {
  w::Container c(0x4000003);
  w::AddChapter(w::AddPublication(c, w::PublicationRecord{}), 1);
  if (preview) w::AddInternalResourceData(c, 1, *preview);
  return c;
}

using Snapshot = orv::test::PngSnapshot;

fs::path RunPreview(const std::string& name, const w::Container& show,
                    const std::map<std::string, std::string>& env = {}) {
  fs::path dir = orv::test::ScratchDir("preview-" + name);
  fs::path player = orv::test::PlayerBeside(dir, show);
  auto r = orv::test::RunProgram(player, {"/p", "77"}, dir, "200 snap preview.png\n300 quit\n", env);
  EXPECT_EQ(r.status, 0) << name << "\n" << r.Joined() << r.stderrText;
  return dir / "preview.png";
}

TEST(PreviewPicture, PaintsInternalPictureOneOverTheWindow) {
  for (bool compressed : {false, true}) {
    w::Bytes stream = w::EncodeInternalImage(w::SingleFrameImage(QuadrantPicture(), compressed));
    Snapshot snap(RunPreview(compressed ? "runs" : "raw", Publication(&stream)));
    ASSERT_TRUE(snap.Ok());
    // Each quadrant is 76 x 56 in the 152 x 112 window at the desktop's origin.
    for (int q = 0; q < 4; ++q) {
      int x0 = (q & 1) * 76, y0 = (q >> 1) * 56;
      for (auto [dx, dy] : {std::pair{0, 0}, {75, 0}, {0, 55}, {75, 55}, {38, 28}})
        EXPECT_EQ(snap.At(x0 + dx, y0 + dy), kQuadrants[q]) << compressed << " " << x0 + dx << "," << y0 + dy;
    }
  }
}

// On a palette-based screen the picture's own colour table becomes the
// palette: colours far from the default palette's show exactly.
TEST(PreviewPicture, OnAPaletteScreenThePictureBringsItsColours) {
  const uint32_t colours[4] = {0x2A80C4, 0x83311A, 0x12A3F5, 0x654129};
  w::Bytes stream = w::EncodeInternalImage(w::SingleFrameImage(QuadrantPicture(colours), true));
  Snapshot snap(RunPreview("palette", Publication(&stream), {{"ORV_DESKTOP", "800x600x8"}}));
  ASSERT_TRUE(snap.Ok());
  for (int q = 0; q < 4; ++q) {
    int x = (q & 1) * 76 + 38, y = (q >> 1) * 56 + 28;
    EXPECT_EQ(snap.At(x, y), colours[q]) << x << "," << y;
  }
}

TEST(PreviewPicture, StaysBlackWithoutAReadablePicture) {
  w::InternalImageFaults faults;
  faults.headerLength = 47;
  w::Bytes damaged = w::EncodeInternalImage(w::SingleFrameImage(QuadrantPicture(), false), faults);
  struct Case {
    const char* name;
    const w::Bytes* preview;
  } cases[] = {{"none", nullptr}, {"damaged", &damaged}};
  for (const Case& c : cases) {
    Snapshot snap(RunPreview(c.name, Publication(c.preview)));
    ASSERT_TRUE(snap.Ok()) << c.name;
    for (int y = 0; y < 112; y += 7)
      for (int x = 0; x < 152; x += 7) ASSERT_EQ(snap.At(x, y), 0u) << c.name << " " << x << "," << y;
  }
}

}  // namespace
