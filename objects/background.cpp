#include "objects/background.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/dib_rows.h"
#include "graphics/draw_context.h"
#include "graphics/palette.h"
#include "objects/image.h"
#include "orvfile/record_reader.h"
#include "platform/crt/rand.h"

namespace {

// One colour as three signed channels, red first.
struct Channels {
  int32_t red, green, blue;
};

Channels Split(COLORREF c) { return {GetRValue(c), GetGValue(c), GetBValue(c)}; }

Channels Difference(COLORREF from, COLORREF to) {
  const Channels a = Split(from), b = Split(to);
  return {b.red - a.red, b.green - a.green, b.blue - a.blue};
}

// c1 + step x d / divisor per channel, each quotient truncated toward zero;
// colour 1 when the divisor is 0 (a one-row top-to-bottom gradient).
COLORREF StepColour(const Channels& c1, const Channels& d, int64_t step, int64_t divisor) {
  if (divisor == 0) return RGB(c1.red, c1.green, c1.blue);
  auto channel = [&](int32_t c, int32_t delta) { return uint8_t(c + int32_t(step * delta / divisor)); };
  return RGB(channel(c1.red, d.red), channel(c1.green, d.green), channel(c1.blue, d.blue));
}

int32_t Clamp255(int64_t v) { return int32_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// The per-pixel term of one channel at (x, y) counted from the object's
// corner; w and h are the object's size, both above 0.
class GradientTerm {
 public:
  GradientTerm(int32_t direction, const Channels& d, int64_t width, int64_t height)
      : direction(direction), d(d), half{d.red / 2, d.green / 2, d.blue / 2}, width(width), height(height) {}

  bool Known() const { return direction >= 0 && direction <= 3; }

  // Red, green and blue terms at (x, y).
  Channels At(int64_t x, int64_t y) const {
    return {Term(x, y, d.red, half.red), Term(x, y, d.green, half.green), Term(x, y, d.blue, half.blue)};
  }

 private:
  int32_t Term(int64_t x, int64_t y, int64_t delta, int64_t halfDelta) const {
    switch (direction) {
      case 0: return int32_t(y * delta / height);
      case 1: return int32_t(x * delta / width);
      case 2: return int32_t(x * halfDelta / width + y * halfDelta / height);
      case 3: return int32_t((width - x) * halfDelta / width + y * halfDelta / height);
      default: return 0;
    }
  }

  int32_t direction;
  Channels d, half;
  int64_t width, height;
};

// The pixels of the object rectangle inside the context's clip, locked for
// writing; the part that is drawn also lies inside what was locked, so no
// write lands outside the buffer.
class GradientLock {
 public:
  GradientLock(ORVDrawContext* context, const ORVRect& objectRect) : context(context) {
    const ORVRect clip = context->GetClipBox();
    ORVRect wanted = objectRect;
    if (!IsNoClip(clip)) wanted.Intersect(objectRect, clip);
    locked = wanted;
    if (wanted.right > wanted.left && wanted.bottom > wanted.top)
      context->LockBits(&bits, nullptr, &header, locked);
    // What the header holds may be narrower than the rectangle answered.
    const ORVRect held(locked.left, locked.top,
                       ClampToInt32(int64_t(locked.left) + orv::graphics::DibWidth(header)),
                       ClampToInt32(int64_t(locked.top) + orv::graphics::DibHeight(header)));
    ORVRect inside;
    if (bits && header && inside.Intersect(wanted, locked)) area.Intersect(inside, held);
  }
  ~GradientLock() { context->UnlockBits(TRUE); }
  GradientLock(const GradientLock&) = delete;
  GradientLock& operator=(const GradientLock&) = delete;

  // The first pixel of page row y inside the area, or null.
  uint8_t* Row(int32_t y, int32_t bytesPerPixel) const {
    if (!bits || !header) return nullptr;
    uint8_t* row = orv::graphics::DibRow(header, bits, int32_t(int64_t(y) - locked.top));
    return row ? row + size_t(int64_t(area.left) - locked.left) * size_t(bytesPerPixel) : nullptr;
  }
  int32_t BitCount() const { return header ? header->bmiHeader.biBitCount : 0; }
  const RGBQUAD* Colours() const { return header ? header->bmiColors : nullptr; }
  const ORVRect& Area() const { return area; }

 private:
  static bool IsNoClip(const ORVRect& r) { return r.left == 0 && r.top == 0 && r.right == -1 && r.bottom == -1; }

  ORVDrawContext* context;
  void* bits = nullptr;
  BITMAPINFO* header = nullptr;
  ORVRect locked;
  ORVRect area{0, 0, 0, 0};
};

// Walks the locked area row by row, handing each pixel's unclamped colour
// (before noise and carried error) to `pixel`; errors restart every row.
template <typename PixelFn>
void WalkGradient(const GradientLock& lock, const ORVRect& objectRect, const GradientTerm& term,
                  const Channels& c1, int32_t bytesPerPixel, PixelFn pixel) {
  const ORVRect& area = lock.Area();
  if (!term.Known() || area.right <= area.left || area.bottom <= area.top) return;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    uint8_t* out = lock.Row(y, bytesPerPixel);
    if (!out) continue;
    Channels error{0, 0, 0};
    const int64_t rowInObject = int64_t(y) - objectRect.top;
    for (int32_t x = area.left; x < area.right; ++x, out += bytesPerPixel) {
      const Channels t = term.At(int64_t(x) - objectRect.left, rowInObject);
      pixel(out, Channels{c1.red + t.red, c1.green + t.green, c1.blue + t.blue}, error);
    }
  }
}

// The gradient's colour steps from `first` on, as blue, green, red bytes.
std::vector<uint8_t> StepStrip(const Channels& c1, const Channels& d, int64_t first, int64_t count, int64_t divisor,
                               bool reversed) {
  std::vector<uint8_t> strip(size_t(count) * 3);
  for (int64_t j = 0; j < count; ++j) {
    const COLORREF c = StepColour(c1, d, reversed ? first - j : first + j, divisor);
    uint8_t* out = &strip[size_t(j) * 3];
    out[0] = GetBValue(c);
    out[1] = GetGValue(c);
    out[2] = GetRValue(c);
  }
  return strip;
}

// Rows of 24-bit pixels, a band at a time, copied to the context.
class RowBands {
 public:
  RowBands(ORVDrawContext* context, const ORVRect& area) : context(context), area(area) {
    width = area.right - area.left;
    rowBytes = size_t(orv::gdi::DibRowBytes(width, 24));
    // A band stays within the caches while it is filled and copied, and is
    // large enough that the copies' own cost stays small.
    bandRows = int32_t(std::clamp<size_t>((size_t(512) << 10) / rowBytes, 1, size_t(area.bottom - area.top)));
    pixels.resize(rowBytes * size_t(bandRows));
  }
  ~RowBands() { orv::graphics::FreeDibHeader(header); }
  RowBands(const RowBands&) = delete;
  RowBands& operator=(const RowBands&) = delete;

  // fill(row, y) writes the row of page row y.
  template <typename Fill>
  void Paint(Fill fill) {
    for (int32_t top = area.top; top < area.bottom; top += bandRows) {
      const int32_t rows = std::min(bandRows, area.bottom - top);
      for (int32_t k = 0; k < rows; ++k) fill(&pixels[rowBytes * size_t(k)], top + k);
      Copy(top, rows, rows);
    }
  }
  // One row, the same all the way down, copied in one stretch.
  void PaintRepeated(const uint8_t* row) {
    std::memcpy(pixels.data(), row, size_t(width) * 3);
    Copy(area.top, 1, area.bottom - area.top);
  }

 private:
  void Copy(int32_t top, int32_t rows, int32_t targetRows) {
    if (!header || orv::graphics::DibHeight(header) != rows) {
      orv::graphics::FreeDibHeader(header);
      header = orv::graphics::NewDibHeader(width, rows, 24);
    }
    context->StretchDIBits(ORVRect(area.left, top, area.right, top + targetRows), ORVRect(0, 0, width, rows),
                           header, pixels.data(), DIB_RGB_COLORS, SRCCOPY);
  }

  ORVDrawContext* context;
  ORVRect area;
  int32_t width = 0;
  size_t rowBytes = 0;
  int32_t bandRows = 1;
  std::vector<uint8_t> pixels;
  BITMAPINFO* header = nullptr;
};

// Repeats the first pixel of a row over its count pixels.
void RepeatPixel(uint8_t* row, int64_t count) {
  size_t done = 3, total = size_t(count) * 3;
  while (done < total) {
    const size_t n = std::min(done, total - done);
    std::memcpy(row + done, row, n);
    done += n;
  }
}

}  // namespace

// ---- the property record

void ORVBackground::ORVBackgroundProperties::Read(ORVFile& file) {
  ORVGraphicalObjectProperties::Read(file);
  ORVRecordReader reader(file);
  type = reader.U8();
  reader.Require();
  if (type == kSolid || type == kGradient) {
    colour1 = reader.U32();
    reader.Require();
  }
  if (type == kGradient) {
    colour2 = reader.U32();
    direction = reader.U8();
    reader.Require();
  }
}

void ORVBackground::ORVBackgroundProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* source = dynamic_cast<const ORVBackgroundProperties*>(&other);
  if (!source || source == this) return;
  type = source->type;
  colour1 = source->colour1;
  colour2 = source->colour2;
  direction = source->direction;
  ORVGraphicalObjectProperties::CopyFrom(other);
}

// ---- the object

ORVBackground::ORVBackground(uint32_t classId, int32_t number) : ORVGraphicalObject(classId, number) {}

void ORVBackground::DrawContents(const ORVRect& clip, ORVDrawContext* context) {
  ORVBackgroundProperties* p = GetBackgroundProperties();
  if (!context || !p) return;
  ORVDrawContextState state(*context);
  context->SetClipRect(clip);
  DrawFill(context, p->type, rect, clip, p->colour1, p->colour2, p->direction);
  DrawChildren(clip, context);
}

BOOL ORVBackground::IsEmpty(BOOL deep) {
  ORVBackgroundProperties* p = GetBackgroundProperties();
  if (!ORVGraphicalObject::IsEmpty(FALSE) || (p && p->type != kNone)) return FALSE;
  return deep ? AreChildrenEmpty() : TRUE;
}

void ORVBackground::ComputeFlags() {
  ORVGraphicalObject::ComputeFlags();
  ORVBackgroundProperties* p = GetBackgroundProperties();
  if (!p || p->type != kSolid) return;
  for (int32_t i = 0; ORVRecursiveObjectContainer* c = ChildAt(i); ++i) {
    // Only pictures keep a solid background buffered.
    auto* image = dynamic_cast<ORVImage*>(c);
    if (image && !image->IsEmpty(TRUE)) return;
  }
  flags.bits &= ~ORVDrawFlags::kBuffered;
}

void ORVBackground::DrawFill(ORVDrawContext* context, int32_t type, const ORVRect& objectRect, const ORVRect& clip,
                             COLORREF colour1, COLORREF colour2, int32_t direction) {
  if (!context) return;
  if (type == kSolid) {
    context->SelectPen(colour1);
    context->SelectBrush(colour1);
    // A colour the device dithers is painted over the whole rectangle so
    // that the pattern lines up with the object, not with the clip.
    const bool exact = context->GetMainDC() && GetNearestColor(context->GetMainDC(), colour1) == colour1;
    context->DrawRectangle(exact ? clip : objectRect);
    context->ReleasePen();
    context->ReleaseBrush();
  } else if (type == kGradient) {
    switch (context->GetDeviceCaps(BITSPIXEL)) {
      case 8:
        // Without a palette there is nothing to dither into.
        if (orv::graphics::AppPalette())
          DrawPaletteGradient(context, objectRect, colour1, colour2, direction);
        else
          DrawLineGradient(context, objectRect, clip, colour1, colour2, direction);
        break;
      case 16: DrawHighColourGradient(context, objectRect, colour1, colour2, direction); break;
      case 24:
      case 32: DrawRowGradient(context, objectRect, clip, colour1, colour2, direction); break;
      default: DrawLineGradient(context, objectRect, clip, colour1, colour2, direction); break;
    }
  }
}

void ORVBackground::DrawPaletteGradient(ORVDrawContext* context, const ORVRect& objectRect, COLORREF colour1,
                                        COLORREF colour2, int32_t direction) {
  if (!context) return;
  ORVPalette* palette = orv::graphics::AppPalette();
  {
    GradientLock lock(context, objectRect);
    const RGBQUAD* table = lock.Colours();
    if (palette && table && lock.BitCount() == 8) {
      const GradientTerm term(direction, Difference(colour1, colour2), objectRect.ExactWidth(),
                              objectRect.ExactHeight());
      WalkGradient(lock, objectRect, term, Split(colour1), 1, [&](uint8_t* out, const Channels& v, Channels& e) {
        const int32_t noise = orv::crt::rand() % 8 - 4;
        const int32_t red = Clamp255(int64_t(v.red) + e.red + noise);
        const int32_t green = Clamp255(int64_t(v.green) + e.green + noise);
        const int32_t blue = Clamp255(int64_t(v.blue) + e.blue + noise);
        const uint8_t index = uint8_t(palette->InverseLookup(RGB(red, green, blue)));
        *out = index;
        e = Channels{red - table[index].rgbRed, green - table[index].rgbGreen, blue - table[index].rgbBlue};
      });
    }
  }
  context->MaskRectOpaque(objectRect);
}

void ORVBackground::DrawHighColourGradient(ORVDrawContext* context, const ORVRect& objectRect, COLORREF colour1,
                                           COLORREF colour2, int32_t direction) {
  if (!context) return;
  {
    GradientLock lock(context, objectRect);
    if (lock.BitCount() == 24) {
      const GradientTerm term(direction, Difference(colour1, colour2), objectRect.ExactWidth(),
                              objectRect.ExactHeight());
      WalkGradient(lock, objectRect, term, Split(colour1), 3, [](uint8_t* out, const Channels& v, Channels& e) {
        const int32_t red = Clamp255(int64_t(v.red) + e.red);
        const int32_t green = Clamp255(int64_t(v.green) + e.green);
        const int32_t blue = Clamp255(int64_t(v.blue) + e.blue);
        out[0] = uint8_t(blue & 0xF8);
        out[1] = uint8_t(green & 0xF8);
        out[2] = uint8_t(red & 0xF8);
        e = Channels{red & 7, green & 7, blue & 7};
      });
    }
  }
  context->MaskRectOpaque(objectRect);
}

void ORVBackground::DrawLineGradient(ORVDrawContext* context, const ORVRect& objectRect, const ORVRect& clip,
                                     COLORREF colour1, COLORREF colour2, int32_t direction) {
  if (!context) return;
  ORVDrawContextState state(*context);
  context->SetClipRect(clip);
  // The diagonals' lines run past the object; a clip wider than the object
  // must not let them show.
  context->SetClipRect(objectRect);
  const ORVRect visible = context->GetClipBox();
  if (visible.right <= visible.left || visible.bottom <= visible.top) return;
  const Channels c1 = Split(colour1), d = Difference(colour1, colour2);
  const int64_t l = objectRect.left, t = objectRect.top, r = objectRect.right, b = objectRect.bottom;
  const int64_t width = r - l, height = b - t, diagonalSteps = 2 * std::max(width, height);
  // Only the steps whose line can meet the clip are drawn: the same pixels,
  // and a damaged rectangle of any size costs no more than its visible part.
  const int64_t left = visible.left - l, top = visible.top - t;
  const int64_t right = int64_t(visible.right) - 1 - l, bottom = int64_t(visible.bottom) - 1 - t;
  auto steps = [](int64_t first, int64_t last, int64_t count, auto draw) {
    for (int64_t i = std::max<int64_t>(first, 0); i <= last && i < count; ++i) draw(i);
  };
  auto line = [&](int64_t step, int64_t divisor, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    context->SelectPen(StepColour(c1, d, step, divisor));
    context->DrawLine(ClampToInt32(x0), ClampToInt32(y0), ClampToInt32(x1), ClampToInt32(y1));
  };
  switch (direction) {
    case kTopToBottom:
      steps(top, bottom, height, [&](int64_t i) { line(i, height - 1, l, t + i, r, t + i); });
      break;
    case kLeftToRight:
      steps(left, right, width, [&](int64_t i) { line(i, width, l + i, t, l + i, b); });
      break;
    case kTopLeftToBottomRight:
      // Line i runs along the anti-diagonal x + y = i - 1 .. i from the corner.
      steps(left + top, right + bottom + 1, diagonalSteps,
            [&](int64_t i) { line(i, diagonalSteps, l, t + i, l + i, t - 1); });
      break;
    case kTopRightToBottomLeft:
      // Line i holds the pixels whose row minus column from the right is i.
      steps(top + (width - right), bottom + (width - left), diagonalSteps,
            [&](int64_t i) { line(i, diagonalSteps, r - i, t, r, t + i); });
      break;
    default: break;
  }
  context->ReleasePen();
}

void ORVBackground::DrawRowGradient(ORVDrawContext* context, const ORVRect& objectRect, const ORVRect& clip,
                                    COLORREF colour1, COLORREF colour2, int32_t direction) {
  if (!context || !context->GetMainDC() || direction < 0 || direction > 3) return;
  ORVDrawContextState state(*context);
  context->SetClipRect(clip);
  // Only what the device shows through its clip: a damaged rectangle of
  // any size costs no more than the pixels it covers.
  RECT box{0, 0, 0, 0};
  if (::GetClipBox(context->GetMainDC(), &box) <= NULLREGION) return;
  const ORVPoint origin = context->GetOrigin();
  const ORVRect shown = ORVRect(box.left, box.top, box.right, box.bottom).MovedBy(origin.x, origin.y);
  ORVRect area;
  if (!area.Intersect(shown, objectRect)) return;
  const Channels c1 = Split(colour1), d = Difference(colour1, colour2);
  const int64_t l = objectRect.left, t = objectRect.top;
  const int64_t width = objectRect.ExactWidth(), height = objectRect.ExactHeight();
  const int64_t diagonalSteps = 2 * std::max(width, height);
  // The area in steps from the object's corner.
  const int64_t x0 = area.left - l, x1 = area.right - l, y0 = area.top - t, y1 = area.bottom - t;
  const int64_t columns = x1 - x0;
  RowBands bands(context, area);
  switch (direction) {
    case kTopToBottom: {
      // Every row one colour: the step of its line.
      bands.Paint([&](uint8_t* row, int32_t y) {
        const COLORREF c = StepColour(c1, d, y - t, height - 1);
        row[0] = GetBValue(c);
        row[1] = GetGValue(c);
        row[2] = GetRValue(c);
        RepeatPixel(row, columns);
      });
      break;
    }
    case kLeftToRight: {
      // Every row the same: the columns' steps.
      const std::vector<uint8_t> strip = StepStrip(c1, d, x0, columns, width, false);
      bands.PaintRepeated(strip.data());
      break;
    }
    case kTopLeftToBottomRight: {
      // A line from (0, i) to (i, -1) rounds its column to the nearest:
      // (X, Y) is the last painted by line X + Y + 1 right of the diagonal
      // X = Y, by line X + Y on and left of it.
      const int64_t first = x0 + y0, last = (x1 - 1) + (y1 - 1) + 1;
      const std::vector<uint8_t> strip = StepStrip(c1, d, first, last - first + 1, diagonalSteps, false);
      bands.Paint([&](uint8_t* row, int32_t py) {
        const int64_t y = py - t, split = std::clamp(y + 1, x0, x1);
        if (split > x0) std::memcpy(row, &strip[size_t(x0 + y - first) * 3], size_t(split - x0) * 3);
        if (x1 > split)
          std::memcpy(row + size_t(split - x0) * 3, &strip[size_t(split + y + 1 - first) * 3], size_t(x1 - split) * 3);
      });
      break;
    }
    case kTopRightToBottomLeft: {
      // Line i holds the pixels with W - X + Y = i: each row reads the
      // steps backwards, one further on than the row above.
      const int64_t last = width - x0 + (y1 - 1), first = width - (x1 - 1) + y0;
      const std::vector<uint8_t> strip = StepStrip(c1, d, last, last - first + 1, diagonalSteps, true);
      bands.Paint([&](uint8_t* row, int32_t py) {
        const int64_t y = py - t;
        std::memcpy(row, &strip[size_t(y1 - 1 - y) * 3], size_t(columns) * 3);
      });
      break;
    }
    default: break;
  }
}

// ---- the player's background

ORVPlayerBackground::ORVPlayerBackground(const ORVPlayerBackground& source) : ORVBackground(source) {
  properties.CopyFrom(source.properties);
}

ORVObject* ORVPlayerBackground::Clone() const { return new ORVPlayerBackground(*this); }
