#include "platform/gdi/blit.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/colour.h"
#include "platform/gdi/dib_geometry.h"

namespace orv::gdi {

uint32_t ApplyRop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
  switch (rop) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xCC: return s;
    case 0x33: return ~s;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x22: return d & ~s;
    case 0x44: return s & ~d;
    case 0x11: return ~(s | d);
    case 0xBB: return ~s | d;
    case 0xF0: return p;
    case 0x5A: return p ^ d;
    case 0x55: return ~d;
    case 0xAA: return d;
    case 0xC0: return p & s;
  }
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if (rop & (1 << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r;
}

bool RopUsesSource(uint8_t rop) { return ((rop >> 2) ^ rop) & 0x33; }
bool RopUsesPattern(uint8_t rop) { return ((rop >> 4) ^ rop) & 0x0F; }
bool RopUsesDest(uint8_t rop) { return ((rop >> 1) ^ rop) & 0x55; }

namespace {

// Source pixel values to destination pixel values.
class Converter {
 public:
  Converter(Canvas& dest, const BlitSource& src) : dest_(dest), src_(*src.bm) {
    const Bitmap& sb = *src.bm;
    const Bitmap& db = *dest.bm;
    DeviceContext& ddc = *dest.dc;
    if (sb.bpp == 1 && (!src.dib || db.bpp != 1)) {
      if (db.bpp == 1 && !src.dib) {
        mode_ = Mode::Identity;
      } else if (!src.dib) {
        // Monochrome expands through the destination's text (0) and
        // background (1) colours.
        table_ = {MonoColourToValue(ddc, db, ddc.state.textColour), MonoColourToValue(ddc, db, ddc.state.bkColour)};
        mode_ = Mode::Table;
      } else {
        table_ = {MonoColourToValue(ddc, db, RefOf(BitmapValueToRgb(sb, 0))),
                  MonoColourToValue(ddc, db, RefOf(BitmapValueToRgb(sb, 1)))};
        mode_ = Mode::Table;
      }
      return;
    }
    if (db.bpp == 1 && !src.dib && src.dc) {
      // Colour to monochrome: the source's background colour becomes 1.
      bk_ = ColourToValue(*src.dc, sb, src.dc->state.bkColour);
      mode_ = Mode::CompareBk;
      return;
    }
    if (sb.bpp <= 8) {
      int n = 1 << sb.bpp;
      std::vector<uint32_t> colours(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i)
        colours[size_t(i)] = src.dib || !src.dc ? BitmapValueToRgb(sb, uint32_t(i)) : ValueToRgb(*src.dc, sb, uint32_t(i));
      if (sb.bpp == db.bpp) {
        int dn = 0;
        const uint32_t* dt = DeviceColourTable(ddc, db, &dn);
        bool same = (sb.colours.empty() && db.colours.empty() && !src.dib);
        if (!same && dn >= n) {
          same = true;
          for (int i = 0; i < n && same; ++i) same = dt[i] == colours[size_t(i)];
        }
        if (same) {
          mode_ = Mode::Identity;
          return;
        }
      }
      table_.resize(size_t(n));
      for (int i = 0; i < n; ++i) table_[size_t(i)] = ColourToValue(ddc, db, RefOf(colours[size_t(i)]));
      mode_ = Mode::Table;
      return;
    }
    if (sb.bpp == db.bpp || (sb.bpp >= 24 && db.bpp >= 24)) {
      mode_ = Mode::Identity;
      return;
    }
    mode_ = Mode::General;
    cacheKey_.assign(4096, 0xFFFFFFFFu);
    cacheValue_.assign(4096, 0);
  }

  bool Identity() const { return mode_ == Mode::Identity; }
  const std::vector<uint32_t>* Values() const { return mode_ == Mode::Table ? &table_ : nullptr; }

  uint32_t operator()(uint32_t v) {
    switch (mode_) {
      case Mode::Identity: return v;
      case Mode::Table: return v < table_.size() ? table_[v] : 0;
      case Mode::CompareBk: return v == bk_ ? 1 : 0;
      case Mode::General: {
        uint32_t rgb = BitmapValueToRgb(src_, v);
        size_t slot = (rgb ^ (rgb >> 12) ^ (rgb >> 20)) & 4095;
        if (cacheKey_[slot] == rgb) return cacheValue_[slot];
        uint32_t out = ColourToValue(*dest_.dc, *dest_.bm, RefOf(rgb));
        cacheKey_[slot] = rgb;
        cacheValue_[slot] = out;
        return out;
      }
    }
    return v;
  }

 private:
  enum class Mode { Identity, Table, CompareBk, General };
  Mode mode_ = Mode::Identity;
  Canvas& dest_;
  const Bitmap& src_;
  std::vector<uint32_t> table_;
  uint32_t bk_ = 0;
  std::vector<uint32_t> cacheKey_, cacheValue_;
};

// Byte-wise operations for equal formats and a 1:1 mapping.
// Wide vector units where the processor has them; the result is the same.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define ORV_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define ORV_VECTOR_CLONES
#endif

ORV_VECTOR_CLONES void CombineBytes(uint8_t rop, uint8_t* __restrict d, const uint8_t* __restrict s, size_t n) {
  switch (rop) {
    case 0x66: for (size_t i = 0; i < n; ++i) d[i] ^= s[i]; break;
    case 0x88: for (size_t i = 0; i < n; ++i) d[i] &= s[i]; break;
    case 0xEE: for (size_t i = 0; i < n; ++i) d[i] |= s[i]; break;
    case 0x33: for (size_t i = 0; i < n; ++i) d[i] = uint8_t(~s[i]); break;
    case 0x22: for (size_t i = 0; i < n; ++i) d[i] &= uint8_t(~s[i]); break;
  }
}

bool FastRow(uint8_t rop, uint8_t* dest, const uint8_t* source, size_t n) {
  if (rop == 0xCC) {
    std::memmove(dest, source, n);
    return true;
  }
  // The other operations never see overlapping rows: a blit within one
  // bitmap reads a copy.
  switch (rop) {
    case 0x66:
    case 0x88:
    case 0xEE:
    case 0x33:
    case 0x22: CombineBytes(rop, dest, source, n); return true;
  }
  return false;
}

// A monochrome source row, expanded through `expand` (eight pixels per
// source byte) or `single` (one pixel), combined into `d` by `op`.
template <typename Op>
void CombineMonoRow(uint8_t* d, const uint8_t* bits, int64_t s0, int n, int bytes, const uint8_t* expand,
                    const uint8_t (*single)[4], int skip, Op op) {
  int i = 0;
  auto one = [&](int at) {
    int64_t sx = s0 + at;
    const uint8_t* p = single[(bits[sx >> 3] >> (7 - (sx & 7))) & 1];
    for (int k = 0; k < bytes; ++k) d[at * bytes + k] = uint8_t(op(d[at * bytes + k], p[k]));
  };
  for (; i < n && ((s0 + i) & 7); ++i) one(i);
  if (bytes == 3) {
    for (; i + 8 <= n; i += 8) {
      int m = bits[(s0 + i) >> 3];
      if (m == skip) continue;  // this byte leaves the destination as it is
      const uint8_t* p = expand + size_t(m) * 24;
      uint8_t* q = d + size_t(i) * 3;
      for (int k = 0; k < 24; k += 8) {
        uint64_t v, w;
        std::memcpy(&v, q + k, 8);
        std::memcpy(&w, p + k, 8);
        v = uint64_t(op(v, w));
        std::memcpy(q + k, &v, 8);
      }
    }
  } else {
    size_t chunk = size_t(8 * bytes);
    for (; i + 8 <= n; i += 8) {
      int m = bits[(s0 + i) >> 3];
      if (m == skip) continue;
      const uint8_t* p = expand + size_t(m) * chunk;
      uint8_t* q = d + size_t(i) * bytes;
      for (size_t k = 0; k < chunk; ++k) q[k] = uint8_t(op(q[k], p[k]));
    }
  }
  for (; i < n; ++i) one(i);
}

void CombineMono(uint8_t rop, uint8_t* d, const uint8_t* bits, int64_t s0, int n, int bytes, const uint8_t* expand,
                 const uint8_t (*single)[4]) {
  // A source byte whose expansion is all ones under AND, or all zeros under
  // XOR and OR, changes nothing: masks are mostly such bytes.
  size_t chunk = size_t(8 * bytes);
  auto uniform = [&](int m, uint8_t v) {
    for (size_t k = 0; k < chunk; ++k)
      if (expand[size_t(m) * chunk + k] != v) return false;
    return true;
  };
  int skip = -1;
  if (rop == 0x88 && uniform(0xFF, 0xFF)) skip = 0xFF;
  if ((rop == 0x66 || rop == 0xEE) && uniform(0x00, 0x00)) skip = 0x00;
  if (rop == 0x22 && uniform(0x00, 0x00)) skip = 0x00;
  switch (rop) {
    case 0xCC: CombineMonoRow(d, bits, s0, n, bytes, expand, single, skip, [](auto, auto s) { return s; }); break;
    case 0x66: CombineMonoRow(d, bits, s0, n, bytes, expand, single, skip, [](auto x, auto s) { return x ^ s; }); break;
    case 0x88: CombineMonoRow(d, bits, s0, n, bytes, expand, single, skip, [](auto x, auto s) { return x & s; }); break;
    case 0xEE: CombineMonoRow(d, bits, s0, n, bytes, expand, single, skip, [](auto x, auto s) { return x | s; }); break;
    case 0x33: CombineMonoRow(d, bits, s0, n, bytes, expand, single, skip, [](auto, auto s) { return ~s; }); break;
    case 0x22: CombineMonoRow(d, bits, s0, n, bytes, expand, single, skip, [](auto x, auto s) { return x & ~s; }); break;
  }
}

// Destination pixels [v0, v1) of the extent [origin, origin + n) take
// source pixels base + j * sourceExtent / n (j counted from the far end when
// mirrored); -1 marks a source outside [0, limit). limit < 0: no source,
// the pixel's own position.
void MapRange(int64_t origin, int64_t n, int64_t base, int64_t extent, bool mirror, int v0, int v1, int limit,
              int* out) {
  int count = v1 - v0;
  if (limit < 0) {
    for (int i = 0; i < count; ++i) out[i] = v0 + i;
    return;
  }
  int64_t j0 = mirror ? n - 1 - (int64_t(v1 - 1) - origin) : int64_t(v0) - origin;
  // s(j) = base + j * extent / n, stepped without a division per pixel.
  int64_t q = (j0 * extent) / n, r = (j0 * extent) % n;
  int64_t qs = extent / n, rs = extent % n;
  for (int k = 0; k < count; ++k) {
    int64_t s = base + q;
    out[mirror ? count - 1 - k : k] = s >= 0 && s < limit ? int(s) : -1;
    q += qs;
    r += rs;
    if (r >= n) {
      r -= n;
      ++q;
    }
  }
}

}  // namespace

bool Blit(Canvas& c, int x, int y, int w, int h, const BlitSource* src, int sx, int sy, int sw, int sh, DWORD ropCode) {
  uint8_t rop = uint8_t((ropCode >> 16) & 0xFF);
  bool useS = RopUsesSource(rop), useP = RopUsesPattern(rop), useD = RopUsesDest(rop);
  if (useS && (!src || !src->bm)) return false;
  if (!useS) {
    sw = w;
    sh = h;
  }
  if (w == 0 || h == 0 || sw == 0 || sh == 0) return true;
  bool mirrorX = (w < 0) != (sw < 0), mirrorY = (h < 0) != (sh < 0);
  int64_t X0 = w < 0 ? int64_t(x) + w : x, W = std::llabs(w);
  int64_t Y0 = h < 0 ? int64_t(y) + h : y, H = std::llabs(h);
  int64_t SX0 = sw < 0 ? int64_t(sx) + sw : sx, SW = std::llabs(sw);
  int64_t SY0 = sh < 0 ? int64_t(sy) + sh : sy, SH = std::llabs(sh);
  int vx0 = int(std::max<int64_t>(X0, c.bounds.left)), vx1 = int(std::min<int64_t>(X0 + W, c.bounds.right));
  int vy0 = int(std::max<int64_t>(Y0, c.bounds.top)), vy1 = int(std::min<int64_t>(Y0 + H, c.bounds.bottom));
  if (vx0 >= vx1 || vy0 >= vy1) return true;

  const Bitmap* sbm = useS ? src->bm : nullptr;
  int srcW = sbm ? sbm->width : 0, srcH = sbm ? sbm->height : 0;
  std::vector<int> cols(size_t(vx1 - vx0)), rows(size_t(vy1 - vy0));
  MapRange(X0, W, SX0, SW, mirrorX, vx0, vx1, useS ? srcW : -1, cols.data());
  MapRange(Y0, H, SY0, SH, mirrorY, vy0, vy1, useS ? srcH : -1, rows.data());
  bool allCols = std::find(cols.begin(), cols.end(), -1) == cols.end();

  // A blit within one bitmap reads a copy, so overlapping areas move whole.
  Bitmap copy;
  if (sbm && sbm == c.bm) {
    copy.width = sbm->width;
    copy.height = sbm->height;
    copy.bpp = sbm->bpp;
    copy.stride = sbm->stride;
    copy.bottomUp = sbm->bottomUp;
    copy.colours = sbm->colours;
    copy.storage.assign(sbm->base, sbm->base + size_t(sbm->stride) * sbm->height);
    copy.base = copy.storage.data();
    sbm = &copy;
  }
  BlitSource local;
  if (src) {
    local = *src;
    local.bm = sbm ? sbm : src->bm;
  }
  std::unique_ptr<Converter> conv;
  if (useS) conv = std::make_unique<Converter>(c, local);
  Paint pattern;
  if (useP) {
    pattern = BrushPaint(c, CurrentBrush(*c.dc), false);
    pattern.opaqueGaps = true;
    if (pattern.kind == Paint::Kind::None) pattern = SolidPaint(0);  // a null brush paints nothing visible
  }
  Bitmap& db = *c.bm;
  uint32_t mask = db.ValueMask();
  int bytes = db.bpp / 8;
  bool fast = useS && conv->Identity() && sbm->bpp == db.bpp && (db.bpp == 8 || db.bpp == 24 || db.bpp == 32);
  bool linear = !mirrorX && W == SW;
  bool byteRop = rop == 0xCC || rop == 0x66 || rop == 0x88 || rop == 0xEE || rop == 0x33 || rop == 0x22;
  bool staged = useS && !useP && byteRop && (db.bpp == 8 || db.bpp == 24 || db.bpp == 32);
  std::vector<uint8_t> stage(staged ? size_t(vx1 - vx0) * size_t(bytes) : 0);
  // A monochrome source expands eight pixels at a time through a table.
  std::vector<uint8_t> expand;
  uint8_t single[2][4] = {};
  bool monoStage = staged && linear && sbm->bpp == 1 && conv->Values() && (vx1 - vx0) >= 64;
  if (monoStage) {
    const auto& t = *conv->Values();
    for (int bit = 0; bit < 2; ++bit)
      for (int k = 0; k < bytes; ++k) single[bit][k] = k < 3 ? uint8_t(t[size_t(bit)] >> (8 * k)) : 0;
    size_t chunk = size_t(8 * bytes);
    expand.resize(256 * chunk);
    for (int m = 0; m < 256; ++m)
      for (int px = 0; px < 8; ++px)
        std::memcpy(&expand[size_t(m) * chunk + size_t(px * bytes)], single[(m >> (7 - px)) & 1], size_t(bytes));
  }
  // Whole rows of equal layout combine as one block.
  if (fast && !useP && byteRop && linear && !mirrorY && H == SH && c.clip.size() == 1 && X0 == SX0 &&
      vx0 == 0 && vx1 == db.width && srcW == db.width && sbm->stride == db.stride &&
      size_t(db.stride) == size_t(db.width) * size_t(bytes) && sbm->bottomUp == db.bottomUp && rows[0] >= 0 &&
      rows.back() >= 0 && c.clip[0].left == 0 && c.clip[0].right == db.width && c.clip[0].top <= vy0 &&
      c.clip[0].bottom >= vy1) {
    int top = db.bottomUp ? vy1 - 1 : vy0, stop = db.bottomUp ? rows.back() : rows[0];
    FastRow(rop, db.Row(top), sbm->Row(stop), size_t(vy1 - vy0) * size_t(db.stride));
    return true;
  }
  // Rows of a stretch that repeat a source row repeat the row above.
  bool repeatRows = rop == 0xCC && !useP && allCols && c.clip.size() == 1 && (fast || staged);
  int previousSource = -1;

  // Pattern-only fills with a solid brush.
  if (!useS && rop == 0xF0 && pattern.kind == Paint::Kind::Solid) {
    for (int yy = vy0; yy < vy1; ++yy) FillSpan(c, yy, vx0, vx1, pattern);
    return true;
  }

  for (int yy = vy0; yy < vy1; ++yy) {
    int srow = rows[size_t(yy - vy0)];
    if (useS && srow < 0) {
      previousSource = -1;
      continue;
    }
    if (repeatRows && srow == previousSource && yy > vy0) {
      const RECT& r = c.clip[0];
      int a = std::max<int>(r.left, vx0), b = std::min<int>(r.right, vx1);
      if (yy >= r.top && yy < r.bottom && yy - 1 >= r.top && a < b) {
        std::memcpy(db.Row(yy) + size_t(a) * bytes, db.Row(yy - 1) + size_t(a) * bytes, size_t(b - a) * bytes);
        continue;
      }
    }
    previousSource = srow;
    size_t firstClip, lastClip;
    c.RowClips(yy, &firstClip, &lastClip);
    for (size_t k = firstClip; k < lastClip; ++k) {
      const RECT& r = c.clip[k];
      if (yy < r.top || yy >= r.bottom) continue;
      int a = std::max<int>(r.left, vx0), b = std::min<int>(r.right, vx1);
      if (a >= b) continue;
      if (fast && !useP) {
        uint8_t* drow = db.Row(yy);
        const uint8_t* srowp = sbm->Row(srow);
        if (linear) {
          // Columns map one to one: clamp to the source and work on bytes.
          int64_t shift = X0 - SX0;  // destination x = source x + shift
          int first = int(std::max<int64_t>(a, shift)), last = int(std::min<int64_t>(b, srcW + shift));
          if (first >= last) continue;
          if (FastRow(rop, drow + size_t(first) * bytes, srowp + size_t(first - shift) * bytes,
                      size_t(last - first) * bytes))
            continue;
        } else if (rop == 0xCC) {
          const int* map = cols.data() - vx0;
          if (bytes == 3) {
            for (int xx = a; xx < b; ++xx) {
              int scol = map[xx];
              if (scol < 0) continue;
              const uint8_t* sp = srowp + size_t(scol) * 3;
              uint8_t* dp = drow + size_t(xx) * 3;
              dp[0] = sp[0];
              dp[1] = sp[1];
              dp[2] = sp[2];
            }
          } else {
            for (int xx = a; xx < b; ++xx) {
              int scol = map[xx];
              if (scol < 0) continue;
              std::memcpy(drow + size_t(xx) * bytes, srowp + size_t(scol) * bytes, size_t(bytes));
            }
          }
          continue;
        }
      }
      if (monoStage) {
        int64_t shift = X0 - SX0;
        int first = int(std::max<int64_t>(a, shift)), last = int(std::min<int64_t>(b, srcW + shift));
        if (first >= last) continue;
        CombineMono(rop, db.Row(yy) + size_t(first) * bytes, sbm->Row(srow), first - shift, last - first, bytes,
                    expand.data(), single);
        continue;
      }
      if (staged) {
        // Convert runs of source pixels to destination bytes, then combine
        // them byte by byte.
        uint8_t* drow = db.Row(yy);
        int xx = a;
        while (xx < b) {
          while (xx < b && cols[size_t(xx - vx0)] < 0) ++xx;
          int start = xx;
          uint8_t* st = stage.data();
          for (; xx < b && cols[size_t(xx - vx0)] >= 0; ++xx, st += bytes) {
            uint32_t v = (*conv)(sbm->Get(cols[size_t(xx - vx0)], srow));
            st[0] = uint8_t(v);
            if (bytes > 1) {
              st[1] = uint8_t(v >> 8);
              st[2] = uint8_t(v >> 16);
              if (bytes > 3) st[3] = 0;
            }
          }
          if (xx > start) FastRow(rop, drow + size_t(start) * bytes, stage.data(), size_t(xx - start) * bytes);
        }
        continue;
      }
      for (int xx = a; xx < b; ++xx) {
        uint32_t s = 0, p = 0, d = 0;
        if (useS) {
          int scol = cols[size_t(xx - vx0)];
          if (scol < 0) continue;
          s = (*conv)(sbm->Get(scol, srow));
        }
        if (useP) {
          bool visible;
          p = pattern.At(c, xx, yy, &visible);
        }
        if (useD) d = db.Get(xx, yy);
        db.Set(xx, yy, ApplyRop3(rop, p, s, d) & mask);
      }
    }
  }
  return true;
}

}  // namespace orv::gdi

using namespace orv::gdi;

namespace {

bool OpenSource(HDC hdc, BlitSource* out, DeviceContext** dc) {
  *dc = FindDC(hdc);
  if (!*dc) return false;
  out->bm = TargetBitmap(**dc);
  out->dc = *dc;
  out->dib = false;
  return out->bm != nullptr;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  Canvas c;
  if (!c.Open(dest)) return FALSE;
  BlitSource src;
  DeviceContext* sdc = nullptr;
  bool useS = RopUsesSource(uint8_t(rop >> 16));
  if (useS && !OpenSource(source, &src, &sdc)) return FALSE;
  int dx = c.dc->DX(x), dy = c.dc->DY(y);
  int ssx = useS ? sdc->DX(sx) : 0, ssy = useS ? sdc->DY(sy) : 0;
  return Blit(c, dx, dy, width, height, useS ? &src : nullptr, ssx, ssy, width, height, rop) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sourceWidth,
                int sourceHeight, DWORD rop) {
  Canvas c;
  if (!c.Open(dest)) return FALSE;
  BlitSource src;
  DeviceContext* sdc = nullptr;
  bool useS = RopUsesSource(uint8_t(rop >> 16));
  if (useS && !OpenSource(source, &src, &sdc)) return FALSE;
  int ssx = useS ? sdc->DX(sx) : 0, ssy = useS ? sdc->DY(sy) : 0;
  return Blit(c, c.dc->DX(x), c.dc->DY(y), width, height, useS ? &src : nullptr, ssx, ssy, sourceWidth, sourceHeight,
              rop)
             ? TRUE
             : FALSE;
}

BOOL PatBlt(HDC dest, int x, int y, int width, int height, DWORD rop) {
  if (RopUsesSource(uint8_t(rop >> 16))) return FALSE;
  Canvas c;
  if (!c.Open(dest)) return FALSE;
  return Blit(c, c.dc->DX(x), c.dc->DY(y), width, height, nullptr, 0, 0, width, height, rop) ? TRUE : FALSE;
}

int StretchDIBits(HDC dest, int x, int y, int width, int height, int sx, int sy, int sourceWidth, int sourceHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  Canvas c;
  if (!c.Open(dest)) return 0;
  bool useS = RopUsesSource(uint8_t(rop >> 16));
  Bitmap view;
  if (useS) {
    if (!bits || !ParseDib(info, usage, c.dc, &view)) return 0;
    view.base = static_cast<uint8_t*>(const_cast<void*>(bits));
  }
  BlitSource src;
  src.bm = &view;
  src.dib = true;
  // The source rectangle is in top-down picture coordinates.
  if (!Blit(c, c.dc->DX(x), c.dc->DY(y), width, height, useS ? &src : nullptr, sx, sy, sourceWidth, sourceHeight, rop))
    return 0;
  return std::abs(height);
}

int SetDIBitsToDevice(HDC dest, int x, int y, DWORD width, DWORD height, int sx, int sy, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) {
  Canvas c;
  if (!c.Open(dest) || !bits || width > kMaxDibSide || height > kMaxDibSide) return 0;
  Bitmap view;
  if (!ParseDib(info, usage, c.dc, &view)) return 0;
  if (startScan >= UINT(view.height) || scanLines == 0) return 0;
  int lines = int(std::min<UINT>(scanLines, UINT(view.height) - startScan));
  // The bits hold `lines` rows from startScan (counted from the bottom of a
  // bottom-up picture, from the top of a top-down one).
  view.height = lines;
  view.base = static_cast<uint8_t*>(const_cast<void*>(bits));
  int top;
  if (view.bottomUp) top = lines - (sy + int(height) - int(startScan));
  else top = sy - int(startScan);
  BlitSource src;
  src.bm = &view;
  src.dib = true;
  if (!Blit(c, c.dc->DX(x), c.dc->DY(y), int(width), int(height), &src, sx, top, int(width), int(height), SRCCOPY))
    return 0;
  return lines;
}

int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  Bitmap* bm = GetBitmap(bitmap);
  if (!bm || !bits || lines == 0) return 0;
  DeviceContext tmp;
  tmp.bitmap = bitmap;
  tmp.state.pen = GetStockObject(BLACK_PEN);
  tmp.state.brush = GetStockObject(WHITE_BRUSH);
  tmp.state.font = GetStockObject(SYSTEM_FONT);
  DeviceContext* given = FindDC(dc);
  tmp.state.palette = given ? given->state.palette : GetStockObject(DEFAULT_PALETTE);
  Bitmap view;
  if (!ParseDib(info, usage, given, &view)) return 0;
  if (start >= UINT(view.height)) return 0;
  int n = int(std::min<UINT>(lines, UINT(view.height) - start));
  view.height = n;
  view.base = static_cast<uint8_t*>(const_cast<void*>(bits));
  int destTop = view.bottomUp ? bm->height - int(start) - n : int(start);
  Canvas c;
  c.dc = &tmp;
  c.bm = bm;
  c.clip = {RECT{0, 0, bm->width, bm->height}};
  c.bounds = c.clip[0];
  BlitSource src;
  src.bm = &view;
  src.dib = true;
  int w = std::min(view.width, bm->width);
  Blit(c, 0, destTop, w, n, &src, 0, 0, w, n, SRCCOPY);
  return n;
}

int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  DeviceContext* given = FindDC(dc);
  Bitmap* bm = GetBitmap(bitmap);
  if (!given || !bm || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount == 0 || !bits) {
    if (h.biBitCount == 0) {
      h.biWidth = bm->width;
      h.biHeight = bm->height;
      h.biPlanes = 1;
      h.biBitCount = WORD(bm->bpp);
      h.biCompression = BI_RGB;
      h.biSizeImage = DWORD(DibRowBytes(bm->width, bm->bpp) * bm->height);
      h.biClrUsed = 0;
      return 1;
    }
  }
  int bpp = h.biBitCount;
  if (!IsDibDepth(bpp)) return 0;
  if (h.biCompression != BI_RGB) return 0;
  h.biWidth = bm->width;
  bool topDown = h.biHeight < 0;
  h.biHeight = topDown ? -bm->height : bm->height;
  h.biPlanes = 1;
  h.biSizeImage = DWORD(DibRowBytes(bm->width, bpp) * bm->height);
  DeviceContext tmp;
  tmp.bitmap = bitmap;
  tmp.state.palette = given->state.palette;
  // The colour table: the bitmap's own colours at its own depth, else the
  // palette the pixels are shown with.
  std::vector<uint32_t> table;
  if (bpp <= 8) {
    int n = 1 << bpp;
    if (bm->bpp == bpp) {
      for (int i = 0; i < n; ++i) table.push_back(ValueToRgb(tmp, *bm, uint32_t(i)));
    } else if (bpp == 1) {
      table = {0, 0xFFFFFF};
    } else {
      int count = 0;
      Bitmap eight;
      eight.bpp = 8;
      const uint32_t* t = bpp == 8 ? DeviceColourTable(tmp, eight, &count) : nullptr;
      auto statics = StaticColourEntries();
      for (int i = 0; i < n; ++i) {
        if (bpp == 8) table.push_back(i < count ? t[i] : 0);
        else {
          const PALETTEENTRY& e = statics[size_t(i < 8 ? i : i + 4)];
          table.push_back(uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue);
        }
      }
    }
    if (usage == DIB_RGB_COLORS)
      for (int i = 0; i < n; ++i) {
        info->bmiColors[i] = RGBQUAD{BYTE(table[size_t(i)]), BYTE(table[size_t(i)] >> 8), BYTE(table[size_t(i)] >> 16), 0};
      }
    h.biClrUsed = 0;
  }
  if (!bits) return 1;
  if (start >= UINT(bm->height)) return 0;
  int n = int(std::min<UINT>(lines, UINT(bm->height) - start));
  Bitmap out;
  out.width = bm->width;
  out.height = n;
  out.bpp = bpp;
  out.stride = int(DibRowBytes(bm->width, bpp));
  out.bottomUp = !topDown;
  out.colours = table;
  out.base = static_cast<uint8_t*>(bits);
  int srcTop = topDown ? int(start) : bm->height - int(start) - n;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < bm->width; ++x) {
      uint32_t rgb = ValueToRgb(tmp, *bm, bm->Get(x, srcTop + y));
      uint32_t v;
      if (bpp <= 8) v = uint32_t(std::max(0, NearestIndex(table.data(), int(table.size()), rgb)));
      else if (bpp == 16) v = ((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31);
      else v = rgb;
      if (bm->bpp == bpp && bpp <= 8) v = bm->Get(x, srcTop + y);
      out.Set(x, y, v);
    }
  return n;
}
