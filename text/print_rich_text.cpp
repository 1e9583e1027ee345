#include "text/print_rich_text.h"

#include <algorithm>

#include "graphics/draw_context.h"
#include "text/text_run.h"

ORVPrintRichText::ORVPrintRichText(const char* text) {
  SetPartialDraw(0);
  SetCaret(0);
  if (text && *text) InsertText(text);
  HideCaret();
}

BOOL ORVPrintRichText::PrintPage(int32_t* firstLine, const ORVRect& rect, ORVDrawContext* context) {
  if (!firstLine || !context) return FALSE;
  MeasuringDCLoan loan(*this, context);
  int32_t width = 0, height = 0;
  GetBoxSize(&width, &height);
  if (width != rect.Width()) SetBoxSize(rect.Width(), rect.Height());
  // Fonts are chosen for the printer's resolution, not the screen's.
  const int32_t dpi = context->GetDeviceCaps(LOGPIXELSY);
  if (dpi > 0 && dpi != verticalResolution) {
    verticalResolution = dpi;
    InvalidateLayout();
  }
  const Line* line = GetLines();
  for (int32_t i = 0; line && i < *firstLine; ++i) line = line->next;
  if (!line) return FALSE;

  const int32_t pageTop = line->top;
  const int64_t limit = int64_t(pageTop) + rect.Height();
  int32_t takenBottom = line->top + line->Height();
  int32_t index = *firstLine + 1;
  for (const Line* next = line->next; next && int64_t(next->top) + next->Height() < limit; next = next->next) {
    takenBottom = next->top + next->Height();
    ++index;
  }
  *firstLine = index;
  int32_t originX = 0, originY = 0;
  GetOrigin(&originX, &originY);
  SetOrigin(originX, pageTop);
  // Only the lines this page took: one ending exactly on the rectangle's
  // bottom would otherwise be drawn here and again on the next page.
  ORVRect clip = rect;
  clip.bottom = static_cast<int32_t>(std::min<int64_t>(rect.bottom, int64_t(rect.top) + takenBottom - pageTop));
  Draw(context, clip);
  return index < GetLineCount() ? TRUE : FALSE;
}
