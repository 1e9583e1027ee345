#include "platform/gdi/blit.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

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

// ---- combining rows -----------------------------------------------------

// Wide vector units where the processor has them; the result is the same.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define ORV_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define ORV_VECTOR_CLONES
#endif

// 32 bytes in the compiler's vector type: one register where the processor
// has 32-byte ones, two 16-byte ones otherwise; and 16 bytes, which every
// x86-64 processor holds in one.
using Block = uint64_t __attribute__((vector_size(32)));
using Half = uint64_t __attribute__((vector_size(16)));

// op(d[i], s[i]) over n bytes, op changing its first operand: whole
// blocks, whole words, then the byte tail. Bitwise operations give the same
// bytes at every width.
template <typename Op>
[[gnu::always_inline]] inline void CombineRun(uint8_t* __restrict d, const uint8_t* __restrict s, size_t n, Op op) {
  size_t i = 0;
  for (; i + sizeof(Block) <= n; i += sizeof(Block)) {
    Block x, y;
    std::memcpy(&x, d + i, sizeof x);
    std::memcpy(&y, s + i, sizeof y);
    op(x, y);
    std::memcpy(d + i, &x, sizeof x);
  }
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, d + i, 8);
    std::memcpy(&y, s + i, 8);
    op(x, y);
    std::memcpy(d + i, &x, 8);
  }
  for (; i < n; ++i) op(d[i], s[i]);
}

// The source operations that work byte by byte on equal formats.
bool IsByteRop(uint8_t rop) {
  return rop == 0xCC || rop == 0x66 || rop == 0x88 || rop == 0xEE || rop == 0x33 || rop == 0x22;
}

// One of the byte operations over n bytes of a row. Rows never overlap (a
// blit within one bitmap reads a copy); at row lengths a copy of whole
// blocks beats the library's start-up costs.
ORV_VECTOR_CLONES void CombineBytes(uint8_t rop, uint8_t* __restrict d, const uint8_t* __restrict s, size_t n) {
  switch (rop) {
    case 0xCC: CombineRun(d, s, n, [](auto& x, const auto& y) { x = y; }); break;
    case 0x66: CombineRun(d, s, n, [](auto& x, const auto& y) { x ^= y; }); break;
    case 0x88: CombineRun(d, s, n, [](auto& x, const auto& y) { x &= y; }); break;
    case 0xEE: CombineRun(d, s, n, [](auto& x, const auto& y) { x |= y; }); break;
    case 0x33: CombineRun(d, s, n, [](auto& x, const auto& y) { x = ~y; }); break;
    case 0x22: CombineRun(d, s, n, [](auto& x, const auto& y) { x &= ~y; }); break;
  }
}

// A monochrome source expanded through the destination's two values: eight
// pixels per source byte from a table, single pixels at the ends.
struct MonoExpansion {
  int bytes = 0;               // destination bytes per pixel
  std::vector<uint8_t> table;  // 256 entries of 8 pixels
  // Runs of 32 pixels of one value (a source word of 0 or ~0): masks are
  // mostly such runs, combined a block at a time.
  std::vector<uint8_t> runs[2];
  uint8_t single[2][4] = {};
  int skip = -1;  // a source byte that leaves the destination as it is, or -1

  MonoExpansion(const std::vector<uint32_t>& values, int bytesPerPixel, uint8_t rop) : bytes(bytesPerPixel) {
    for (int bit = 0; bit < 2; ++bit)
      for (int k = 0; k < bytes; ++k) single[bit][k] = k < 3 ? uint8_t(values[size_t(bit)] >> (8 * k)) : 0;
    size_t chunk = size_t(8 * bytes);
    table.resize(256 * chunk);
    for (int m = 0; m < 256; ++m)
      for (int px = 0; px < 8; ++px)
        std::memcpy(&table[size_t(m) * chunk + size_t(px * bytes)], single[(m >> (7 - px)) & 1], size_t(bytes));
    for (int bit = 0; bit < 2; ++bit)
      for (int k = 0; k < 4; ++k)
        runs[bit].insert(runs[bit].end(), &table[size_t(bit ? 0xFF : 0) * chunk], &table[size_t(bit ? 0xFF : 0) * chunk] + chunk);
    // A byte whose expansion is all ones under AND, or all zeros under XOR,
    // OR and AND NOT, changes nothing.
    auto uniform = [&](int m, uint8_t v) {
      return std::all_of(&table[size_t(m) * chunk], &table[size_t(m) * chunk] + chunk,
                         [v](uint8_t b) { return b == v; });
    };
    if (rop == 0x88 && uniform(0xFF, 0xFF)) skip = 0xFF;
    if ((rop == 0x66 || rop == 0xEE || rop == 0x22) && uniform(0x00, 0x00)) skip = 0x00;
  }
};

// One block of source bytes combined into the destination by op, as a whole
// word or vector.
template <typename Block, typename Op>
[[gnu::always_inline]] inline void CombineBlock(uint8_t* q, const uint8_t* p, Op op) {
  Block v, w;
  std::memcpy(&v, q, sizeof v);
  std::memcpy(&w, p, sizeof w);
  op(v, w);
  std::memcpy(q, &v, sizeof v);
}

// n pixels of a monochrome row from source bit s0, combined into d by op
// (which changes its first operand); Bytes is the destination's bytes per
// pixel, so eight pixels are Bytes 64-bit words and 32 pixels Bytes blocks.
template <int Bytes, typename Op>
[[gnu::always_inline]] inline void CombineMonoRow(uint8_t* __restrict d, const uint8_t* __restrict bits, int64_t s0,
                                                  int n, const MonoExpansion& mono, Op op) {
  auto one = [&](int at) {
    int64_t sx = s0 + at;
    const uint8_t* p = mono.single[(bits[sx >> 3] >> (7 - (sx & 7))) & 1];
    for (int k = 0; k < Bytes; ++k) op(d[at * Bytes + k], p[k]);
  };
  // Locals: stores through d could otherwise reload them every step.
  const uint8_t* const table = mono.table.data();
  const int skip = mono.skip;
  int i = 0;
  for (; i < n && ((s0 + i) & 7); ++i) one(i);
  const uint8_t* bytes = bits + ((s0 + i) >> 3);
  while (i + 8 <= n) {
    int m = *bytes;
    uint32_t word;
    if ((m == 0 || m == 0xFF) && i + 32 <= n && (std::memcpy(&word, bytes, 4), word == uint32_t(m) * 0x01010101u)) {
      if (m != skip) {
        const uint8_t* p = mono.runs[m & 1].data();
        uint8_t* q = d + size_t(i) * Bytes;
#pragma GCC unroll 8
        for (int k = 0; k < 32 * Bytes; k += 16) CombineBlock<Half>(q + k, p + k, op);
      }
      i += 32;
      bytes += 4;
      continue;
    }
    if (m != skip) {
      const uint8_t* p = table + size_t(m) * (8 * Bytes);
      uint8_t* q = d + size_t(i) * Bytes;
      int k = 0;
#pragma GCC unroll 2
      for (; k + 16 <= 8 * Bytes; k += 16) CombineBlock<Half>(q + k, p + k, op);
      if (k < 8 * Bytes) CombineBlock<uint64_t>(q + k, p + k, op);
    }
    i += 8;
    ++bytes;
  }
  for (; i < n; ++i) one(i);
}

template <int Bytes>
[[gnu::always_inline]] inline void CombineMonoOp(uint8_t rop, uint8_t* d, const uint8_t* bits, int64_t s0, int n,
                                                 const MonoExpansion& mono) {
  switch (rop) {
    case 0xCC: CombineMonoRow<Bytes>(d, bits, s0, n, mono, [](auto& x, const auto& s) { x = s; }); break;
    case 0x66: CombineMonoRow<Bytes>(d, bits, s0, n, mono, [](auto& x, const auto& s) { x ^= s; }); break;
    case 0x88: CombineMonoRow<Bytes>(d, bits, s0, n, mono, [](auto& x, const auto& s) { x &= s; }); break;
    case 0xEE: CombineMonoRow<Bytes>(d, bits, s0, n, mono, [](auto& x, const auto& s) { x |= s; }); break;
    case 0x33: CombineMonoRow<Bytes>(d, bits, s0, n, mono, [](auto& x, const auto& s) { x = ~s; }); break;
    case 0x22: CombineMonoRow<Bytes>(d, bits, s0, n, mono, [](auto& x, const auto& s) { x &= ~s; }); break;
  }
}

void CombineMono(uint8_t rop, uint8_t* d, const uint8_t* bits, int64_t s0, int n,
                                   const MonoExpansion& mono) {
  switch (mono.bytes) {
    case 1: CombineMonoOp<1>(rop, d, bits, s0, n, mono); break;
    case 3: CombineMonoOp<3>(rop, d, bits, s0, n, mono); break;
    case 4: CombineMonoOp<4>(rop, d, bits, s0, n, mono); break;
  }
}

// ---- mapping --------------------------------------------------------------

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

// One extent of a blit, made positive: [start, start + size).
struct Extent {
  int64_t start = 0, size = 0;
  Extent(int at, int signedSize) : start(signedSize < 0 ? int64_t(at) + signedSize : at), size(std::llabs(signedSize)) {}
};

// The clipped destination and, for each of its columns and rows, the source
// column and row (-1 where the source bitmap has none). Worked out once a
// blit.
struct BlitMapping {
  RECT visible{0, 0, 0, 0};  // device pixels, inside the canvas's bounds
  std::vector<int> columns, rows;
  bool oneToOne = false;     // columns map one to one, unmirrored
  int64_t shift = 0;         // then: destination x = source x + shift
  bool everyColumn = false;  // every visible column has a source column

  int ColumnAt(int x) const { return columns[size_t(x - visible.left)]; }
  int RowAt(int y) const { return rows[size_t(y - visible.top)]; }
};

// False when nothing is visible.
bool MapBlit(const Canvas& c, Extent dx, Extent dy, Extent sx, Extent sy, bool mirrorX, bool mirrorY,
             const Bitmap* source, BlitMapping* m) {
  int left = int(std::max<int64_t>(dx.start, c.bounds.left));
  int right = int(std::min<int64_t>(dx.start + dx.size, c.bounds.right));
  int top = int(std::max<int64_t>(dy.start, c.bounds.top));
  int bottom = int(std::min<int64_t>(dy.start + dy.size, c.bounds.bottom));
  if (left >= right || top >= bottom) return false;
  m->visible = RECT{left, top, right, bottom};
  m->columns.resize(size_t(right - left));
  m->rows.resize(size_t(bottom - top));
  MapRange(dx.start, dx.size, sx.start, sx.size, mirrorX, left, right, source ? source->width : -1, m->columns.data());
  MapRange(dy.start, dy.size, sy.start, sy.size, mirrorY, top, bottom, source ? source->height : -1, m->rows.data());
  m->everyColumn = std::find(m->columns.begin(), m->columns.end(), -1) == m->columns.end();
  m->oneToOne = !mirrorX && dx.size == sx.size;
  m->shift = dx.start - sx.start;
  return true;
}

// ---- row loops --------------------------------------------------------------

// What every row of one blit shares.
struct BlitJob {
  Canvas* canvas = nullptr;
  Bitmap* dest = nullptr;
  const Bitmap* source = nullptr;
  const BlitMapping* map = nullptr;
  uint8_t rop = 0;
  bool useSource = false, usePattern = false, useDest = false;
  int bytes = 0;  // destination bytes per pixel
  Converter* convert = nullptr;
  const Paint* pattern = nullptr;
  const MonoExpansion* mono = nullptr;
  uint8_t* stage = nullptr;  // a converted row

  // Destination columns [left, right) narrowed to those of a one-to-one
  // mapping with a source column; false when none is left.
  bool SourceColumns(int* left, int* right) const {
    *left = int(std::max<int64_t>(*left, map->shift));
    *right = int(std::min<int64_t>(*right, source->width + map->shift));
    return *left < *right;
  }
};

// Fills destination row y over [left, right) from source row sourceRow.
using RowLoop = void (*)(const BlitJob& job, int y, int sourceRow, int left, int right);

// Equal formats, one to one: a byte operation on the row's bytes.
void ByteRow(const BlitJob& job, int y, int sourceRow, int left, int right) {
  if (!job.SourceColumns(&left, &right)) return;
  size_t b = size_t(job.bytes);
  CombineBytes(job.rop, job.dest->Row(y) + size_t(left) * b, job.source->Row(sourceRow) + size_t(left - job.map->shift) * b,
             size_t(right - left) * b);
}

// Equal formats, stretched or mirrored copy: pixel by pixel through the
// column map.
template <int Bytes>
void StretchCopyRow(const BlitJob& job, int y, int sourceRow, int left, int right) {
  uint8_t* row = job.dest->Row(y);
  const uint8_t* from = job.source->Row(sourceRow);
  const int* columns = job.map->columns.data() - job.map->visible.left;
  for (int x = left; x < right; ++x) {
    int column = columns[x];
    if (column < 0) continue;
    std::memcpy(row + size_t(x) * Bytes, from + size_t(column) * Bytes, Bytes);
  }
}

RowLoop StretchCopyFor(int bytes) {
  switch (bytes) {
    case 1: return StretchCopyRow<1>;
    case 3: return StretchCopyRow<3>;
    default: return StretchCopyRow<4>;
  }
}

// A monochrome source, one to one, expanded through the table.
void MonoRow(const BlitJob& job, int y, int sourceRow, int left, int right) {
  if (!job.SourceColumns(&left, &right)) return;
  CombineMono(job.rop, job.dest->Row(y) + size_t(left) * size_t(job.bytes), job.source->Row(sourceRow),
              left - job.map->shift, right - left, *job.mono);
}

// Monochrome onto monochrome, one to one, with source and destination bits at
// the same place in their bytes: whole bytes, the end ones kept to the row.
void MonoBytesRow(const BlitJob& job, int y, int sourceRow, int left, int right) {
  if (!job.SourceColumns(&left, &right)) return;
  uint8_t* d = job.dest->Row(y);
  const uint8_t* s = job.source->Row(sourceRow) - job.map->shift / 8;
  int first = left >> 3, last = (right - 1) >> 3;
  const uint8_t keepFirst = uint8_t(0xFF >> (left & 7)), keepLast = uint8_t(0xFF << (7 - ((right - 1) & 7)));
  auto part = [&](int b, uint8_t keep) {
    const uint8_t out = uint8_t(ApplyRop3(job.rop, 0, s[b], d[b]));
    d[b] = uint8_t((d[b] & ~keep) | (out & keep));
  };
  if (first == last) {
    part(first, keepFirst & keepLast);
    return;
  }
  if (keepFirst != 0xFF) part(first++, keepFirst);
  if (keepLast != 0xFF) part(last--, keepLast);
  if (first <= last) CombineBytes(job.rop, d + first, s + first, size_t(last - first + 1));
}

// Any other source of a byte operation: runs of converted pixels, then the
// operation on their bytes.
void StagedRow(const BlitJob& job, int y, int sourceRow, int left, int right) {
  uint8_t* row = job.dest->Row(y);
  int bytes = job.bytes;
  int x = left;
  while (x < right) {
    while (x < right && job.map->ColumnAt(x) < 0) ++x;
    int start = x;
    uint8_t* at = job.stage;
    for (; x < right; ++x, at += bytes) {
      int column = job.map->ColumnAt(x);
      if (column < 0) break;
      uint32_t v = (*job.convert)(job.source->Get(column, sourceRow));
      at[0] = uint8_t(v);
      if (bytes > 1) {
        at[1] = uint8_t(v >> 8);
        at[2] = uint8_t(v >> 16);
        if (bytes > 3) at[3] = 0;
      }
    }
    if (x > start) CombineBytes(job.rop, row + size_t(start) * bytes, job.stage, size_t(x - start) * bytes);
  }
}

// The general case: the operation's truth table, pixel by pixel.
void PixelRow(const BlitJob& job, int y, int sourceRow, int left, int right) {
  Bitmap& dest = *job.dest;
  uint32_t mask = dest.ValueMask();
  for (int x = left; x < right; ++x) {
    uint32_t s = 0, p = 0, d = 0;
    if (job.useSource) {
      int column = job.map->ColumnAt(x);
      if (column < 0) continue;
      s = (*job.convert)(job.source->Get(column, sourceRow));
    }
    if (job.usePattern) {
      bool visible;
      p = job.pattern->At(*job.canvas, x, y, &visible);
    }
    if (job.useDest) d = dest.Get(x, y);
    dest.Set(x, y, ApplyRop3(job.rop, p, s, d) & mask);
  }
}

// Whole rows of one layout, unclipped and one to one, combine as one block
// of bytes; false when the blit is not such a case.
bool WholeBlock(const BlitJob& job, int64_t destHeight, int64_t sourceHeight, bool mirrorY) {
  const Canvas& c = *job.canvas;
  const Bitmap& dest = *job.dest;
  const Bitmap& source = *job.source;
  const BlitMapping& m = *job.map;
  const RECT& v = m.visible;
  if (!m.oneToOne || m.shift != 0 || mirrorY || sourceHeight != destHeight) return false;
  if (v.left != 0 || v.right != dest.width || source.width != dest.width || source.stride != dest.stride) return false;
  if (size_t(dest.stride) != size_t(dest.width) * size_t(job.bytes) || source.bottomUp != dest.bottomUp) return false;
  if (m.rows.front() < 0 || m.rows.back() < 0) return false;
  if (c.clip.size() != 1 || c.clip[0].left != 0 || c.clip[0].right != dest.width || c.clip[0].top > v.top ||
      c.clip[0].bottom < v.bottom)
    return false;
  int top = dest.bottomUp ? v.bottom - 1 : v.top, sourceTop = dest.bottomUp ? m.rows.back() : m.rows.front();
  // One large block: the library's copy chooses its own way for the size.
  size_t bytes = size_t(v.bottom - v.top) * size_t(dest.stride);
  if (job.rop == 0xCC) std::memmove(dest.Row(top), source.Row(sourceTop), bytes);
  else CombineBytes(job.rop, dest.Row(top), source.Row(sourceTop), bytes);
  return true;
}

// A copy of a bitmap's pixels, for a blit that reads what it writes.
const Bitmap* CopyPixels(const Bitmap& from, Bitmap* copy) {
  copy->width = from.width;
  copy->height = from.height;
  copy->bpp = from.bpp;
  copy->stride = from.stride;
  copy->bottomUp = from.bottomUp;
  copy->colours = from.colours;
  copy->storage.assign(from.base, from.base + size_t(from.stride) * from.height);
  copy->base = copy->storage.data();
  return copy;
}

// What a row loop may need besides the job, alive for the whole blit.
struct RowLoopBuffers {
  std::vector<uint8_t> stage;
};

// The row loop of a blit, chosen once from the formats, the operation and
// the mapping.
RowLoop ChooseRowLoop(BlitJob& job, bool sameFormat, bool byteOperation, RowLoopBuffers* buffers) {
  const BlitMapping& map = *job.map;
  int visibleWidth = map.visible.right - map.visible.left;
  if (sameFormat && byteOperation && map.oneToOne) return ByteRow;
  if (job.useSource && !job.usePattern && IsByteRop(job.rop) && map.oneToOne && map.shift % 8 == 0 &&
      job.source->bpp == 1 && job.dest->bpp == 1 && job.convert->Identity())
    return MonoBytesRow;
  if (sameFormat && !job.usePattern && job.rop == 0xCC) return StretchCopyFor(job.bytes);
  if (byteOperation && map.oneToOne && job.source->bpp == 1 && job.convert->Values() && visibleWidth >= 64) {
    // Masks are blitted band after band with the same colours: the last
    // expansion is kept for the next blit.
    struct Kept {
      std::vector<uint32_t> values;
      int bytes = 0;
      uint8_t rop = 0;
      std::optional<MonoExpansion> mono;
    };
    thread_local Kept kept;
    const std::vector<uint32_t>& values = *job.convert->Values();
    if (!kept.mono || kept.values != values || kept.bytes != job.bytes || kept.rop != job.rop) {
      kept.mono.emplace(values, job.bytes, job.rop);
      kept.values = values;
      kept.bytes = job.bytes;
      kept.rop = job.rop;
    }
    job.mono = &*kept.mono;
    return MonoRow;
  }
  if (byteOperation) {
    buffers->stage.resize(size_t(visibleWidth) * size_t(job.bytes));
    job.stage = buffers->stage.data();
    return StagedRow;
  }
  return PixelRow;
}

// Every visible row through the clip rectangles that cover it.
void RunRows(const BlitJob& job, RowLoop rowLoop, bool repeatRows) {
  const Canvas& c = *job.canvas;
  const BlitMapping& map = *job.map;
  Bitmap& dest = *job.dest;
  int previousSource = -1;
  for (int row = map.visible.top; row < map.visible.bottom; ++row) {
    int sourceRow = map.RowAt(row);
    if (job.useSource && sourceRow < 0) {
      previousSource = -1;
      continue;
    }
    if (repeatRows && sourceRow == previousSource && row > map.visible.top) {
      const RECT& r = c.clip[0];
      int left = std::max<int>(r.left, map.visible.left), right = std::min<int>(r.right, map.visible.right);
      if (row >= r.top && row < r.bottom && row - 1 >= r.top && left < right) {
        size_t bytes = size_t(job.bytes);
        CombineBytes(0xCC, dest.Row(row) + size_t(left) * bytes, dest.Row(row - 1) + size_t(left) * bytes,
                     size_t(right - left) * bytes);
        continue;
      }
    }
    previousSource = sourceRow;
    size_t firstClip, lastClip;
    c.RowClips(row, &firstClip, &lastClip);
    for (size_t k = firstClip; k < lastClip; ++k) {
      const RECT& r = c.clip[k];
      if (row < r.top || row >= r.bottom) continue;
      int left = std::max<int>(r.left, map.visible.left), right = std::min<int>(r.right, map.visible.right);
      if (left < right) rowLoop(job, row, sourceRow, left, right);
    }
  }
}

}  // namespace

bool Blit(Canvas& c, int x, int y, int width, int height, const BlitSource* src, int sx, int sy, int sourceWidth,
          int sourceHeight, DWORD ropCode) {
  uint8_t rop = uint8_t((ropCode >> 16) & 0xFF);
  bool useSource = RopUsesSource(rop), usePattern = RopUsesPattern(rop);
  if (useSource && (!src || !src->bm)) return false;
  if (!useSource) {
    sourceWidth = width;
    sourceHeight = height;
  }
  if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return true;
  const Bitmap* source = useSource ? src->bm : nullptr;
  bool mirrorY = (height < 0) != (sourceHeight < 0);
  BlitMapping map;
  if (!MapBlit(c, Extent(x, width), Extent(y, height), Extent(sx, sourceWidth), Extent(sy, sourceHeight),
               (width < 0) != (sourceWidth < 0), mirrorY, source, &map))
    return true;

  // A blit within one bitmap reads a copy, so overlapping areas move whole.
  Bitmap copy;
  if (source && source == c.bm) source = CopyPixels(*source, &copy);
  std::unique_ptr<Converter> convert;
  if (useSource) {
    BlitSource local = *src;
    local.bm = source;
    convert = std::make_unique<Converter>(c, local);
  }
  Paint pattern;
  if (usePattern) {
    pattern = BrushPaint(c, CurrentBrush(*c.dc), false);
    pattern.opaqueGaps = true;
    if (pattern.kind == Paint::Kind::None) pattern = SolidPaint(0);  // a null brush paints nothing visible
  }
  // Blackness and whiteness: every bit of the format cleared or set.
  if (!useSource && !usePattern && (rop == 0x00 || rop == 0xFF)) {
    const Paint fill = SolidPaint(rop ? 0xFFFFFFFFu : 0);
    for (int row = map.visible.top; row < map.visible.bottom; ++row)
      FillSpan(c, row, map.visible.left, map.visible.right, fill);
    return true;
  }
  // Pattern-only fills with a solid brush.
  if (!useSource && rop == 0xF0 && pattern.kind == Paint::Kind::Solid) {
    for (int row = map.visible.top; row < map.visible.bottom; ++row)
      FillSpan(c, row, map.visible.left, map.visible.right, pattern);
    return true;
  }

  BlitJob job;
  job.canvas = &c;
  job.dest = c.bm;
  job.source = source;
  job.map = &map;
  job.rop = rop;
  job.useSource = useSource;
  job.usePattern = usePattern;
  job.useDest = RopUsesDest(rop);
  job.bytes = c.bm->bpp / 8;
  job.convert = convert.get();
  job.pattern = &pattern;
  bool byteDepth = c.bm->bpp == 8 || c.bm->bpp == 24 || c.bm->bpp == 32;
  bool sameFormat = useSource && convert->Identity() && source->bpp == c.bm->bpp && byteDepth;
  bool byteOperation = useSource && !usePattern && IsByteRop(rop) && byteDepth;
  if (sameFormat && byteOperation && map.oneToOne &&
      WholeBlock(job, std::llabs(height), std::llabs(sourceHeight), mirrorY))
    return true;
  RowLoopBuffers buffers;
  RowLoop rowLoop = ChooseRowLoop(job, sameFormat, byteOperation, &buffers);
  // Rows of a stretch that repeat a source row repeat the row above.
  bool repeatRows = rop == 0xCC && !usePattern && map.everyColumn && c.clip.size() == 1 && (sameFormat || byteOperation);
  RunRows(job, rowLoop, repeatRows);
  return true;
}

}  // namespace orv::gdi

using namespace orv::gdi;

namespace {

// A logical rectangle given by corner and signed size, in device units;
// the signs survive, so a negative extent still mirrors.
struct DeviceBox {
  int x = 0, y = 0, w = 0, h = 0;
};
DeviceBox MapBox(const DeviceContext& dc, int x, int y, int w, int h) {
  if (dc.state.offsetOnly) {
    POINT p = dc.DP(x, y);
    return DeviceBox{p.x, p.y, w, h};
  }
  POINT a = dc.DP(x, y), b = dc.DP(ClampCoord(int64_t(x) + w), ClampCoord(int64_t(y) + h));
  if (!dc.state.axisAligned) {
    // Pictures are not turned: they fill the box around the turned one.
    RECT r = dc.DRect(x, y, ClampCoord(int64_t(x) + w), ClampCoord(int64_t(y) + h));
    return DeviceBox{r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  return DeviceBox{a.x, a.y, ClampCoord(int64_t(b.x) - a.x), ClampCoord(int64_t(b.y) - a.y)};
}

bool OpenSource(HDC hdc, BlitSource* out, DeviceContext** dc) {
  *dc = FindDC(hdc);
  if (!*dc) return false;
  out->bm = TargetBitmap(**dc);
  out->dc = *dc;
  out->dib = false;
  return out->bm != nullptr;
}

}  // namespace

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sourceWidth,
                int sourceHeight, DWORD rop) {
  Canvas c;
  if (!c.Open(dest)) return FALSE;
  BlitSource src;
  DeviceContext* sdc = nullptr;
  bool useS = RopUsesSource(uint8_t(rop >> 16));
  if (useS && !OpenSource(source, &src, &sdc)) return FALSE;
  DeviceBox d = MapBox(*c.dc, x, y, width, height);
  DeviceBox s = useS ? MapBox(*sdc, sx, sy, sourceWidth, sourceHeight) : DeviceBox{};
  return Blit(c, d.x, d.y, d.w, d.h, useS ? &src : nullptr, s.x, s.y, s.w, s.h, rop) ? TRUE : FALSE;
}

// A copy is a stretch to the same size.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  return StretchBlt(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL PatBlt(HDC dest, int x, int y, int width, int height, DWORD rop) {
  if (RopUsesSource(uint8_t(rop >> 16))) return FALSE;
  Canvas c;
  if (!c.Open(dest)) return FALSE;
  DeviceBox d = MapBox(*c.dc, x, y, width, height);
  return Blit(c, d.x, d.y, d.w, d.h, nullptr, 0, 0, d.w, d.h, rop) ? TRUE : FALSE;
}

int StretchDIBits(HDC dest, int x, int y, int width, int height, int sx, int sy, int sourceWidth, int sourceHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  Canvas c;
  if (!c.Open(dest)) return 0;
  bool useS = RopUsesSource(uint8_t(rop >> 16));
  Bitmap view;
  DibMasks masks;
  std::vector<uint8_t> copy;
  if (useS) {
    if (!bits || !ParseDibSource(info, usage, c.dc, &view, &masks)) return 0;
    SetDibSourceBits(&view, bits, masks, &copy);
  }
  BlitSource src;
  src.bm = &view;
  src.dib = true;
  // The source rectangle is in top-down picture coordinates.
  DeviceBox d = MapBox(*c.dc, x, y, width, height);
  if (!Blit(c, d.x, d.y, d.w, d.h, useS ? &src : nullptr, sx, sy, sourceWidth, sourceHeight, rop))
    return 0;
  return std::abs(height);
}

int SetDIBitsToDevice(HDC dest, int x, int y, DWORD width, DWORD height, int sx, int sy, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage) {
  Canvas c;
  if (!c.Open(dest) || !bits || width > kMaxDibSide || height > kMaxDibSide) return 0;
  Bitmap view;
  DibMasks masks;
  std::vector<uint8_t> copy;
  if (!ParseDibSource(info, usage, c.dc, &view, &masks)) return 0;
  if (startScan >= UINT(view.height) || scanLines == 0) return 0;
  int lines = int(std::min<UINT>(scanLines, UINT(view.height) - startScan));
  // The bits hold `lines` rows from startScan (counted from the bottom of a
  // bottom-up picture, from the top of a top-down one).
  view.height = lines;
  SetDibSourceBits(&view, bits, masks, &copy);
  int top;
  if (view.bottomUp) top = lines - (sy + int(height) - int(startScan));
  else top = sy - int(startScan);
  BlitSource src;
  src.bm = &view;
  src.dib = true;
  // Only the origin is mapped: the bits keep their own size.
  POINT d = c.dc->DP(x, y);
  if (!Blit(c, d.x, d.y, int(width), int(height), &src, sx, top, int(width), int(height), SRCCOPY))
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
  DibMasks masks;
  std::vector<uint8_t> copy;
  if (!ParseDibSource(info, usage, given, &view, &masks)) return 0;
  if (start >= UINT(view.height)) return 0;
  int n = int(std::min<UINT>(lines, UINT(view.height) - start));
  view.height = n;
  SetDibSourceBits(&view, bits, masks, &copy);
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
