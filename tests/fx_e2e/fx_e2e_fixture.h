// Page transitions played by the real player, headless: a red page that
// goes on to a blue page entered with an effect, snapshots at virtual times
// measured from the moment the transition starts (its trace line).
#pragma once

#include <algorithm>
#include <functional>
#include <map>

// The page objects' end-to-end helpers: the writer, the player copy, runs
// and snapshots.
#include "tests/objects/e2e_fixture.h"

namespace fx_e2e {

namespace fs = std::filesystem;
namespace w = orv::writer;
using objects_e2e::kFileVersion;

// A small page, a whole number of 16 x 16 cells, centred on 800 x 600.
constexpr int32_t kW = 192, kH = 144;
constexpr int32_t kPageX = (800 - kW) / 2, kPageY = (600 - kH) / 2;
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;  // as snapshot pixels
// Page 1 goes on to page 2 after this long.
constexpr int32_t kJump = 300;

// A COLORREF (0x00BBGGRR) from a snapshot pixel (0x00RRGGBB), and back.
inline uint32_t Swap(uint32_t v) { return objects_e2e::Rgb(v); }

// A frame filling the page with one colour; further frames on the page.
struct Marker {
  int32_t left, top, right, bottom;
  uint32_t rgb;
};

struct Transition {
  std::string name;        // the effect's name in the publication
  w::EffectRecord record;  // its record
};
template <typename R>
Transition Effect(const std::string& name, int16_t type, const R& record) {
  return Transition{name, w::Effect(type, record)};
}

// The two-page show: page 1 red, page 2 blue entered with `in`; page 2
// goes on to `next` (page 3, green) after `nextDelay` when that is not -1.
struct ShowPlan {
  Transition in;
  std::vector<Marker> markers;  // on page 2, above its colour
  uint32_t colourDepth = 24;
  std::vector<uint32_t> palette;  // for depth 8
  int32_t nextDelay = -1;
  Transition nextIn;  // page 3's in-transition
  Transition out;     // page 2's out-transition
  int64_t secondWindow = -1;  // page 2's window colour (0xRRGGBB); -1: its own
  uint32_t first = kRed, second = kBlue;  // the pages' colours
  bool exitToThird = false;  // Esc leads to page 3, the exit page
};

// One played show: its trace and snapshots.
struct Played {
  orv::test::RunResult run;
  fs::path dir;
  long start = -1;  // when page 2's transition started (virtual ms)
  std::unique_ptr<orv::test::PngSnapshot> Snap(const std::string& name) const {
    return std::make_unique<orv::test::PngSnapshot>(dir / (name + ".png"));
  }
};

inline std::string OffsetName(int32_t offset) { return "o" + std::to_string(offset); }

// A picture frame numbered `number` at that rectangle of one colour.
inline void AddColourFrame(w::Container& c, w::Folder& page, int32_t number, uint32_t& slot, const Marker& m) {
  w::AddInternalResourceData(c, slot, w::PackedDib(w::SolidPicture(m.right - m.left, m.bottom - m.top, m.rgb)));
  w::AddPictureFrame(page, number, w::StretchedPictureAt(m.left, m.top, m.right, m.bottom), slot, w::kBitmapType);
  ++slot;
}

inline w::Container BuildShow(const ShowPlan& plan) {
  w::Container c(kFileVersion);
  w::PublicationRecord pub;
  pub.properties.fullScreen = 1;
  if (plan.exitToThird) {
    pub.properties.flags |= 0x4;  // the exit page shows before the end
    pub.properties.exitPage = w::Code8{0, 4, 3};
    pub.properties.exitDelay = 1;
  }
  pub.colourDepth = plan.colourDepth;
  if (plan.colourDepth == 8) pub.palette = plan.palette;
  w::Folder& publication = w::AddPublication(c, pub);
  w::ChapterProperties chapter;
  chapter.maxWidth = kW;
  chapter.maxHeight = kH;
  w::Folder& ch = w::AddChapter(publication, 1, chapter);
  uint32_t slot = 2;  // slot 1 is the preview picture
  auto page = [&](int32_t number, uint32_t rgb, int32_t jumpDelay, int32_t jumpTo, const Transition& in,
                  const Transition& out, int64_t window = -1) -> w::Folder& {
    w::PageRecord r;
    r.windowColour = int32_t(Swap(window == -1 ? rgb : uint32_t(window)));
    r.right = kW;
    r.bottom = kH;
    r.name = "page" + std::to_string(number);
    r.mapIndices = {};
    if (jumpDelay != -1) {
      r.jumpDelay = jumpDelay;
      r.jumpTarget = w::Code8{0, 4, jumpTo};
    }
    r.inName = in.name;
    r.inRecord = in.record;
    r.outName = out.name;
    r.outRecord = out.record;
    w::Folder& f = *w::AddPage(ch, number, r).page;
    AddColourFrame(c, f, 10, slot, Marker{0, 0, kW, kH, rgb});
    return f;
  };
  page(1, plan.first, kJump, 2, {}, {});
  w::Folder& second = page(2, plan.second, plan.nextDelay, 3, plan.in, plan.out, plan.secondWindow);
  int32_t number = 20;
  for (const Marker& m : plan.markers) AddColourFrame(c, second, number += 10, slot, m);
  if (plan.nextDelay != -1 || plan.exitToThird) page(3, kGreen, -1, 0, plan.nextIn, {});
  return c;
}

// Runs the show with `script` (plus a quit at `quitAt`).
inline orv::test::RunResult RunShow(const fs::path& player, const std::string& script, long quitAt,
                                    std::map<std::string, std::string> env) {
  if (!env.count("ORV_DESKTOP")) env["ORV_DESKTOP"] = "800x600x24";
  return orv::test::RunProgram(player, {"/s"}, player.parent_path(),
                               script + std::to_string(quitAt) + " quit\n", env);
}

// Plays once to learn when a transition starts (the first trace line with
// `from`, page 2's in-transition by default), then again with snapshots at
// these offsets from it (named "o120").
// `input` adds script lines (a verb and its arguments) at offsets too.
inline Played PlayAtOffsets(const std::string& name, const ShowPlan& plan, const std::vector<int32_t>& offsets,
                            const std::map<std::string, std::string>& env = {},
                            const std::string& from = " transition in ",
                            const std::vector<std::pair<int32_t, std::string>>& input = {}) {
  Played p;
  fs::path player = orv::test::PlayerBeside(orv::test::ScratchDir("fx-e2e-" + name), BuildShow(plan));
  p.dir = player.parent_path();
  int32_t last = 0;
  for (int32_t o : offsets) last = std::max(last, o);
  // The transition starts at the same virtual time in every run of the show.
  orv::test::RunResult first = RunShow(player, "", kJump + last + 3000, env);
  const long start = first.TimeOf(from);
  EXPECT_GT(start, 0) << name << ": no transition\n" << first.Joined() << first.stderrText;
  if (start <= 0) return p;
  std::vector<std::pair<long, std::string>> lines;
  for (int32_t o : offsets) lines.emplace_back(start + o, "snap " + OffsetName(o) + ".png");
  for (const auto& [o, line] : input) lines.emplace_back(start + o, line);
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string script;
  for (const auto& [t, line] : lines) script += std::to_string(t) + " " + line + "\n";
  p.run = RunShow(player, script, start + last + 200, env);
  p.start = p.run.TimeOf(from);
  EXPECT_EQ(p.start, start) << name << ": the snapshots moved the start\n" << p.run.Joined();
  EXPECT_EQ(p.run.status, 0) << name << "\n" << p.run.Joined() << p.run.stderrText;
  return p;
}

// Pixels of one colour inside a rectangle of the page (page coordinates).
inline int CountIn(const orv::test::PngSnapshot& s, uint32_t rgb, int32_t left = 0, int32_t top = 0,
                   int32_t right = kW, int32_t bottom = kH) {
  int n = 0;
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x) n += s.At(kPageX + x, kPageY + y) == rgb;
  return n;
}

}  // namespace fx_e2e
