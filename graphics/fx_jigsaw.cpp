#include "graphics/fx_jigsaw.h"

#include <algorithm>

#include "graphics/draw_context.h"
#include "graphics/drawing_surface.h"
#include "graphics/memory_bitmap.h"
#include "platform/crt/rand.h"

namespace {
// Destination AND NOT source: cuts the tab's shape out of the piece.
constexpr DWORD kCutRop = 0x00220326;

int32_t CeilDivide(int64_t extent, int32_t count) {
  return extent <= 0 ? 0 : ClampToInt32((extent + count - 1) / count);
}
}  // namespace

ORVJigsawFX::~ORVJigsawFX() = default;

void ORVJigsawFX::Prepare() {
  ORVBlockFX::Prepare();
  if (!mask) MakeMask();
  effectRect = GetRect();
  pieceWidth = std::max(CeilDivide(effectRect.ExactWidth(), order.Columns()), 1);
  pieceHeight = std::max(CeilDivide(effectRect.ExactHeight(), order.Rows()), 1);
  halfPieceWidth = (pieceWidth + 1) / 2;
  halfPieceHeight = (pieceHeight + 1) / 2;
  DrawTabMasks();
  // A box is a block grown by half a piece each way: at most twice a piece
  // plus the odd pixel.
  scratchMask = std::make_unique<ORVMaskBitmap>(2 * pieceWidth + 2, 2 * pieceHeight + 2);
  randomWords.resize(size_t(2 * order.Rows()));
  for (int32_t& word : randomWords) word = orv::crt::rand();
}

void ORVJigsawFX::DrawTabMasks() {
  const int32_t w = pieceWidth, h = pieceHeight, hw = halfPieceWidth, hh = halfPieceHeight;
  // The knob's outline down the middle of a piece's right edge; the second
  // half mirrors the first about the middle.
  const POINT knob[7] = {{hw, 0},
                         {w * 85 / 200, h * 22 / 120},
                         {w * 93 / 200, h * 69 / 120},
                         {w * 114 / 200, h * 39 / 120},
                         {w * 113 / 200, h * 37 / 120},
                         {w * 137 / 200, h * 30 / 120},
                         {w * 133 / 200, h / 2}};
  std::vector<POINT> right(knob, knob + 7), bottom;
  for (int k = 4; k >= 0; --k) right.push_back(POINT{knob[k].x, h - knob[k].y});
  right.push_back(POINT{hw, h - 1});
  // The same outline with x and y exchanged, scaled to the piece's own sides.
  const POINT knobDown[7] = {{0, hh},
                             {w * 22 / 120, h * 85 / 200},
                             {w * 69 / 120, h * 93 / 200},
                             {w * 39 / 120, h * 114 / 200},
                             {w * 37 / 120, h * 113 / 200},
                             {w * 30 / 120, h * 137 / 200},
                             {w / 2, h * 133 / 200}};
  bottom.assign(knobDown, knobDown + 7);
  for (int k = 4; k >= 0; --k) bottom.push_back(POINT{w - knobDown[k].x, knobDown[k].y});
  bottom.push_back(POINT{w - 1, hh});

  POINT leftHalf[4] = {{hw, h - 1}, {0, h - 1}, {0, 0}, {hw, 0}};
  POINT topHalf[4] = {{w - 1, hh}, {w - 1, 0}, {0, 0}, {0, hh}};
  rightTabMask = std::make_unique<ORVMaskBitmap>(w, h);
  bottomTabMask = std::make_unique<ORVMaskBitmap>(w, h);
  struct {
    ORVMaskBitmap* tab;
    std::vector<POINT>* outline;
    POINT* half;
  } tabs[] = {{rightTabMask.get(), &right, leftHalf}, {bottomTabMask.get(), &bottom, topHalf}};
  for (const auto& t : tabs) {
    ORVDrawContext* context = t.tab->GetDrawContext();
    if (!context) continue;
    context->MaskRectTransparent(ORVRect(0, 0, w, h));
    context->SelectMaskPen(TRUE, 1, PS_SOLID);
    context->SelectMaskBrush(TRUE);
    context->DrawPolygon(t.outline->data(), int32_t(t.outline->size()));
    context->DrawPolygon(t.half, 4);
  }
}

bool ORVJigsawFX::RightEdgeBit(int32_t column, int32_t row) const {
  return (uint32_t(randomWords[size_t(2 * row)]) >> (column % 32) & 1u) != 0;
}

bool ORVJigsawFX::BottomEdgeBit(int32_t column, int32_t row) const {
  return (uint32_t(randomWords[size_t(2 * row + 1)]) >> (column % 32) & 1u) != 0;
}

void ORVJigsawFX::CutEdge(bool keep, bool flipped, const ORVMaskBitmap& tab, const ORVRect& target) {
  const bool acrossX = &tab == rightTabMask.get();
  const DWORD rop = keep ? SRCAND : kCutRop;
  const int32_t w = pieceWidth, h = pieceHeight;
  // A flipped tab is read backwards: the right tab left to right, the bottom
  // tab top to bottom. A negative extent covers the pixels just before its
  // origin, so the far edge is the origin: [0, w) read from w - 1 down to 0.
  if (!flipped)
    StretchBlt(scratchMask->GetDC(), target.left, target.top, target.Width(), target.Height(), tab.GetDC(), 0, 0, w, h,
               rop);
  else if (acrossX)
    StretchBlt(scratchMask->GetDC(), target.left, target.top, target.Width(), target.Height(), tab.GetDC(), w, 0, -w,
               h, rop);
  else
    StretchBlt(scratchMask->GetDC(), target.left, target.top, target.Width(), target.Height(), tab.GetDC(), 0, h, w,
               -h, rop);
}

void ORVJigsawFX::DrawBlock(int32_t column, int32_t row) {
  if (!scratchMask || !scratchMask->GetDrawContext() || !rightTabMask || !bottomTabMask) return;
  const int32_t hw = halfPieceWidth, hh = halfPieceHeight, w = pieceWidth, h = pieceHeight;
  ORVRect box = orv::fx::BlockRect(effectRect, order.Columns(), order.Rows(), {column, row});
  box.Inflate(hw, hh);
  const int32_t bw = box.Width(), bh = box.Height();
  const bool lastColumn = column == order.Columns() - 1, lastRow = row == order.Rows() - 1;

  ORVDrawContext* scratch = scratchMask->GetDrawContext();
  scratch->SetOrigin(0, 0);
  scratch->MaskRectOpaque(ORVRect(0, 0, bw, bh));
  // Corners shared with a diagonal neighbour belong to neither edge's knob.
  if (column > 0 && row > 0) scratch->MaskRectTransparent(ORVRect(0, 0, hw, hh));
  if (!lastColumn && row > 0) scratch->MaskRectTransparent(ORVRect(bw - hw, 0, bw, hh));
  if (column > 0 && !lastRow) scratch->MaskRectTransparent(ORVRect(0, bh - hh, hw, bh));
  if (!lastColumn && !lastRow) scratch->MaskRectTransparent(ORVRect(bw - hw, bh - hh, bw, bh));

  if (column > 0) {
    const bool set = RightEdgeBit(column - 1, row);
    CutEdge(!set, !set, *rightTabMask, ORVRect(0, hh, w, hh + h));
  }
  if (!lastColumn) {
    const bool set = RightEdgeBit(column, row);
    CutEdge(set, !set, *rightTabMask, ORVRect(bw - 2 * hw, hh, bw, hh + h));
  }
  if (row > 0) {
    const bool set = BottomEdgeBit(column, row - 1);
    CutEdge(!set, !set, *bottomTabMask, ORVRect(hw, 0, hw + w, h));
  }
  if (!lastRow) {
    const bool set = BottomEdgeBit(column, row);
    CutEdge(set, !set, *bottomTabMask, ORVRect(hw, bh - 2 * hh, hw + w, bh));
  }

  if (synchronous) {
    // The piece's mask placed over the box; the effect's rectangle clips it.
    ORVRect shown;
    if (!shown.Intersect(box, effectRect) || !newImage) return;
    scratch->SetOrigin(box.left, box.top);
    newImage->BlitTo(shown, shown, scratch, nullptr, 0);
    scratch->SetOrigin(0, 0);
    return;
  }
  if (mask)
    BitBlt(mask->GetDC(), box.left - effectRect.left, box.top - effectRect.top, bw, bh, scratchMask->GetDC(), 0, 0,
           reverse ? kCutRop : SRCPAINT);
  if (newImage) newImage->InvalidateParent(box);
}

void ORVJigsawFX::Cleanup() {
  rightTabMask.reset();
  bottomTabMask.reset();
  scratchMask.reset();
  randomWords.clear();
}
