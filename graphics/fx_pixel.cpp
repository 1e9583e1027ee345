/*
 * Uncovers the new image as scattered pixels or as interleaved columns and rows, depending on
 * mode. Prepare resets the counters and, unless the run is synchronous, makes a mask of the area.
 * DrawStep advances progress up to the step it is given, marks the pixels or lines in the mask and
 * invalidates the parent, and Paint then lays the new image over the old through that mask. A
 * synchronous run has no mask, so its lines are painted as soon as they come up.
 */
#include "graphics/fx_pixel.h"

#include "graphics/draw_context.h"
#include "graphics/drawing_surface.h"
#include "graphics/memory_bitmap.h"
#include "platform/crt/rand.h"

ORVPixelFX::ORVPixelFX(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                       ORVDrawingSurface* oldImage, ORVDrawingSurface* target)
    : ORVTimedFX(newImage, oldImage, target) {
  const PixelFXProperties p = orv::fx::RecordOf<PixelFXProperties>(params);
  SetDuration(p.duration);
  mode = p.mode;
}

// Defined here because the header only declares ORVMaskBitmap, and deleting the mask needs the
// full type.
ORVPixelFX::~ORVPixelFX() = default;

ORVFX* ORVPixelFX::Create(const ORVFXManager::FXParams& params, ORVDrawingSurface* newImage,
                          ORVDrawingSurface* oldImage, ORVDrawingSurface* target) {
  return new ORVPixelFX(params, newImage, oldImage, target);
}

void ORVPixelFX::Prepare() {
  area = GetRect();
  width = orv::fx::IsEmpty(area) ? 0 : area.Width();
  height = orv::fx::IsEmpty(area) ? 0 : area.Height();
  progress = 0;
  total = static_cast<int32_t>(std::min<int64_t>(int64_t(width) * height, INT32_MAX));
  mask.reset();
  if (!synchronous && width > 0 && height > 0) {
    mask = std::make_unique<ORVMaskBitmap>(width, height);
    if (ORVDrawContext* dc = mask->GetDrawContext()) {
      // Later drawing passes the area's own coordinates; the origin maps them to the bitmap, which
      // starts at 0, 0.
      dc->SetOrigin(area.left, area.top);
      // A reversed run begins with all of the new image showing and takes pixels away.
      if (reverse)
        dc->MaskRectOpaque(area);
      else
        dc->MaskRectTransparent(area);
    }
  }
  switch (((mode % 4) + 4) % 4) {
    case 0: {
      // Cells cut off by the right or bottom edge count too: 100 by 40 pixels give 7 * 3 = 21
      // cells.
      const int64_t count = (int64_t(width) + 15) / 16 * ((int64_t(height) + 15) / 16);
      cells.assign(static_cast<size_t>(count), 0);
      // A random start for each cell keeps neighbouring cells from filling in the same order.
      for (int32_t& v : cells) v = orv::crt::rand() % 256;
      total = 256;
      break;
    }
    // Four column passes and four row passes, taken in turn.
    case 1:
      total = 8;
      break;
    case 2:
      columnOffset = 0;
      rowOffset = 0;
      columnPhase = 1;
      total = static_cast<int32_t>(std::min<int64_t>(int64_t(width) + height, INT32_MAX));
      break;
    default:
      break;
  }
}

void ORVPixelFX::DrawCells(int32_t n) {
  ORVDrawContext* dc = mask ? mask->GetDrawContext() : nullptr;
  // The mask's bits locked once for the step and set straight: a call a
  // pixel would cost more than the mask's copy out and back.
  uint8_t* bits = nullptr;
  size_t stride = 0;
  if (dc && progress < total && progress < n) {
    void* locked = nullptr;
    BITMAPINFO* header = nullptr;
    ORVRect lockedRect = area;
    dc->LockMaskBits(&locked, &header, lockedRect);
    // The direct writes below depend on exactly this layout: one bit a pixel, rows from the top
    // down (negative height) and the area's full size. For anything else the lock is given back
    // and pixels are set by calls.
    if (locked && header && header->bmiHeader.biBitCount == 1 && header->bmiHeader.biHeight == -height &&
        header->bmiHeader.biWidth == width && lockedRect == area) {
      bits = static_cast<uint8_t*>(locked);
      // Rows are padded to 32 bits: a width of 100 takes 16 bytes.
      stride = (size_t(width) + 31) / 32 * 4;
    } else {
      dc->UnlockBits(FALSE);
    }
  }
  while (progress < total && progress < n) {
    size_t i = 0;
    for (int64_t y = area.top; y < area.bottom; y += 16)
      for (int64_t x = area.left; x < area.right && i < cells.size(); x += 16, ++i) {
        const int32_t v = cells[i];
        // The value holds both offsets within the cell: 67 is 3 across and 4 down.
        const int32_t px = static_cast<int32_t>(x + v % 16), py = static_cast<int32_t>(y + v / 16);
        if (bits) {
          const int64_t lx = int64_t(px) - area.left, ly = int64_t(py) - area.top;
          // A cell at the edge can name a pixel beyond the area; without this test the write would
          // land in another row or past the buffer.
          if (lx < width && ly < height) {
            uint8_t& byte = bits[size_t(ly) * stride + size_t(lx / 8)];
            // The leftmost pixel is the highest bit of its byte.
            const uint8_t bit = uint8_t(0x80 >> (lx & 7));
            byte = reverse ? uint8_t(byte & ~bit) : uint8_t(byte | bit);
          }
        } else if (dc) {
          if (reverse)
            dc->MaskPixelTransparent(px, py);
          else
            dc->MaskPixelOpaque(px, py);
        }
        // 67 is odd and so shares no factor with 256: the sequence, such as 0, 67, 134, 201, 12,
        // meets all 256 pixels once before it repeats.
        cells[i] = (v + 67) % 256;
      }
    ++progress;
  }
  if (bits) dc->UnlockBits(TRUE);
}

void ORVPixelFX::DrawColumn(int32_t x) {
  if (x < area.left || x >= area.right) return;
  if (synchronous) {
    const ORVRect line(x, area.top, x + 1, area.bottom);
    Paint(line, line);
  } else if (mask && mask->GetDrawContext()) {
    mask->GetDrawContext()->DrawLine(x, area.top, x, area.bottom);
  }
}

// Every fourth column from `first`, painted at once through a mask of just
// those columns: blitted one by one, each column would walk every row.
// Where a column is painted, the new image covers the old, so the old one
// is left out. False when the mask cannot be made.
bool ORVPixelFX::PaintColumnPass(int32_t first) {
  if (!newImage || width <= 0 || height <= 0) return false;
  ORVMaskBitmap comb(width, height);
  ORVDrawContext* context = comb.GetDrawContext();
  HDC dc = comb.GetDC();
  if (!context || !dc) return false;
  PatBlt(dc, 0, 0, width, 1, BLACKNESS);
  for (int64_t x = first; x < width; x += 4) SetPixel(dc, static_cast<int32_t>(x), 0, RGB(255, 255, 255));
  // The first row, repeated down over all the others.
  if (height > 1) StretchBlt(dc, 0, 1, width, height - 1, dc, 0, 0, width, 1, SRCCOPY);
  context->SetOrigin(area.left, area.top);
  newImage->BlitTo(area, area, context, nullptr, 0);
  return true;
}

void ORVPixelFX::DrawRow(int32_t y) {
  if (y < area.top || y >= area.bottom) return;
  if (synchronous) {
    const ORVRect line(area.left, y, area.right, y + 1);
    Paint(line, line);
  } else if (mask && mask->GetDrawContext()) {
    mask->GetDrawContext()->DrawLine(area.left, y, area.right, y);
  }
}

void ORVPixelFX::DrawStep(int32_t n) {
  ORVDrawContext* maskDC = mask ? mask->GetDrawContext() : nullptr;
  if ((mode == 1 || mode == 2) && maskDC) maskDC->SelectMaskPen(reverse ? FALSE : TRUE, 1, PS_SOLID);
  if (mode == 0) {
    DrawCells(n);
  } else if (mode == 1) {
    while (progress < total && progress < n) {
      // Even passes are columns and odd ones rows: pass 5 draws rows 2, 6, 10 and so on.
      const int32_t first = progress / 2;
      if (progress % 2 == 0) {
        // The single columns also serve as the fallback when the comb mask cannot be made.
        if (!synchronous || !PaintColumnPass(first))
          for (int64_t x = int64_t(area.left) + first; x < area.right; x += 4) DrawColumn(static_cast<int32_t>(x));
      }
      else
        for (int64_t y = int64_t(area.top) + first; y < area.bottom; y += 4) DrawRow(static_cast<int32_t>(y));
      ++progress;
    }
  } else if (mode == 2 && progress < total) {
    while (progress < n) {
      if (columnPhase) {
        DrawColumn(static_cast<int32_t>(int64_t(area.left) + columnOffset));
        columnOffset += 4;
        if (columnOffset >= width) {
          columnPhase = 0;
          // The next column turn starts one further along: with a width of 10, columns 0, 4, 8 are
          // followed, after a turn of rows, by 1, 5, 9.
          columnOffset = columnOffset % 4 + 1;
        }
      } else {
        DrawRow(static_cast<int32_t>(int64_t(area.top) + rowOffset));
        rowOffset += 4;
        if (rowOffset >= height) {
          columnPhase = 1;
          rowOffset = rowOffset % 4 + 1;
        }
      }
      if (++progress >= total) break;
    }
  }
  if ((mode == 1 || mode == 2) && maskDC) maskDC->ReleasePen();
  if (!synchronous && newImage) newImage->InvalidateParent(area);
}

void ORVPixelFX::Paint(const ORVRect& src, const ORVRect& dst) {
  if (!newImage) return;
  if (oldImage) oldImage->BlitTo(src, dst, nullptr, nullptr, 0);
  // Without a mask the whole source rectangle is copied, which is what the line-by-line painting
  // of a synchronous run relies on.
  newImage->BlitTo(src, dst, mask ? mask->GetDrawContext() : nullptr, nullptr, 0);
}
