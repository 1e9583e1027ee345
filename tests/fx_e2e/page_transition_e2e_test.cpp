// Each effect between a red page and a blue page in the real player,
// sampled at its steps' times: the new pixels each step's rule gives.
#include <cmath>
#include <functional>
#include <set>

#include "tests/fx_e2e/fx_e2e_fixture.h"

namespace fx_e2e {
namespace {

// A rectangle of the page, right and bottom exclusive.
struct Area {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  int64_t Size() const { return right > left && bottom > top ? (right - left) * (bottom - top) : 0; }
  Area Cut(const Area& o) const {
    return Area{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  }
  Area Moved(int64_t dx, int64_t dy) const { return Area{left + dx, top + dy, right + dx, bottom + dy}; }
};
const Area kPage{0, 0, kW, kH};

// What a snapshot should show, as counts of page pixels.
struct Counts {
  int blue = 0;
  int green = 0;
  int tolerance = 0;  // only where the rule leaves the raster open
  std::vector<Area> whollyNew = {};  // where the order of a rule puts them
  int gridColumns = 0, gridRows = 0;  // cells each wholly old or wholly new
};

// One case of a table: the effect and what it shows at a step.
struct Case {
  std::string label;
  Transition in;
  int32_t duration;
  int32_t total;  // the effect's steps
  // Steps reached at `elapsed` ms after the start; the timed path follows
  // the controller's timeline, the synchronous one the clock.
  std::function<int32_t(int64_t elapsed)> stepAt;
  std::function<Counts(int32_t step)> expect;
  std::vector<Marker> markers = {};
};

// The synchronous rule: step = elapsed x total / duration.
std::function<int32_t(int64_t)> ClockSteps(int32_t total, int32_t duration) {
  return [=](int64_t e) { return int32_t(std::min<int64_t>(e < 0 ? 0 : e * total / duration, total)); };
}

// The timed rule: each update takes `perUpdate` steps and waits for the
// moment of the step it reached; one whose moment has passed is late: the
// next comes 5 ms on with more steps per update.
std::function<int32_t(int64_t)> TimedSteps(int32_t total, int32_t perUpdate, int32_t duration) {
  return [=](int64_t e) {
    int64_t current = -1, spu = perUpdate, at = 0;
    while (at <= e) {
      current = std::min<int64_t>(current + spu, total);
      if (current == total) return int32_t(total);
      const int64_t scheduled = int64_t(duration) * current / total;
      if (scheduled > at) {
        at = scheduled;
      } else {
        at += 5;
        spu = std::min<int64_t>(spu * 11 / 10 + 1, total);
      }
    }
    return int32_t(std::max<int64_t>(current, 0));
  };
}

// Offsets where what is shown is the same over the whole window the
// snapshot may see (the last steps drawn before it), spread over the run.
std::vector<int32_t> SampleOffsets(const Case& c, int samples, int64_t before, int64_t after) {
  std::vector<int32_t> out;
  for (int i = 1; i <= samples; ++i) {
    const int64_t aim = int64_t(c.duration) * i / (samples + 1);
    for (int64_t d = 0; d < c.duration / (2 * samples); ++d) {
      bool found = false;
      for (int64_t o : {aim + d, aim - d}) {
        const Counts want = c.expect(c.stepAt(o - before));
        bool stable = c.stepAt(o + after) < c.total;
        for (int64_t e = o - before; e <= o + after && stable; ++e) {
          const Counts seen = c.expect(c.stepAt(e));
          stable = seen.blue == want.blue && seen.green == want.green;
        }
        if (stable) {
          out.push_back(int32_t(o));
          found = true;
          break;
        }
      }
      if (found) break;
    }
  }
  return out;
}

void RunTable(const std::string& table, const std::vector<Case>& cases, bool timed) {
  // The last step drawn before a snapshot: a synchronous loop passes the
  // clock a few ms at a time; the timed updates come a little after due.
  const int64_t before = timed ? 3 : 5, after = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(table + " " + c.label);
    std::vector<int32_t> offsets = SampleOffsets(c, 5, before, after);
    ASSERT_GE(offsets.size(), 3u) << "no stable moments";
    const int32_t end = c.duration + 60;
    std::vector<int32_t> all{-1};
    all.insert(all.end(), offsets.begin(), offsets.end());
    all.push_back(end);
    ShowPlan plan;
    plan.in = c.in;
    plan.markers = c.markers;
    Played p = PlayAtOffsets(table + "-" + c.label, plan, all);
    ASSERT_GT(p.start, 0);
    EXPECT_TRUE(p.run.Has(timed ? "transition in timed" : "transition in sync")) << p.run.Joined();
    {
      auto first = p.Snap(OffsetName(-1));
      ASSERT_TRUE(first->Ok());
      EXPECT_EQ(CountIn(*first, kRed), kW * kH) << "before the effect: the old page";
    }
    {
      auto last = p.Snap(OffsetName(end));
      ASSERT_TRUE(last->Ok());
      int markers = 0;
      for (const Marker& m : c.markers) markers += (m.right - m.left) * (m.bottom - m.top);
      EXPECT_EQ(CountIn(*last, kBlue), kW * kH - markers) << "after the effect: the new page";
    }
    for (int32_t o : offsets) {
      const int32_t step = c.stepAt(o);
      const Counts want = c.expect(step);
      auto snap = p.Snap(OffsetName(o));
      ASSERT_TRUE(snap->Ok()) << o;
      const int blue = CountIn(*snap, kBlue), green = CountIn(*snap, kGreen), red = CountIn(*snap, kRed);
      EXPECT_NEAR(blue, want.blue, want.tolerance) << "at " << o << " ms, step " << step << " of " << c.total;
      EXPECT_NEAR(green, want.green, want.tolerance) << "at " << o << " ms, step " << step;
      EXPECT_EQ(blue + green + red, kW * kH) << "at " << o << " ms: only old and new pixels";
      for (const Area& a : want.whollyNew)
        EXPECT_EQ(CountIn(*snap, kBlue, int32_t(a.left), int32_t(a.top), int32_t(a.right), int32_t(a.bottom)),
                  a.Size())
            << "at " << o << " ms, step " << step << ": not new at " << a.left << "," << a.top;
      for (int column = 0; column < want.gridColumns; ++column)
        for (int row = 0; row < want.gridRows; ++row) {
          const int32_t l = column * kW / want.gridColumns, t = row * kH / want.gridRows;
          const int32_t r = (column + 1) * kW / want.gridColumns, b = (row + 1) * kH / want.gridRows;
          const int n = CountIn(*snap, kBlue, l, t, r, b);
          EXPECT_TRUE(n == 0 || n == (r - l) * (b - t)) << "at " << o << " ms: block " << column << "," << row
                                                       << " partly shown";
        }
    }
  }
}

Counts Plain(int64_t blue) { return Counts{int(blue), 0, 0}; }

// ---- block ---------------------------------------------------------------------

// The blocks of a grid in the order a pattern reveals them.
using Order = std::vector<std::pair<int, int>>;

Counts BlocksShown(const Order& order, int columns, int rows, int32_t step) {
  Counts out;
  for (int32_t i = 0; i < step && i < int32_t(order.size()); ++i) {
    auto [c, r] = order[size_t(i)];
    const Area block{int64_t(c) * kW / columns, int64_t(r) * kH / rows, int64_t(c + 1) * kW / columns,
                     int64_t(r + 1) * kH / rows};
    out.blue += int(block.Size());
    out.whollyNew.push_back(block);
  }
  return out;
}

TEST(FxPageE2E, BlockRevealsWholeBlocksOneAStep) {
  const Order spiral{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}, {1, 1}};
  const Order serpentine{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}};
  std::vector<Case> cases;
  {
    w::BlockRecord r{8, 6, 1440, 10};  // random: 48 blocks of 24 x 24, 30 ms each
    cases.push_back({"random", Effect("Block", w::kBlockType, r), 1440, 48, ClockSteps(48, 1440),
                     [](int32_t s) {
                       Counts c = Plain(int64_t(s) * 24 * 24);
                       c.gridColumns = 8;
                       c.gridRows = 6;
                       return c;
                     }});
  }
  {
    w::BlockRecord r{3, 3, 900, 8};
    cases.push_back({"spiral", Effect("block", w::kBlockType, r), 900, 9, ClockSteps(9, 900),
                     [=](int32_t s) { return BlocksShown(spiral, 3, 3, s); }});
  }
  {
    w::BlockRecord r{3, 2, 600, 6};
    cases.push_back({"serpentine", Effect("BLOCK", w::kBlockType, r), 600, 6, ClockSteps(6, 600),
                     [=](int32_t s) { return BlocksShown(serpentine, 3, 2, s); }});
  }
  RunTable("block", cases, false);
}


// ---- blinds --------------------------------------------------------------------

// The slats at slat size s: a line of the page along the chosen axis is new
// where some slat covers it.
Counts SlatsShown(int32_t count, int kind, bool acrossWidth, int32_t s) {
  const int64_t extent = acrossWidth ? kW : kH, other = acrossWidth ? kH : kW;
  const bool paired = kind == 2 || kind == 3;
  const int32_t slats = s == 0 ? 0 : (paired ? 2 * count : count);
  std::vector<bool> line(size_t(extent), false);
  for (int32_t i = 0; i < slats; ++i) {
    const int64_t c = paired ? i / 2 : i;
    const int64_t start = c * extent / count, end = (c + 1) * extent / count, mid = (start + end) / 2;
    int64_t from = start, to = start + s;
    if (kind == 1 || (kind == 3 && i % 2 == 1)) from = end - s, to = end;
    if (kind == 2) {
      from = i % 2 == 0 ? mid : mid - s;
      to = i % 2 == 0 ? mid + s : mid;
    }
    for (int64_t v = std::max<int64_t>(from, 0); v < std::min(to, extent); ++v) line[size_t(v)] = true;
  }
  Counts out;
  for (int64_t v = 0; v < extent; ++v) {
    if (!line[size_t(v)]) continue;
    out.blue += int(other);
    out.whollyNew.push_back(acrossWidth ? Area{v, 0, v + 1, kH} : Area{0, v, kW, v + 1});
  }
  return out;
}

TEST(FxPageE2E, BlindsGrowTheirSlatsFromTheEdgesTheirKindNames) {
  struct Blind {
    const char* label;
    w::BlindRecord record;
    int32_t maximum;
  };
  const std::vector<Blind> blinds{
      {"kind0-across", w::BlindRecord{4, 0, 960, 1, 1}, 48},
      {"kind1-down", w::BlindRecord{3, 1, 960, 0, 0}, 48},
      {"kind2-middles", w::BlindRecord{4, 2, 960, 0, 1}, 24},
      {"kind3-both-edges", w::BlindRecord{2, 3, 1440, 1, 0}, 36},
  };
  std::vector<Case> cases;
  for (const Blind& b : blinds) {
    const w::BlindRecord r = b.record;
    cases.push_back({b.label, Effect("Blind", w::kBlindType, r), r.duration, b.maximum,
                     ClockSteps(b.maximum, r.duration),
                     [r](int32_t s) { return SlatsShown(r.slats, r.kind, r.acrossWidth != 0, s); }});
  }
  RunTable("blind", cases, false);
}

// ---- scroll and wipe -----------------------------------------------------------

// A green stripe down the new page's left edge shows where its content lies.
const Marker kLeftStripe{0, 0, 16, kH, kGreen};

Counts ScrollShown(const w::ScrollRecord& r, int32_t step, bool stripe) {
  const int64_t total = std::max(kW, kH), a = total - step;
  const int64_t dx = int64_t(kW) * r.x * a / total, dy = int64_t(kH) * r.y * a / total;
  const Area shown = kPage.Cut(kPage.Moved(dx, dy));
  Counts out;
  // A wipe uncovers the new page in place; a scroll brings it in with the edge.
  const Area green = stripe ? shown.Cut(r.wipe ? Area{0, 0, 16, kH} : Area{dx, dy, dx + 16, dy + kH}) : Area{};
  out.green = int(green.Size());
  out.blue = int(shown.Size()) - out.green;
  return out;
}

TEST(FxPageE2E, ScrollAndWipeUncoverTheNewPageFromTheSideTheyPointTo) {
  struct Scroll {
    const char* label;
    w::ScrollRecord record;
  };
  const std::vector<Scroll> scrolls{
      {"wipe-from-right", w::ScrollRecord{1, 0, 1920, 1}},
      {"scroll-from-right", w::ScrollRecord{1, 0, 1920, 0}},
      {"scroll-from-top-left", w::ScrollRecord{-1, -1, 1920, 0}},
      {"wipe-from-bottom", w::ScrollRecord{0, 1, 1920, 1}},
  };
  std::vector<Case> cases;
  for (const Scroll& sc : scrolls) {
    const w::ScrollRecord r = sc.record;
    cases.push_back({sc.label, Effect("Scroll", w::kScrollType, r), r.duration, 192, ClockSteps(192, r.duration),
                     [r](int32_t s) { return ScrollShown(r, s, true); }, {kLeftStripe}});
  }
  RunTable("scroll", cases, false);
}

TEST(FxPageE2E, AScrollWithoutDirectionShowsTheWholeNewPageAtOnce) {
  ShowPlan plan;
  plan.in = Effect("Scroll", w::kScrollType, w::ScrollRecord{0, 0, 1000, 0});
  Played p = PlayAtOffsets("scroll-nowhere", plan, {-1, 5, 300, 700});
  ASSERT_GT(p.start, 0);
  EXPECT_EQ(CountIn(*p.Snap(OffsetName(-1)), kRed), kW * kH);
  for (int32_t o : {5, 300, 700}) EXPECT_EQ(CountIn(*p.Snap(OffsetName(o)), kBlue), kW * kH) << o;
}

// ---- zoom ----------------------------------------------------------------------

Counts ZoomShown(int flags, int32_t a, int32_t total) {
  const int64_t w = int64_t(a) * kW / total, h = int64_t(a) * kH / total;
  auto place = [](int anchor, int64_t extent, int64_t size) {
    return anchor == 1 ? (extent - size) / 2 : anchor == 2 ? extent - size : 0;
  };
  const int horizontal = (flags >> 2) & 3, vertical = flags & 3;
  const int64_t left = place(horizontal == 3 ? 0 : horizontal, kW, w), top = place(vertical == 3 ? 0 : vertical, kH, h);
  const Area z{left, top, left + w, top + h};
  Counts out = Plain(z.Size());
  out.whollyNew.push_back(z);
  return out;
}

TEST(FxPageE2E, ZoomGrowsTheNewPageFromItsAnchor) {
  const int32_t total = 5 * kW;  // five steps a pixel of the longer side
  std::vector<Case> cases;
  for (auto [label, flags] : std::vector<std::pair<std::string, int>>{
           {"centre", 5}, {"top-left", 0}, {"bottom-right", 10}, {"top-centre", 4}}) {
    w::ZoomRecord r{2400, uint8_t(flags)};
    cases.push_back({label, Effect("Zoom", w::kZoomType, r), r.duration, total, ClockSteps(total, r.duration),
                     [flags = flags, total](int32_t s) { return ZoomShown(flags, s, total); }});
  }
  RunTable("zoom", cases, false);
}

// A green square in the middle of the new page, seen through the magnifier:
// the page shrinks from the zoom rectangle stretched over it to its size.
const Marker kMiddle{72, 54, 120, 90, kGreen};

Counts MagnifiedShown(int32_t a, int32_t total) {
  const int64_t w = std::max<int64_t>(int64_t(a) * kW / total, 1), h = std::max<int64_t>(int64_t(a) * kH / total, 1);
  const int64_t zl = (kW - w) / 2, zt = (kH - h) / 2;
  const Area green = Area{(kMiddle.left - zl) * kW / w, (kMiddle.top - zt) * kH / h, (kMiddle.right - zl) * kW / w,
                          (kMiddle.bottom - zt) * kH / h}
                         .Cut(kPage);
  Counts out;
  out.green = int(green.Size());
  out.blue = kW * kH - out.green;
  return out;
}

TEST(FxPageE2E, MagnifiedZoomShrinksTheNewPageToItsSize) {
  const int32_t total = 5 * kW;
  std::vector<Case> cases;
  cases.push_back({"magnify-centre", Effect("Zoom", w::kZoomType, w::ZoomRecord{2400, 0x15}), 2400, total,
                   ClockSteps(total, 2400), [=](int32_t s) { return MagnifiedShown(s, total); }, {kMiddle}});
  RunTable("zoom", cases, false);
}

// ---- pixel dissolve ------------------------------------------------------------

// Lines painted so far: whole columns and rows of the page.
Counts LinesShown(const std::set<int64_t>& columns, const std::set<int64_t>& rows) {
  const int64_t c = int64_t(columns.size()), r = int64_t(rows.size());
  return Plain(c * kH + r * kW - c * r);
}

Counts CombShown(int32_t n) {
  std::set<int64_t> columns, rows;
  for (int32_t p = 0; p < n && p < 8; ++p)
    for (int64_t v = p / 2; v < (p % 2 == 0 ? kW : kH); v += 4) (p % 2 == 0 ? columns : rows).insert(v);
  return LinesShown(columns, rows);
}

// Passes of every fourth column, then every fourth row, one further in each
// time the pass comes round.
Counts PassesShown(int32_t n) {
  std::set<int64_t> columns, rows;
  bool columnPhase = true;
  int64_t column = 0, row = 0;
  for (int32_t p = 0; p < n; ++p) {
    if (columnPhase) {
      columns.insert(column);
      column += 4;
      if (column >= kW) columnPhase = false, column = column % 4 + 1;
    } else {
      rows.insert(row);
      row += 4;
      if (row >= kH) columnPhase = true, row = row % 4 + 1;
    }
  }
  return LinesShown(columns, rows);
}

TEST(FxPageE2E, PixelLinesArePaintedStraightOntoThePage) {
  std::vector<Case> cases;
  cases.push_back({"comb", Effect("Pixel", w::kPixelType, w::PixelRecord{800, 1}), 800, 8, ClockSteps(8, 800),
                   CombShown});
  // The clock counts 256 steps, a pass each, though the passes would go on
  // to the page's width plus height: the end shows the rest at once.
  cases.push_back({"passes", Effect("Pixel", w::kPixelType, w::PixelRecord{2560, 2}), 2560, 256,
                   ClockSteps(256, 2560), PassesShown});
  RunTable("pixel-lines", cases, false);
}

TEST(FxPageE2E, PixelDissolveRevealsOnePixelOfEveryCellAStep) {
  const int32_t cells = (kW / 16) * (kH / 16);
  std::vector<Case> cases;
  cases.push_back({"cells", Effect("Pixel", w::kPixelType, w::PixelRecord{2560, 0}), 2560, 256,
                   TimedSteps(256, 256 / 100 + 1, 2560), [=](int32_t s) { return Plain(int64_t(s) * cells); }});
  RunTable("pixel-cells", cases, true);
}

// ---- slide ---------------------------------------------------------------------

Counts SlideShown(const w::SlideRecord& r, int32_t step) {
  const int64_t total = std::max(kW, kH), a = total - step;
  const int64_t nx = a * kW * r.x / total, ny = a * kH * r.y / total;
  const Area in = kPage.Cut(kPage.Moved(-nx, -ny));
  Counts out = Plain(in.Size());
  out.whollyNew.push_back(in);
  return out;
}

TEST(FxPageE2E, SlidePushesTheOldPageOutAsTheNewOneComesIn) {
  std::vector<Case> cases;
  const int32_t total = std::max(kW, kH);
  for (auto [label, record] : std::vector<std::pair<std::string, w::SlideRecord>>{
           {"from-right", w::SlideRecord{-1, 0, 1920}},
           {"from-top", w::SlideRecord{0, 1, 1920}},
           {"from-bottom-left", w::SlideRecord{1, -1, 1920}}}) {
    const w::SlideRecord r = record;
    cases.push_back({label, Effect("Slide", w::kSlideType, r), r.duration, total,
                     TimedSteps(total, total / 30 + 1, r.duration), [r](int32_t s) { return SlideShown(r, s); }});
  }
  RunTable("slide", cases, true);
}

// ---- fade ----------------------------------------------------------------------

uint32_t Channel(uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }
// What a step's paint leaves on a page showing `shown`: with no old image
// each step blends onto the last one's result.
uint32_t FadeStep(uint32_t shown, const w::FadeRecord& r, int64_t b) {
  uint32_t out = 0;
  auto mix = [&](uint32_t s, uint32_t d, int64_t level) {  // level of s in 0..256
    for (int shift : {16, 8, 0})
      out |= uint32_t(Channel(s, shift) * level / 256 + Channel(d, shift) * (256 - level) / 256) << shift;
  };
  auto tint = [&](uint32_t d, uint32_t c, int64_t level) {
    for (int shift : {16, 8, 0})
      out |= std::min<uint32_t>(uint32_t(Channel(c, shift) * level / 256 + Channel(d, shift) * (255 - level) / 256),
                                255)
             << shift;
  };
  if (r.colour == -1) {
    const int64_t t = r.steps == 0 ? 0 : 255 - b * 256 / r.steps;
    if (t == 255) return shown;
    mix(kBlue, shown, 255 - std::max<int64_t>(t, 0));
    return out;
  }
  const int64_t half = r.steps / 2;
  int64_t level;
  uint32_t under = shown;
  if (b <= half) {
    level = half == 0 ? 0 : b * 256 / half;
  } else {
    under = kBlue;
    const int64_t rest = r.steps - half;
    level = rest == 0 ? 0 : (half - b) * 256 / rest + 255;
  }
  const uint32_t colour = Swap(uint32_t(r.colour));
  if (level <= 0) return under;
  if (level > 255) return colour;
  tint(under, colour, level);
  return out;
}

TEST(FxPageE2E, FadeBlendsTheNewPageInStepByStep) {
  for (auto [label, record] : std::vector<std::pair<std::string, w::FadeRecord>>{
           {"cross", w::FadeRecord{500, 8, -1}}, {"through-black", w::FadeRecord{800, 8, 0}},
           {"through-white", w::FadeRecord{600, 6, 0xFFFFFF}}}) {
    SCOPED_TRACE(label);
    const w::FadeRecord r = record;
    auto steps = TimedSteps(r.steps, r.steps / 100 + 1, r.duration);
    // The steps drawn, in order, and the moments they hold from.
    std::vector<std::pair<int64_t, int32_t>> drawn;
    for (int64_t e = 0; e <= r.duration; ++e)
      if (drawn.empty() || steps(e) != drawn.back().second) drawn.emplace_back(e, steps(e));
    ASSERT_EQ(drawn.back().second, r.steps);
    std::vector<int32_t> offsets{-1};
    for (size_t i = 0; i + 1 < drawn.size(); ++i)
      if (drawn[i + 1].first - drawn[i].first > 10) offsets.push_back(int32_t((drawn[i].first + drawn[i + 1].first) / 2));
    offsets.push_back(r.duration + 60);
    ShowPlan plan;
    plan.in = Effect("Fade", w::kFadeType, r);
    Played p = PlayAtOffsets("fade-" + label, plan, offsets);
    ASSERT_GT(p.start, 0);
    EXPECT_TRUE(p.run.Has("transition in timed")) << p.run.Joined();
    uint32_t shown = kRed;
    size_t next = 0;
    for (int32_t o : offsets) {
      auto snap = p.Snap(OffsetName(o));
      ASSERT_TRUE(snap->Ok()) << o;
      for (; next < drawn.size() && drawn[next].first <= o; ++next)
        shown = drawn[next].second == r.steps ? kBlue : FadeStep(shown, r, drawn[next].second);
      const uint32_t want = o < 0 ? kRed : shown;
      const uint32_t seen = snap->At(kPageX, kPageY);
      EXPECT_EQ(CountIn(*snap, seen), kW * kH) << "at " << o << " ms: one colour over the page";
      for (int shift : {16, 8, 0})
        EXPECT_NEAR(double(Channel(seen, shift)), double(Channel(want, shift)), 0.0)
            << "at " << o << " ms: " << std::hex << seen << " for " << want;
    }
  }
}

// ---- jigsaw --------------------------------------------------------------------

// Whole blocks as the block effect shows them, give or take a knob or a
// notch on every edge between a shown piece and one still to come.
Counts PiecesShown(const Order& order, int columns, int rows, int32_t step) {
  Counts out = BlocksShown(order, columns, rows, step);
  out.whollyNew.clear();
  std::set<std::pair<int, int>> shown(order.begin(), order.begin() + std::min<size_t>(size_t(step), order.size()));
  int edges = 0;
  for (auto [c, r] : shown)
    for (auto [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nc = c + dc, nr = r + dr;
      if (nc >= 0 && nr >= 0 && nc < columns && nr < rows && !shown.count({nc, nr})) ++edges;
    }
  // A knob lies within (0.685 - 0.5) of the piece's width by 0.63 of its
  // height (and the same turned for the bottom tabs).
  const double pw = double(kW) / columns, ph = double(kH) / rows;
  const double knob = std::max((0.685 - 0.5) * pw * (1 - 2 * 22.0 / 120) * ph, (0.685 - 0.5) * ph * (1 - 2 * 22.0 / 120) * pw);
  out.tolerance = int(std::ceil(edges * knob));
  return out;
}

TEST(FxPageE2E, JigsawRevealsInterlockingPiecesInTheBlocksOrder) {
  const Order spiral{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}, {1, 1}};
  const Order serpentine{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}};
  std::vector<Case> cases;
  cases.push_back({"spiral", Effect("Jigsaw", w::kBlockType, w::BlockRecord{3, 3, 900, 8}), 900, 9,
                   ClockSteps(9, 900), [=](int32_t s) { return PiecesShown(spiral, 3, 3, s); }});
  cases.push_back({"serpentine", Effect("Jigsaw", w::kBlockType, w::BlockRecord{3, 2, 600, 6}), 600, 6,
                   ClockSteps(6, 600), [=](int32_t s) { return PiecesShown(serpentine, 3, 2, s); }});
  RunTable("jigsaw", cases, false);
}

// ---- shape ---------------------------------------------------------------------

struct Point {
  double x, y;
};

bool Inside(const std::vector<Point>& polygon, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point a = polygon[i], b = polygon[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// The shapes of step a in every cell, counted by pixel centres; the raster
// of their edges is the drawing layer's, so a pixel either side of the
// outline may go either way.
Counts ShapesShown(const w::ShapeRecord& r, int32_t a) {
  const int64_t cellW = kW / r.columns, cellH = kH / r.rows, total = std::max(cellW, cellH) * 5;
  const int64_t bw = a * cellW / total, bh = a * cellH / total;
  const int64_t left = (cellW - bw) / 2, top = (cellH - bh) / 2;
  const double cx = double(left + bw / 2), cy = double(top + bh / 2);
  const double diagonal = std::sqrt(double(bw * bw + bh * bh));
  const double pi = 3.14159265358979323846;
  std::vector<Point> outline;
  double radius = 0, perimeter = 0;
  if (r.shape == 0) {
    radius = std::trunc((diagonal + 1) * 0.5);
    perimeter = 2 * pi * radius;
  } else {
    const double turn = pi / r.corners, first = -90 * pi / 180 + (r.spike < 0 ? turn : 0);
    const double notch = diagonal / 2;
    const double tip = r.shape == 1 ? notch / std::cos(turn) : notch * (1 + std::abs(r.spike) / 256.0);
    for (int k = 0; k < r.corners; ++k) {
      const double m = first + k * 2 * turn;
      outline.push_back({cx + std::trunc(tip * std::cos(m)), cy + std::trunc(tip * std::sin(m))});
      if (r.shape == 2) outline.push_back({cx + std::trunc(notch * std::cos(m + turn)), cy + std::trunc(notch * std::sin(m + turn))});
    }
    for (size_t i = 0; i < outline.size(); ++i) {
      const Point p = outline[i], q = outline[(i + 1) % outline.size()];
      perimeter += std::hypot(q.x - p.x, q.y - p.y);
    }
  }
  Counts out;
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      bool in = false;
      for (int32_t row = 0; row < r.rows && !in; ++row)
        for (int32_t column = 0; column < r.columns && !in; ++column) {
          const double px = x + 0.5 - double(column * cellW), py = y + 0.5 - double(row * cellH);
          in = r.shape == 0 ? std::hypot(px - cx, py - cy) < radius : !outline.empty() && Inside(outline, px, py);
        }
      out.blue += in;
    }
  out.tolerance = int(std::ceil(perimeter * r.columns * r.rows)) + 4;
  return out;
}

TEST(FxPageE2E, ShapesGrowInEveryCellOfTheirGrid) {
  std::vector<Case> cases;
  for (auto [label, record] : std::vector<std::pair<std::string, w::ShapeRecord>>{
           {"circles-side-by-side", w::ShapeRecord{0, 256, 5, 2, 1, 0, 7200}},
           {"square-on-its-corner", w::ShapeRecord{1, 0, 4, 1, 1, 0, 9600}},
           {"star", w::ShapeRecord{2, 256, 5, 1, 1, 0, 9600}},
           {"stars-in-a-grid", w::ShapeRecord{2, -128, 6, 2, 2, 0, 4800}}}) {
    const w::ShapeRecord r = record;
    const int32_t total = int32_t(std::max(kW / r.columns, kH / r.rows) * 5);
    cases.push_back({label, Effect("Shape", w::kShapeType, r), r.duration, total, ClockSteps(total, r.duration),
                     [r](int32_t s) { return ShapesShown(r, s); }});
  }
  RunTable("shape", cases, false);
}

}  // namespace
}  // namespace fx_e2e
