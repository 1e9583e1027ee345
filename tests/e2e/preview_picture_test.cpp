// The saver's preview: the publication's internal picture 1 painted into
// the preview window, black without it or when it cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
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

w::Picture QuadrantPicture() {
  w::Picture p{38, 28, 8, {kQuadrants[0], kQuadrants[1], kQuadrants[2], kQuadrants[3]}, {}};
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

fs::path RunPreview(const std::string& name, const w::Container& show) {
  fs::path dir = orv::test::ScratchDir("preview-" + name);
  fs::path player = orv::test::PlayerBeside(dir, show);
  auto r = orv::test::RunProgram(player, {"/p", "77"}, dir, "200 snap preview.png\n300 quit\n");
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
