// Publications of page objects played by the real player, headless, with
// snapshots at virtual times: one chapter, one 640 x 480 page centred on
// the 800 x 600 desktop, and frames whose pictures are internal resources.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/player_copy.h"
#include "tests/support/png_snapshot.h"
#include "tests/support/run_program.h"
#include "tools/animation_records.h"
#include "tools/container_writer.h"
#include "tools/document_records.h"
#include "tools/frame_records.h"
#include "tools/hot_spot_records.h"
#include "tools/graphical_records.h"
#include "tools/picture_records.h"
#include "tools/resource_records.h"

namespace objects_e2e {

namespace fs = std::filesystem;
namespace w = orv::writer;

constexpr uint32_t kFileVersion = 0x4000003;
// Where the page lies on the desktop: a 640 x 480 page centred on 800 x 600.
constexpr int32_t kPageX = 80, kPageY = 60;

// COLORREF (0x00BBGGRR) as a snapshot pixel (0x00RRGGBB), and back.
inline uint32_t Rgb(uint32_t colourRef) {
  return ((colourRef & 0xFF) << 16) | (colourRef & 0xFF00) | ((colourRef >> 16) & 0xFF);
}
inline uint32_t ColourRef(uint32_t rgb) { return Rgb(rgb); }

// When an action posted at `now` with `delay` falls due: the queue's 55 ms
// grid, odd delays 1 ms after even ones.
inline uint32_t DueTime(uint32_t now, int32_t delay) {
  return ((now + uint32_t(delay)) / 55) * 55 + (uint32_t(delay) & 1);
}

// One channel of a translucent copy at `level` (0..255).
inline uint32_t BlendChannel(uint32_t s, uint32_t d, uint32_t level) { return s * level / 256 + d * (256 - level) / 256; }
inline uint32_t Blend(uint32_t sourceRgb, uint32_t targetRgb, uint32_t level) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0})
    out |= BlendChannel((sourceRgb >> shift) & 0xFF, (targetRgb >> shift) & 0xFF, level) << shift;
  return out;
}
// One channel of a 24-bit tint toward `colour` at `level` (0..256).
inline uint32_t Tint(uint32_t oldRgb, uint32_t colourRgb, uint32_t level) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    uint32_t c = (colourRgb >> shift) & 0xFF, o = (oldRgb >> shift) & 0xFF;
    uint32_t v = c * level / 256 + o * (255 - level) / 256;
    out |= (v > 255 ? 255 : v) << shift;
  }
  return out;
}

// The 6 x 6 x 6 colour cube: a palette the pictures and an 8-bit desktop
// share, so no colour is approximated.
inline std::vector<uint32_t> Cube() {
  std::vector<uint32_t> p;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p.push_back(uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51));
  return p;
}

// A picture of one colour (0xRRGGBB).
inline w::Picture Solid(int32_t width, int32_t height, uint32_t rgb) { return w::SolidPicture(width, height, rgb); }

// A publication of one page; objects go into Page().
class Show {
 public:
  explicit Show(uint32_t pageColour = 0x808080, int32_t chapterWidth = 640, int32_t chapterHeight = 480,
                int32_t pageWidth = 640, int32_t pageHeight = 480, const w::PublicationRecord& pub = {},
                int32_t jumpDelay = -1, int32_t jumpTo = 0, const std::vector<int16_t>& pageMap = {})
      : container(kFileVersion) {
    w::PublicationRecord r = pub;
    r.properties.fullScreen = 1;
    w::Folder& publication = w::AddPublication(container, r);
    w::ChapterProperties chapter;
    chapter.maxWidth = chapterWidth;
    chapter.maxHeight = chapterHeight;
    chapterFolder = &w::AddChapter(publication, 1, chapter);
    folders = AddPage(1, pageColour, pageWidth, pageHeight, jumpDelay, jumpTo, pageMap);
  }

  w::Folder& Page() { return *folders.page; }
  // The first page's events and event map (its triggers go in pageMap's order).
  w::PageFolders& PageEvents() { return folders; }
  // Another page of the chapter; with a jump delay, it goes on to jumpTo.
  w::PageFolders AddPage(int32_t number, uint32_t pageColour = 0x808080, int32_t pageWidth = 640,
                         int32_t pageHeight = 480, int32_t jumpDelay = -1, int32_t jumpTo = 0,
                         const std::vector<int16_t>& pageMap = {}) {
    w::PageRecord page;
    page.windowColour = int32_t(pageColour);
    page.right = pageWidth;
    page.bottom = pageHeight;
    page.name = "objects";
    page.mapIndices = pageMap;
    if (jumpDelay != -1) {
      page.jumpDelay = jumpDelay;
      page.jumpTarget = w::Code8{0, 4, jumpTo};
    }
    return w::AddPage(*chapterFolder, number, page);
  }
  w::Container& Container() { return container; }

  // A picture stored inside the publication; answers its slot.
  uint32_t Picture(const w::Picture& p, bool internalFormat = false) {
    uint32_t slot = nextSlot++;
    pictureTypes[slot] = internalFormat ? w::kInternalImageType : w::kBitmapType;
    w::AddInternalResourceData(container, slot,
                               internalFormat ? w::EncodeInternalImage(w::SingleFrameImage(p, true)) : w::PackedDib(p));
    return slot;
  }
  uint8_t TypeOf(uint32_t slot) const { return pictureTypes.at(slot); }

 private:
  w::Container container;
  w::Folder* chapterFolder = nullptr;
  w::PageFolders folders;
  uint32_t nextSlot = 2;  // slot 1 is the preview picture
  std::map<uint32_t, uint8_t> pictureTypes;
};

// A record at that rectangle whose picture fills it exactly.
inline w::GraphicalRecord At(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return w::StretchedPictureAt(left, top, right, bottom);
}

// A frame showing the picture in `slot`; its resource object is number + 1.
// Answers the frame's folder, for children.
inline w::Folder& PictureFrame(Show& show, w::Folder& owner, int32_t number, w::GraphicalRecord g, uint32_t slot,
                               const w::HotSpotRecord& hotSpot = {}) {
  return w::AddPictureFrame(owner, number, g, slot, show.TypeOf(slot), hotSpot);
}

// Where a colour lies in a snapshot: the box of its pixels (desktop
// coordinates, right and bottom exclusive); empty when it is nowhere.
struct Box {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t count = 0;
  bool Empty() const { return count == 0; }
  int32_t CentreX() const { return (left + right) / 2; }
  int32_t CentreY() const { return (top + bottom) / 2; }
};
inline Box Find(const orv::test::PngSnapshot& snap, uint32_t rgb) {
  Box b;
  for (int y = 0; y < snap.Height(); ++y)
    for (int x = 0; x < snap.Width(); ++x) {
      if (snap.At(x, y) != rgb) continue;
      if (b.count == 0) b = Box{x, y, x + 1, y + 1, 0};
      b.left = std::min(b.left, x);
      b.top = std::min(b.top, y);
      b.right = std::max(b.right, x + 1);
      b.bottom = std::max(b.bottom, y + 1);
      ++b.count;
    }
  return b;
}

// The played show: the trace and the snapshots by name.
struct Played {
  orv::test::RunResult run;
  fs::path dir;
  std::unique_ptr<orv::test::PngSnapshot> Snap(const std::string& name) const {
    return std::make_unique<orv::test::PngSnapshot>(dir / (name + ".png"));
  }
};

// Plays the show with the player's /s, snapshots at the given virtual times
// (named by the time, "t1500"), and quits after the last.
inline Played Play(const std::string& name, const w::Container& c, const std::vector<uint32_t>& snapTimes,
                   std::map<std::string, std::string> env = {}) {
  Played p;
  fs::path player = orv::test::PlayerBeside(orv::test::ScratchDir("objects-e2e-" + name), c);
  p.dir = player.parent_path();
  std::string script;
  uint32_t last = 0;
  for (uint32_t t : snapTimes) {
    script += std::to_string(t) + " snap t" + std::to_string(t) + ".png\n";
    last = std::max(last, t);
  }
  script += std::to_string(last + 100) + " quit\n";
  if (!env.count("ORV_DESKTOP")) env["ORV_DESKTOP"] = "800x600x24";
  p.run = orv::test::RunProgram(player, {"/s"}, p.dir, script, env);
  return p;
}

inline std::string SnapName(uint32_t t) { return "t" + std::to_string(t); }

}  // namespace objects_e2e
