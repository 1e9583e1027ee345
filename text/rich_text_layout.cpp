// Layout: measuring runs, breaking lines, tabs, line metrics, alignment and
// justification, vertical alignment and the re-layout of edited paragraphs.
#include <algorithm>
#include <climits>
#include <string>

#include "graphics/draw_context.h"
#include "text/rich_text.h"

using Run = KZRichText::Run;
using Line = KZRichText::Line;
using TextStyle = KZRichText::TextStyle;
using TabList = KZRichText::TabList;

namespace {

constexpr int32_t kUnlimited = 30000;

int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Spaces of a run, without a final one when the run ends its line.
int32_t CountSpaces(const Run* r) {
  int32_t n = 0;
  const char* t = r->Text();
  for (int32_t i = 0; i < r->Length(); ++i)
    if (t[i] == ' ') ++n;
  if (!r->next && r->Last() == ' ') --n;
  return n;
}

// The paragraph mark, or a space ending a line, takes no room: the last
// character's extent and the run's width are those of the one before.
void DropFinalRoom(Run* r) {
  const int32_t length = r->Length();
  const int32_t before = length > 1 ? r->extents[size_t(length - 2)] : 0;
  r->extents[size_t(length - 1)] = before;
  r->width = before;
}

int32_t StyleInt(const TextStyle* s, bool (TextStyle::*get)(int32_t*) const) {
  int32_t v = 0;
  if (s) (s->*get)(&v);
  return v;
}

bool StyleFlag(const TextStyle* s, bool (TextStyle::*get)(bool*) const) {
  bool v = false;
  if (s) (s->*get)(&v);
  return v;
}

int32_t FontHeight(const Run* r) { return r->font ? r->font->GetMetrics().tmHeight : 0; }

// The ascent and descent of a run as its line places it.
void RunAscentDescent(const Run* r, int32_t* ascent, int32_t* descent) {
  int32_t a = r->font ? r->font->GetMetrics().tmAscent : 0;
  int32_t d = r->font ? r->font->GetMetrics().tmDescent : 0;
  int32_t h = FontHeight(r);
  if (StyleFlag(r->style, &TextStyle::GetSubscript)) {
    a -= h * 30 / 100;
    d += h * 30 / 100;
  } else if (StyleFlag(r->style, &TextStyle::GetSuperscript)) {
    a += h * 70 / 100;
    d -= h * 70 / 100;
  }
  *ascent = a;
  *descent = d;
}

void MoveLine(Line* line, int32_t dy) {
  line->top = Clamp32(int64_t(line->top) + dy);
  for (Run* r = line->runs; r; r = r->next) r->y = Clamp32(int64_t(r->y) + dy);
}

Run* LastRun(Run* r) {
  while (r && r->next) r = r->next;
  return r;
}

}  // namespace

// ---- measuring -----------------------------------------------------------------

int32_t KZRichText::MeasureRun(Run* run, int32_t maxWidth) {
  run->extents.clear();
  ORVDrawContext* dc = AcquireMeasuringDC();
  SelectMeasuringFont(run->font);
  int32_t length = run->Length();
  int32_t fit = 0;
  if (length == 0) {
    run->width = 0;
    run->height = FontHeight(run);
  } else {
    int32_t spaces = run->justificationExtra > 0 ? CountSpaces(run) : 0;
    if (spaces > 0)
      dc->SetTextJustification(run->justificationExtra, spaces);
    else
      dc->SetTextJustification(0, 0);
    run->extents.assign(size_t(length), 0);
    int32_t start = run->StartsWithTab() ? 1 : 0;
    if (start == 1 && length == 1) {
      run->width = 0;
      run->height = FontHeight(run);
      fit = 1;
    } else {
      SIZE size = dc->GetTextExtentEx(run->Text() + start, length - start, maxWidth, &fit, &run->extents[size_t(start)]);
      run->width = size.cx;
      run->height = size.cy;
      char last = run->Last();
      if (last == '\n' || (last == ' ' && !run->next)) {
        DropFinalRoom(run);
        if (fit == length - start - 1) fit = length - start;
      }
      fit += start;
    }
  }
  ReleaseMeasuringDC();
  return fit;
}

void KZRichText::EndLineRun(Run* run) {
  run->width = run->extents[size_t(run->Length() - 1)];
  if (run->Last() == '\n' || run->Last() == ' ') DropFinalRoom(run);
}

// ---- tabs ------------------------------------------------------------------------

bool KZRichText::FindTabStop(int32_t x, const TabList& tabs, int32_t* kind, int32_t* position) const {
  if (tabs.GetCount() == 0) {
    // An interval of 0 or less would divide by zero: the default serves.
    int64_t interval = tabInterval > 0 ? tabInterval : 30;
    // The next multiple strictly right of x, also left of the box's edge.
    int64_t q = x >= 0 ? int64_t(x) / interval : -((-int64_t(x) + interval - 1) / interval);
    if (q * interval <= x) ++q;
    *kind = TabList::kLeft;
    *position = Clamp32(q * interval);
    return true;
  }
  for (int32_t i = 0; i < tabs.GetCount(); ++i) {
    int32_t k, p;
    tabs.GetAt(i, &k, &p);
    if (p > x) {
      *kind = k;
      *position = p;
      return true;
    }
  }
  return false;
}

int32_t KZRichText::TabTextWidth(Run* tabRun, bool decimal) {
  int64_t w = 0;
  for (Run* r = tabRun; r; r = r->next) {
    if (r != tabRun && r->StartsWithTab()) break;
    int32_t from = r == tabRun ? 1 : 0;
    int32_t to = r->Length();
    if (r->EndsParagraph()) --to;
    bool point = false;
    if (decimal) {
      for (int32_t i = from; i < to; ++i) {
        if (r->Text()[i] == '.') {
          to = i + 1;
          point = true;
          break;
        }
      }
    }
    if (to > from) {
      ORVDrawContext* dc = AcquireMeasuringDC();
      SelectMeasuringFont(r->font);
      dc->SetTextJustification(0, 0);
      w += dc->GetTextExtent(r->Text() + from, to - from).cx;
      ReleaseMeasuringDC();
    }
    if (point || r->EndsParagraph()) break;
  }
  return Clamp32(w);
}

// ---- breaking lines ----------------------------------------------------------------

namespace {

// The last space of r at or before index, or -1.
int32_t LastSpace(const Run* r, int32_t index) {
  for (int32_t i = std::min(index, r->Length() - 1); i >= 0; --i)
    if (r->Text()[i] == ' ') return i;
  return -1;
}

}  // namespace

int32_t KZRichText::MeasureForBreak(Run* run, int32_t available) {
  constexpr int32_t kPrefix = 512;
  if (run->Length() <= kPrefix) return MeasureRun(run, available);
  // A long run (a paragraph in one style) is measured a prefix at a time:
  // when the prefix overflows, the break falls inside it and the rest of the
  // run moves to the next line unmeasured, so a line costs what it holds,
  // not what follows it.
  // The prefix is measured as a run of its own that more text follows,
  // without cutting the long run: that would copy its rest twice a line.
  Run* prefix = runPool.Take();
  prefix->text.Assign(run->Text(), kPrefix);
  CopyPlacement(*run, prefix);
  prefix->modelStart = run->modelStart;
  prefix->modelLength = run->modelLength == run->Length() ? kPrefix : run->modelLength;
  prefix->next = run;
  int32_t fit = MeasureRun(prefix, available);
  bool overflows = fit < prefix->Length();
  if (overflows) {
    run->width = prefix->width;
    run->height = prefix->height;
    run->justificationExtra = prefix->justificationExtra;
    run->extents.swap(prefix->extents);
  }
  prefix->next = nullptr;
  runPool.Give(prefix);
  return overflows ? fit : MeasureRun(run, available);
}

Run* KZRichText::BreakLine(Run* first, int32_t indent, int32_t width, Run** lineRuns) {
  int64_t x = indent;
  Run* searchStart = first;
  Run* r = first;
  Run* taken = nullptr;  // last run on the line
  bool holdsCharacters = false;
  auto take = [&](Run* run) {
    taken = run;
    if (run->Length() > 0) holdsCharacters = true;
  };
  auto cutAfter = [&](Run* run) {
    Run* rest = run->next;
    run->next = nullptr;
    *lineRuns = first;
    return rest;
  };
  while (r) {
    if (r->Length() == 0) {
      r->x = Clamp32(x);
      take(r);
      r = r->next;
      continue;
    }
    if (r->StartsWithTab()) {
      int32_t alignment = StyleInt(r->style, &TextStyle::GetAlignment);
      if (alignment == TextStyle::kRight || alignment == TextStyle::kCentre) {
        // Such paragraphs have no stops: the tab is a space.
        std::string spaced(r->Text(), size_t(r->Length()));
        spaced[0] = ' ';
        r->text = KZString(spaced.data(), int32_t(spaced.size()));
      } else {
        searchStart = r;
        TabList tabs;
        if (r->style) r->style->GetTabs(&tabs);
        int32_t kind = 0, stop = 0;
        bool found = FindTabStop(Clamp32(x), tabs, &kind, &stop);
        if (found && int64_t(stop) - indent > width) found = false;
        if (found) {
          if (kind == TabList::kLeft) {
            x = stop;
          } else {
            int64_t w = TabTextWidth(r, kind == TabList::kDecimal);
            int64_t at = kind == TabList::kCentre ? stop - w / 2 : stop - w;
            x = std::max(x, at);
          }
        }
      }
    }
    r->x = Clamp32(x);
    int32_t length = r->Length();
    int32_t fit = MeasureForBreak(r, Clamp32(int64_t(width) - (x - indent)));
    if (fit >= length) {
      take(r);
      if (r->EndsParagraph()) return cutAfter(r);
      x += r->width;
      if (x == int64_t(indent) + width) {
        Run* n = r->next;
        if (n && n->First() == '\n') {
          n->x = Clamp32(x);
          MeasureRun(n, 0);
          take(n);
          return cutAfter(n);
        }
        return cutAfter(r);
      }
      r = r->next;
      continue;
    }
    // Overflow: a space of this run, then one of the runs since the search
    // start, then a cut after what fitted.
    int32_t at = LastSpace(r, std::min(fit, length - 1));
    if (at < 0) {
      Run* breakRun = nullptr;
      for (Run* q = searchStart; q && q != r; q = q->next) {
        int32_t s = LastSpace(q, q->Length() - 1);
        if (s >= 0) {
          breakRun = q;
          at = s;
        }
      }
      if (breakRun) {
        // The break lies in an earlier run: it keeps its text through the space.
        SplitLaidOutRun(breakRun, at + 1);
        if (!breakRun->extents.empty()) breakRun->width = breakRun->extents[size_t(at)];
        return cutAfter(breakRun);
      }
    }
    if (at < 0) at = fit - 1;
    if (at < 0) {
      // Not one character fits: a line holds at least one (counting only
      // runs that hold characters, so no line is left empty).
      if (holdsCharacters) return taken ? cutAfter(taken) : r;
      at = 0;
      // A paragraph mark right after it takes no room: it stays, rather
      // than making a blank line of its own.
      if (length == 2 && r->Last() == '\n') {
        at = 1;
      } else if (length == 1 && r->next && r->next->First() == '\n') {
        take(r);
        Run* mark = r->next;
        mark->x = Clamp32(x + r->width);
        MeasureRun(mark, 0);
        take(mark);
        return cutAfter(mark);
      }
    }
    SplitLaidOutRun(r, at + 1);
    if (!r->extents.empty()) r->width = r->extents[size_t(at)];
    take(r);
    return cutAfter(r);
  }
  *lineRuns = first;
  return nullptr;
}

// ---- lines -----------------------------------------------------------------------

void KZRichText::Layout() {
  AcquireMeasuringDC();
  runPool.GiveLines(lines);
  lines = nullptr;
  tagEffectsShown = false;
  Run* copy = nullptr;
  CopyRuns(runs, &copy, nullptr);
  ChooseFonts(copy, 1);
  int32_t endTop = 0;
  lines = LayoutLines(copy, 0, 1, &endTop);
  AlignVertically();
  layoutValid = 1;
  ApplyTagEffects();
  ReleaseMeasuringDC();
}

Line* KZRichText::LayoutLines(Run* chain, int32_t top, int32_t startsParagraph, int32_t* endTop) {
  Line* head = nullptr;
  Line** link = &head;
  int64_t y = top;
  bool paragraphStart = startsParagraph != 0;
  Run* rest = chain;
  while (rest) {
    const TextStyle* style = rest->style;
    int64_t indent = paragraphStart ? StyleInt(style, &TextStyle::GetFirstIndent)
                                    : StyleInt(style, &TextStyle::GetLeftIndent);
    if (StyleFlag(style, &TextStyle::GetBullet)) indent += FontHeight(rest);
    int64_t width = int64_t(wrapWidth) - StyleInt(style, &TextStyle::GetRightIndent) - indent;
    Line* line = new Line;
    line->top = Clamp32(y);
    rest = BreakLine(rest, Clamp32(indent), Clamp32(width), &line->runs);
    LineMetrics(line, Clamp32(indent), Clamp32(width));
    int32_t spacing = StyleInt(line->runs ? line->runs->style : style, &TextStyle::GetSpacing);
    if (spacing > 0)
      y += int64_t(line->Height()) * spacing / 1024;
    else
      y -= int64_t(spacing);
    y = Clamp32(y);
    Run* last = LastRun(line->runs);
    paragraphStart = last && last->EndsParagraph();
    *link = line;
    link = &line->next;
  }
  *endTop = Clamp32(y);
  return head;
}

void KZRichText::LineMetrics(Line* line, int32_t indent, int32_t width) {
  int32_t ascent = 0, descent = 0;
  int64_t natural = 0;
  int32_t spaces = 0;
  for (Run* r = line->runs; r; r = r->next) {
    // A run the breaker measured whole measures the same again; the last
    // run loses the width of a final space, which its extents give unless
    // justification spread an extra over its spaces.
    bool whole = r->Length() > 0 && int32_t(r->extents.size()) == r->Length();
    if (!whole || (!r->next && r->justificationExtra != 0))
      MeasureRun(r, kUnlimited);
    else if (!r->next)
      EndLineRun(r);
    if (!r->next && r->Length() == 1) r->height = FontHeight(r);
    int32_t a, d;
    RunAscentDescent(r, &a, &d);
    ascent = std::max(ascent, a);
    descent = std::max(descent, d);
    natural += r->width;
    spaces += CountSpaces(r);
  }
  line->ascent = ascent;
  line->descent = descent;
  Run* first = line->runs;
  Run* last = LastRun(first);
  int32_t alignment = first ? StyleInt(first->style, &TextStyle::GetAlignment) : 0;
  if (alignment == TextStyle::kJustified && last && last->EndsParagraph()) alignment = TextStyle::kLeft;
  if (alignment == TextStyle::kRight || alignment == TextStyle::kCentre) {
    int64_t x = alignment == TextStyle::kRight ? indent + width - natural : indent + (width - natural) / 2;
    for (Run* r = first; r; r = r->next) {
      r->x = Clamp32(x);
      x += r->width;
    }
  } else if (alignment == TextStyle::kJustified) {
    int64_t slack = std::max<int64_t>(0, width - natural);
    int64_t remaining = spaces;
    int64_t x = indent;
    for (Run* r = first; r; r = r->next) {
      int32_t mine = CountSpaces(r);
      int64_t share = remaining > 0 ? (mine * slack + remaining / 2) / remaining : 0;
      r->x = Clamp32(x);
      r->justificationExtra = Clamp32(r->justificationExtra + share);
      x += r->width + share;
      slack -= share;
      remaining -= mine;
      MeasureRun(r, kUnlimited);
    }
  }
  for (Run* r = first; r; r = r->next) {
    int32_t a, d;
    RunAscentDescent(r, &a, &d);
    r->y = Clamp32(int64_t(line->top) + ascent - a);
  }
}

void KZRichText::AlignVertically() {
  if (!lines || verticalAlignment == 0) return;
  Line* last = LastLine();
  int64_t bottom = int64_t(last->top) + last->Height();
  if (verticalAlignment == 1 || verticalAlignment == 2) {
    int64_t dy = verticalAlignment == 1 ? boxHeight - bottom : (boxHeight - bottom - lines->top) / 2;
    for (Line* l = lines; l; l = l->next) MoveLine(l, Clamp32(dy));
    return;
  }
  if (verticalAlignment != 3) return;
  int64_t count = 0, heights = 0;
  for (Line* l = lines; l; l = l->next) {
    ++count;
    heights += l->Height();
  }
  if (count < 2) return;
  int64_t space = boxHeight - heights;
  int64_t gaps = count - 1;
  int64_t top = 0;
  for (Line* l = lines; l; l = l->next) {
    MoveLine(l, Clamp32(top - l->top));
    top += l->Height();
    if (gaps > 0 && l->next) {
      int64_t gap = space / gaps;
      space -= gap;
      --gaps;
      top += gap;
    }
  }
}

// ---- re-laying out edited paragraphs ---------------------------------------------

void KZRichText::LayoutParagraphs(int32_t from, int32_t to) {
  if (!layoutValid) return;
  if (!incrementalRelayout) {
    layoutValid = 0;
    return;
  }
  if (from > to) std::swap(from, to);
  int64_t fromChar = std::max(0, from) / 2, toChar = std::max(0, to) / 2;
  // The whole paragraphs holding from and to, in model characters.
  Run* rangeFirst = nullptr;
  Run* rangeStop = nullptr;
  int64_t startChar = 0, endChar = 0, at = 0, paragraphStart = 0;
  Run* paragraphRun = runs;
  bool ended = false;
  for (Run* r = runs; r; r = r->next) {
    int64_t next = at + r->Length();
    if (!ended) {
      if (!rangeFirst && fromChar < next) {
        rangeFirst = paragraphRun;
        startChar = paragraphStart;
      }
      if (r->EndsParagraph() || !r->next) {
        if (rangeFirst && toChar < next) {
          endChar = next;
          rangeStop = r->next;
          ended = true;
        }
        paragraphStart = next;
        paragraphRun = r->next;
      }
    }
    at = next;
  }
  int64_t newTotal = at;
  if (!rangeFirst || !ended) {
    Layout();
    return;
  }
  // The old lines: the first of the range by its start, the ones after it
  // by their distance from the end, which the edit did not change.
  Line* lastLine = LastLine();
  Run* lastRun = lastLine ? LastRun(lastLine->runs) : nullptr;
  int64_t oldTotal = lastRun ? int64_t(lastRun->modelStart) + lastRun->modelLength : 0;
  int64_t tailLength = newTotal - endChar;
  int64_t oldTailStart = oldTotal - tailLength;
  Line* before = nullptr;
  Line* first = nullptr;
  Line* tail = nullptr;
  Line* tailBefore = nullptr;
  for (Line* l = lines, *prev = nullptr; l; prev = l, l = l->next) {
    int64_t start = l->runs ? l->runs->modelStart : -1;
    if (!first && start == startChar) {
      first = l;
      before = prev;
    }
    if (first && tailLength > 0 && start == oldTailStart) {
      tail = l;
      tailBefore = prev;
      break;
    }
  }
  if (!first || (tailLength > 0 && !tail) || (tail == first)) {
    Layout();
    return;
  }
  AcquireMeasuringDC();
  // Undo a bottom or centred placement: lines are laid out from top 0.
  if ((verticalAlignment == 1 || verticalAlignment == 2) && lines->top != 0) {
    int32_t dy = -lines->top;
    for (Line* l = lines; l; l = l->next) MoveLine(l, dy);
  }
  int32_t top = first->top;
  if (tailBefore) tailBefore->next = nullptr;
  runPool.GiveLines(first);
  Run* copy = nullptr;
  knownRun = rangeFirst;
  knownRunStart = Clamp32(startChar);
  CopyRuns(rangeFirst, &copy, rangeStop);
  knownRun = nullptr;
  ChooseFonts(copy, 1);
  int32_t endTop = top;
  Line* fresh = LayoutLines(copy, top, 1, &endTop);
  if (!fresh) {
    ReleaseMeasuringDC();
    Layout();
    return;
  }
  (before ? before->next : lines) = fresh;
  Line* freshLast = fresh;
  while (freshLast->next) freshLast = freshLast->next;
  freshLast->next = tail;
  if (tail) {
    int32_t dy = Clamp32(int64_t(endTop) - tail->top);
    int32_t shift = Clamp32(newTotal - oldTotal);
    for (Line* l = tail; l; l = l->next) {
      MoveLine(l, dy);
      for (Run* r = l->runs; r; r = r->next) r->modelStart += shift;
    }
  }
  AlignVertically();
  layoutValid = 1;
  ApplyTagEffects();
  ReleaseMeasuringDC();
}
