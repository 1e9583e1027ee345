// Scrolling a text object by lines, paragraphs and pages, and keeping its
// scroll bar in step.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "runtime/app.h"
#include "runtime/object_action.h"
#include "text/text_object.h"

namespace {

using Line = KZRichText::Line;

// Only the line's last run can close the paragraph, so the chain is walked to its end. A missing
// line or one without runs counts as not closing.
bool EndsParagraph(const Line* line) {
  const KZRichText::Run* last = line ? line->runs : nullptr;
  if (!last) return false;
  while (last->next) last = last->next;
  return last->EndsParagraph();
}

// For each line, whether it starts a paragraph.
std::vector<bool> ParagraphStarts(const Line* lines) {
  std::vector<bool> starts;
  // The first line has no predecessor and always counts as a start. If only the second of three
  // lines ends a paragraph, the result is true, false, true.
  bool next = true;
  for (const Line* l = lines; l; l = l->next) {
    starts.push_back(next);
    next = EndsParagraph(l);
  }
  return starts;
}

}  // namespace

int32_t ORVText::GetTopLine(bool* exact) {
  const Line* lines = GetLines();
  int32_t x = 0, y = 0;
  GetOrigin(&x, &y);
  if (exact) *exact = false;
  if (!lines || y < lines->top) return 0;
  int32_t index = 0;
  const Line* l = lines;
  while (l->next && l->next->top <= y) {
    l = l->next;
    ++index;
  }
  if (exact) *exact = l->top == y;
  return index;
}

void ORVText::ScrollToLine(int32_t line) {
  const int32_t count = GetLineCount();
  int64_t top = line >= 0 && line < count ? GetLineTop(line) : -1;
  const int64_t most = int64_t(GetTextHeight()) + 2 * int64_t(marginY) - rect.ExactHeight();
  // The upper limit is applied first so that 0 wins for short text. With margins of 5 and a height
  // of 200, text of 500 stops at 310, while text of 100 gives -90 and thus 0.
  top = std::max<int64_t>(std::min(top, most), 0);
  int32_t x = 0, y = 0;
  GetOrigin(&x, &y);
  SetOrigin(x, int32_t(top));
  // The scroll bar is told after SetOrigin because NotifyScrollBar reads the origin back.
  NotifyScrollBar();
  UpdateCaret(0);
  Invalidate();
}

// Changes only the page number, and returns false at either end; redrawing is left to the caller.
bool ORVText::TurnPage(int32_t delta) {
  if (!IsPaged()) return false;
  const int32_t page = currentPage + delta;
  if (page < 0 || page >= pageCount) return false;
  currentPage = page;
  return true;
}

void ORVText::LineUp() {
  if (IsPaged()) TurnPage(-1);
  bool exact = false;
  const int32_t t = GetTopLine(&exact);
  // A partly hidden top line is first brought fully into view; only when it is already exact does
  // the step go to the line before.
  if (t > 0 || !exact) ScrollToLine(exact ? t - 1 : t);
}

void ORVText::LineDown() {
  if (IsPaged()) TurnPage(1);
  const int32_t t = GetTopLine(nullptr);
  if (t < GetLineCount() - 1) ScrollToLine(t + 1);
}

void ORVText::PageUp() {
  if (IsPaged()) TurnPage(-1);
  bool exact = false;
  const int32_t t = GetTopLine(&exact);
  if (t > 0) {
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    const int64_t step = int64_t(GetVisibleHeight()) - GetLineHeight(t);
    SetOrigin(x, int32_t(std::max<int64_t>(int64_t(y) - step, INT32_MIN)));
    const int32_t moved = GetTopLine(nullptr);
    // A top line as tall as the box makes the step zero or less; the limit of t - 1 still moves up
    // by one line.
    ScrollToLine(std::min(moved, t - 1));
  } else if (!exact) {
    ScrollToLine(0);
  }
}

void ORVText::PageDown() {
  if (IsPaged()) TurnPage(1);
  bool exact = false;
  const int32_t t = GetTopLine(&exact);
  const int32_t last = GetLineCount() - 1;
  if (t < last) {
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    const int64_t step = int64_t(GetVisibleHeight()) - GetLineHeight(t);
    SetOrigin(x, int32_t(std::min<int64_t>(int64_t(y) + step, INT32_MAX)));
    const int32_t moved = GetTopLine(nullptr);
    // At least one line of progress, even when the top line fills the box.
    ScrollToLine(std::max(moved, t + 1));
  } else if (!exact) {
    ScrollToLine(t);
  }
}

void ORVText::PreviousParagraph() {
  if (IsPaged()) {
    if (TurnPage(-1)) Invalidate();
    return;
  }
  bool exact = false;
  const int32_t t = GetTopLine(&exact);
  if (t == 0) {
    if (!exact) ScrollToLine(0);
    return;
  }
  const std::vector<bool> starts = ParagraphStarts(GetLines());
  int32_t first = t;
  while (first > 0 && !starts[size_t(first)]) --first;
  if (first == t) {
    // Already at the paragraph's first line: the previous paragraph's.
    first = t - 1;
    while (first > 0 && !starts[size_t(first)]) --first;
  }
  ScrollToLine(first);
}

void ORVText::NextParagraph() {
  if (IsPaged()) {
    if (TurnPage(1)) Invalidate();
    return;
  }
  bool exact = false;
  const int32_t t = GetTopLine(&exact);
  const int32_t last = GetLineCount() - 1;
  if (t >= last) {
    if (!exact) ScrollToLine(last);
    return;
  }
  const std::vector<bool> starts = ParagraphStarts(GetLines());
  // When no later paragraph starts, the search stops at the last line.
  int32_t next = t + 1;
  while (next < last && !starts[size_t(next)]) ++next;
  ScrollToLine(std::min(next, last));
}

void ORVText::ApplyThumbPosition(double position) {
  // A bar with no room for its thumb may report anything: a number
  // outside 0..1, or none at all, stands for the nearest end.
  if (std::isnan(position)) position = 0.0;
  position = std::min(std::max(position, 0.0), 1.0);
  // The inverse of the position NotifyScrollBar reports: text of 500 in a height of 200 has a
  // range of 300, so 0.5 gives an origin of 150. The bar isn't notified back, as the position came
  // from it.
  const double range = double(GetTextHeight()) - double(GetVisibleHeight());
  int32_t x = 0, y = 0;
  GetOrigin(&x, &y);
  SetOrigin(x, int32_t(std::trunc(range * position)));
  UpdateCaret(0);
  Invalidate();
}

void ORVText::NotifyScrollBar() {
  if (!InInteractiveView() || !HasScrollBar() || !gORVApp) return;
  ORVTextProperties* p = GetTextProperties();
  int32_t x = 0, y = 0;
  GetOrigin(&x, &y);
  const double textHeight = double(GetTextHeight());
  const double visibleHeight = double(GetVisibleHeight());
  // Lives on the stack, so ExecuteAction must be done with it when it returns, unlike the
  // allocated actions given to PostAction.
  ORVScrollbarObjectAction state;
  state.target = p->scrollBar;
  state.actionCode = orv::action::kScrollStateChanged;
  state.viewCode = viewCode;
  state.pageCode = pageCode;
  state.flags = ORVScrollbarObjectAction::kStateFlags;
  // The bar clamps what is not a number; an empty text shows all of itself.
  state.position = double(y) / (textHeight - visibleHeight);
  state.visibleSize = textHeight > 0 ? visibleHeight / textHeight : 1.0;
  gORVApp->ExecuteAction(&state);
}
