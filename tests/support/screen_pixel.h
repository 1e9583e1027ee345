// A pixel of what a run view shows, read back from its screen buffer.
#pragma once

#include <cstdint>

#include "graphics/draw_context.h"
#include "graphics/run_view.h"
#include "graphics/screen_buffer.h"

namespace orv::test {

// The screen buffer's pixel at a page point, 0xRRGGBB, after a full
// repaint when `repaint` is set.
inline uint32_t ScreenPixel(ORVRunView& view, int32_t x, int32_t y, bool repaint = true) {
  ORVScreenBuffer* buffer = view.GetScreenBuffer();
  if (repaint) {
    buffer->InvalidateAll();
    buffer->Flush();
  }
  ORVDrawContext* context = buffer->GetDrawContext();
  const ORVPoint origin = context->GetOrigin();
  COLORREF c = GetPixel(context->GetMainDC(), x - origin.x, y - origin.y);
  buffer->ReleaseDrawContext();
  return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

}  // namespace orv::test
