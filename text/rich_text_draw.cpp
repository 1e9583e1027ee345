// Drawing the laid-out text in three passes (backgrounds, shadows, text
// with bullets and the selection), hit testing and caret rectangles.
#include <algorithm>

#include "graphics/draw_context.h"
#include "text/rich_text.h"

using Run = KZRichText::Run;
using Line = KZRichText::Line;
using TextStyle = KZRichText::TextStyle;

namespace {

// Spaces the layout spread a run's justification over.
int32_t JustifiedSpaces(const Run* r) {
  int32_t n = 0;
  const char* t = r->Text();
  for (int32_t i = 0; i < r->Length(); ++i)
    if (t[i] == ' ') ++n;
  // A space that ends the line's last run gets no share of the justification, so it must not be
  // counted as a break.
  if (!r->next && r->Last() == ' ') --n;
  return n;
}

// Cumulative advance through laid-out character i; 0 before the first.
int32_t ExtentThrough(const Run* r, int32_t i) {
  if (i < 0 || r->extents.empty()) return 0;
  // An index past the measured characters gives the full measured width.
  return r->extents[size_t(std::min<int32_t>(i, int32_t(r->extents.size()) - 1))];
}

// A run whose text stands whole for its model characters (a substituted
// field) answers only its two edges.
bool IsAtomic(const Run* r) { return r->modelLength != r->Length(); }

const Run* LastOf(const Run* r) {
  while (r && r->next) r = r->next;
  return r;
}

// The run's style with the tag effects over it, chained as the layout
// chained them to choose its font.
const TextStyle* EffectiveStyle(const Run* r, const std::vector<std::unique_ptr<KZRichText::TagEffectStyle>>& effects) {
  const TextStyle* effective = r->style;
  if (!r->style || effects.empty()) return effective;
  KZRichText::TagSet own;
  if (!r->style->GetTags(&own) || own.GetCount() == 0) return effective;
  for (auto& e : effects) {
    if (!own.Contains(e->tag)) continue;
    // Relinks the shared effect styles for this run: the first match hangs from the run's style,
    // each later one from the match before it, and the last is returned. The result holds only
    // until the next call, which may chain the same effects to another style.
    e->style.SetParent(effective);
    effective = &e->style;
  }
  return effective;
}

struct ShadowOffset {
  int32_t x, y;
};

}  // namespace

// ---- drawing -----------------------------------------------------------------------

void KZRichText::Draw(ORVDrawContext* context, const ORVRect& clip) {
  if (!context) return;
  // The target measures any layout this needs; what was lent before comes
  // back afterwards.
  ORVDrawContext* savedContext = measuringContext;
  HDC savedDC = measuringDC;
  bool savedOwned = measuringOwned;
  HFONT savedFont = measuringFont;
  measuringContext = context;
  measuringDC = context->GetMainDC();
  measuringOwned = false;
  // No font counts as selected in the new target yet, whatever was selected in the one before.
  measuringFont = nullptr;
  ++measuringContextUsers;
  if (!layoutValid) Layout();
  {
    // The block ends the state object's life before the previous measuring context is put back.
    ORVDrawContextState state(context);
    context->SetClipRect(clip);
    context->SetBkMode(TRANSPARENT);
    // Shift from layout to target coordinates: the layout point at the scroll origin lands on the
    // clip's top left corner. With originX 30 and clip.left 100, dx is 70, and a run at x 30 is
    // drawn at 100.
    int32_t dx = clip.left - originX, dy = clip.top - originY;
    // Each pass covers the whole text before the next begins, so a run's background cannot paint
    // over a neighbour's shadow or letters.
    for (int32_t pass = 0; pass < 3; ++pass) DrawPass(context, clip, pass, dx, dy);
    context->SetTextJustification(0, 0);
  }
  --measuringContextUsers;
  measuringContext = savedContext;
  measuringDC = savedDC;
  measuringOwned = savedOwned;
  measuringFont = savedFont;
}

int32_t KZRichText::LineIndent(const Line* line, bool startsParagraph) const {
  const Run* first = line->runs;
  if (!first || !first->style) return 0;
  int32_t indent = 0;
  if (startsParagraph)
    first->style->GetFirstIndent(&indent);
  else
    first->style->GetLeftIndent(&indent);
  bool bullet = false;
  first->style->GetBullet(&bullet);
  // Room for the bullet is added on continuation lines too, so the wrapped text of a bulleted
  // paragraph keeps the same extra indent as its first line.
  if (bullet && first->font) indent += first->font->GetMetrics().tmHeight;
  return indent;
}

void KZRichText::DrawPass(ORVDrawContext* dc, const ORVRect& clip, int32_t pass, int32_t dx, int32_t dy) {
  bool colourSet = false;
  COLORREF lastColour = 0;
  auto textColour = [&](COLORREF c) {
    // colourSet is needed because 0 is a real colour and could not stand for "none set yet".
    if (colourSet && c == lastColour) return;
    dc->SetTextColour(c);
    lastColour = c;
    colourSet = true;
  };
  auto shadowOf = [&](const Run* r) {
    // A positive shadowX means both offsets are used as they are. Otherwise they are negative
    // percentages of the font's metrics: a height of 20 with shadowX -5 gives 20 * -5 / -100 = 1.
    if (shadowX > 0) return ShadowOffset{shadowX, shadowY};
    if (!r->font) return ShadowOffset{0, 0};
    const TEXTMETRIC& m = r->font->GetMetrics();
    return ShadowOffset{int32_t(int64_t(m.tmHeight) * shadowX / -100), int32_t(int64_t(m.tmAveCharWidth) * shadowY / -100)};
  };
  bool paragraphStart = true;
  for (const Line* line = lines; line; line = line->next) {
    const Run* first = line->runs;
    bool bullet = false;
    if (paragraphStart && first && first->style) first->style->GetBullet(&bullet);
    if (bullet && first->font) {
      // The bullet takes its colours from the run's own style, so tag effects do not change it.
      const TextStyle* s = first->style;
      int32_t h = first->font->GetMetrics().tmAscent + first->font->GetMetrics().tmDescent;
      ORVRect square(first->x - h, line->top, first->x, line->top + h);
      square = square.MovedBy(dx, dy);
      ORVRect dot = square;
      // The dot is the middle third of the square: with h 18 each side moves in by 6, leaving 6
      // across. The full square is used for the background alone.
      dot.Inflate(-(h / 3), -(h / 3));
      if (pass == 0) {
        COLORREF background = 0;
        bool transparent = true;
        s->GetBackground(&background, &transparent);
        if (!transparent) {
          dc->SelectBrush(background);
          dc->PatBlt(square.left, square.top, square.Width(), square.Height(), PATCOPY);
        }
      } else {
        COLORREF colour = 0;
        bool none = false;
        if (pass == 1) s->GetShadow(&colour, &none);
        else s->GetColour(&colour);
        if (!none) {
          if (pass == 1) {
            ShadowOffset o = shadowOf(first);
            dot = dot.MovedBy(o.x, o.y);
          }
          dc->SelectBrush(colour);
          dc->SelectPen(colour);
          dc->DrawEllipse(dot);
        }
      }
    }
    for (const Run* r = first; r; r = r->next) {
      ORVRect box = ORVRect(r->x, r->y, r->x + r->width, r->y + r->height).MovedBy(dx, dy);
      // Without partialDraw, a run that sticks out above or below the clip ends its line for this
      // pass.
      if (!partialDraw && (box.top < clip.top || box.bottom > clip.bottom)) break;
      // A run without width skips this test, so it cannot end the line early. Breaking off relies
      // on runs being ordered from left to right: once one lies past the right edge, so do those
      // after it.
      if (r->width > 0) {
        ORVRect common;
        if (!common.Intersect(box, clip)) {
          // Runs scrolled off to the left leave the rest of the line to draw.
          if (box.right <= clip.left) continue;
          break;
        }
      }
      const TextStyle* style = EffectiveStyle(r, tagEffects);
      if (!style) continue;
      if (pass == 0) {
        COLORREF background = 0;
        bool transparent = true;
        style->GetBackground(&background, &transparent);
        if (!transparent) {
          dc->SelectBrush(background);
          dc->PatBlt(box.left, box.top, box.Width(), box.Height(), PATCOPY);
        }
        continue;
      }
      int32_t x = box.left, y = box.top;
      if (pass == 1) {
        COLORREF colour = 0;
        bool none = false;
        style->GetShadow(&colour, &none);
        if (none) continue;
        ShadowOffset o = shadowOf(r);
        x += o.x;
        y += o.y;
        textColour(colour);
      } else {
        COLORREF colour = 0;
        style->GetColour(&colour);
        textColour(colour);
      }
      SelectMeasuringFont(r->font);
      // Each run is drawn with the justification it was measured with.
      int32_t spaces = r->justificationExtra > 0 ? JustifiedSpaces(r) : 0;
      if (spaces > 0)
        dc->SetTextJustification(r->justificationExtra, spaces);
      else
        dc->SetTextJustification(0, 0);
      const char* text = r->Text();
      int32_t length = r->Length();
      if (r->EndsParagraph()) --length;
      // The run's x already lies behind the gap of a leading tab, so the tab is skipped and the
      // rest is drawn from there. The paragraph mark was dropped just above, so a run holding
      // nothing else outputs no text.
      if (length > 0 && text[0] == '\t') {
        ++text;
        --length;
      }
      if (length > 0) dc->OutputText(x, y, text, length);
      if (pass == 2 && selectionExists) {
        // The selection inside this run, in its own half positions.
        int64_t runStart = 2 * int64_t(r->modelStart);
        int64_t runHalves = 2 * int64_t(r->modelLength);
        int64_t from = std::max<int64_t>(selectionStart - runStart, 0);
        int64_t to = std::min<int64_t>(selectionEnd - runStart, runHalves - 1);
        if (runHalves > 0 && from <= to) {
          int32_t left, right;
          if (IsAtomic(r)) {
            left = r->x;
            right = r->x + r->width;
          } else {
            int32_t firstChar = int32_t(from / 2), lastChar = int32_t(to / 2);
            left = r->x + ExtentThrough(r, firstChar - 1);
            right = r->x + ExtentThrough(r, lastChar);
            // A tab that opens the line has its gap to the left of the run's x, so the inversion
            // starts at the line's indent.
            if (from == 0 && r == first && r->StartsWithTab()) left = LineIndent(line, paragraphStart);
          }
          // When the selection goes on past this run, the gap up to the next run is inverted as
          // well. The next run starts at its own x, so the strips meet without overlapping;
          // inverting a strip twice would restore it.
          if (selectionEnd >= runStart + runHalves && r->next) right = r->next->x;
          if (right > left)
            dc->PatBlt(left + dx, line->top + dy, right - left, line->Height(), DSTINVERT);
        }
      }
    }
    const Run* last = LastOf(first);
    paragraphStart = last && last->EndsParagraph();
  }
}

// ---- hit testing -------------------------------------------------------------------

int32_t KZRichText::HitTest(const ORVPoint& point, int32_t* onRun, const Run** run) {
  if (onRun) *onRun = 0;
  if (run) *run = nullptr;
  // Gets the layout before lines is read. Points outside the text still resolve: above the first
  // line they hit it, below the last line they hit that one, and onRun tells whether the point
  // really lay on the run.
  GetLines();
  int64_t px = int64_t(point.x) + originX, py = int64_t(point.y) + originY;
  const Line* line = lines;
  if (!line) return 0;
  while (line->next && int64_t(line->top) + line->Height() <= py) line = line->next;
  const Run* r = line->runs;
  if (!r) return 0;
  while (r->next && r->next->x <= px) r = r->next;
  if (run) *run = r;
  if (onRun)
    *onRun = px >= r->x && px < int64_t(r->x) + r->width && py >= r->y && py < int64_t(r->y) + r->height;
  int32_t first = 2 * r->modelStart;
  if (IsAtomic(r)) {
    if (r->modelLength == 0 || px < int64_t(r->x) + r->width / 2) return first;
    return 2 * (r->modelStart + r->modelLength) - 1;
  }
  // The paragraph mark is left out, so a click far to the right stays in front of it. A run
  // holding just the mark answers with the mark's leading edge.
  int32_t n = r->Length() - (r->EndsParagraph() ? 1 : 0);
  if (n <= 0) return first;
  for (int32_t i = 0; i < n; ++i) {
    // The first character whose middle lies right of the point gives its leading edge; past the
    // last middle the result is the last trailing edge. With x 0 and extents 10, 20, 30, a point
    // at 12 is left of the middle 15 and gives first + 2, while 27 is past 25 and gives first + 5.
    int64_t mid = int64_t(r->x) + (int64_t(ExtentThrough(r, i - 1)) + ExtentThrough(r, i)) / 2;
    if (i == 0) mid = int64_t(r->x) + ExtentThrough(r, 0) / 2;
    if (mid > px) return first + 2 * i;
  }
  return first + 2 * (n - 1) + 1;
}

// Unlike FindRun this walks the laid-out runs and matches by the model characters they stand for,
// so a substituted field is found by its model length and not by its displayed text. Runs standing
// for no characters are skipped, and the out values are written only on success.
const Run* KZRichText::FindLaidOutRun(int32_t position, int32_t* runStart, const Line** line) {
  if (!IsValidPosition(position)) return nullptr;
  int32_t character = position / 2;
  for (const Line* l = GetLines(); l; l = l->next) {
    for (const Run* r = l->runs; r; r = r->next) {
      if (r->modelLength <= 0 || character < r->modelStart || character >= r->modelStart + r->modelLength) continue;
      if (runStart) *runStart = 2 * r->modelStart;
      if (line) *line = l;
      return r;
    }
  }
  return nullptr;
}

bool KZRichText::GetPositionRect(ORVRect* rect, int32_t position) {
  if (!IsValidPosition(position)) return false;
  const Line* line = nullptr;
  int32_t start = 0;
  const Run* r = FindLaidOutRun(position, &start, &line);
  // A valid position that no laid-out run covers gets the whole box, shifted by the scroll origin,
  // and still counts as success.
  if (!r) {
    *rect = ORVRect(0, 0, boxWidth, boxHeight).MovedBy(-int64_t(originX), -int64_t(originY));
    return true;
  }
  int32_t local = position - start;
  int64_t x;
  if (IsAtomic(r)) {
    x = local == 0 ? r->x : int64_t(r->x) + r->width;
  } else if (local == 0 && r->StartsWithTab()) {
    // A tab's place is where the text before it ended.
    const Run* previous = nullptr;
    for (const Run* q = line->runs; q && q != r; q = q->next) previous = q;
    if (previous) {
      x = int64_t(previous->x) + previous->width;
    } else {
      // Whether this line opens a paragraph depends on how the line before it ended, so the lines
      // are walked from the top. The first line counts as a start. The indent is the one DrawPass
      // uses for a selected leading tab.
      bool startsParagraph = true;
      for (const Line* l = lines; l && l != line; l = l->next) {
        const Run* last = LastOf(l->runs);
        startsParagraph = last && last->EndsParagraph();
      }
      x = LineIndent(line, startsParagraph);
    }
  } else {
    // A leading edge of i sits after i - 1, a trailing edge after i.
    int32_t through = local % 2 ? local / 2 : local / 2 - 1;
    x = int64_t(r->x) + ExtentThrough(r, through);
  }
  int32_t left = ClampToInt32(x - originX);
  int32_t top = ClampToInt32(int64_t(r->y) - originY);
  *rect = ORVRect(left, top, left, ClampToInt32(int64_t(top) + r->height));
  return true;
}
