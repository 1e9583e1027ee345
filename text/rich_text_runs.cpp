// The run chain's normal form, splitting and copying runs.
#include <cstring>

#include "text/rich_text.h"

using Run = KZRichText::Run;
using TextStyle = KZRichText::TextStyle;

namespace {

int32_t IndexOf(const Run* r, char c, int32_t from) {
  const char* t = r->Text();
  for (int32_t i = from; i < r->Length(); ++i)
    if (t[i] == c) return i;
  return -1;
}

}  // namespace

// Refuses a negative length, null text with a positive length, and text holding a NUL. The result
// is then null, otherwise a new unlinked run.
KZRichText::Run* KZRichText::NewRun(const char* text, int32_t length, TextStyle* style) {
  if (length < 0 || (length > 0 && (!text || std::memchr(text, 0, size_t(length))))) return nullptr;
  Run* r = new Run;
  r->text = KZString(text, length);
  r->style = style;
  return r;
}

// An index at either end does nothing, so a split never leaves an empty run. NormaliseRuns deletes
// model runs, so the rest comes from new here and from the pool in SplitLaidOutRun.
void KZRichText::SplitRun(Run* run, int32_t index) {
  if (index <= 0 || index >= run->Length()) return;
  SplitRunInto(run, index, new Run);
}

void KZRichText::SplitLaidOutRun(Run* run, int32_t index) {
  if (index <= 0 || index >= run->Length()) return;
  SplitRunInto(run, index, runPool.Take());
}

// Text, extents, model range and link are left to the caller.
void KZRichText::CopyPlacement(const Run& from, Run* to) {
  to->x = from.x;
  to->y = from.y;
  to->width = from.width;
  to->height = from.height;
  to->justificationExtra = from.justificationExtra;
  to->font = from.font;
  to->style = from.style;
}

void KZRichText::SplitRunInto(Run* run, int32_t index, Run* rest) {
  rest->text.Assign(run->Text() + index, run->Length() - index);
  CopyPlacement(*run, rest);
  // Equal lengths mean one model character per character shown: start 10, length 8, split at 3
  // gives 10 with 3 and 13 with 5.
  if (run->modelLength == run->Length()) {
    rest->modelStart = run->modelStart + index;
    rest->modelLength = run->modelLength - index;
    run->modelLength = index;
  } else {
    // A substituted run stands whole for its model characters.
    rest->modelStart = run->modelStart + run->modelLength;
    rest->modelLength = 0;
  }
  run->text.Assign(run->Text(), index);
  // Extents count from the run's start, so the kept ones stay right. Both widths are still that of
  // the unsplit run: BreakLine resets this one, and the rest has to be measured.
  if (int32_t(run->extents.size()) > index) run->extents.resize(size_t(index));
  rest->next = run->next;
  run->next = rest;
}

// A null start takes the whole chain. After a split or merge the same run is examined again, until
// none of the rules applies to it.
void KZRichText::NormaliseRuns(Run* start, int32_t splitTabs, int32_t endsText) {
  Run* r = start ? start : runs;
  while (r) {
    int32_t length = r->Length();
    int32_t mark = IndexOf(r, '\n', 0);
    if (mark >= 0 && mark < length - 1) {
      SplitRun(r, mark + 1);
      continue;
    }
    if (splitTabs) {
      // The search skips index 0: a leading tab is already in place, and a split there would do
      // nothing and loop forever.
      int32_t tab = IndexOf(r, '\t', 1);
      if (tab > 0) {
        SplitRun(r, tab);
        continue;
      }
    }
    Run* n = r->next;
    if (!n) {
      // "abc\n" at the end becomes "abc" and "\n"; finalMark then keeps the two from merging
      // again.
      if (endsText && length > 1) {
        SplitRun(r, length - 1);
        continue;
      }
      break;
    }
    bool finalMark = endsText && n->next == nullptr && n->Length() == 1;
    // The style typed before the final mark is the mark's own.
    if (length == 0 && finalMark) n->style = r->style;
    // A paragraph shares its paragraph attributes, handed forward.
    if (!r->EndsParagraph() && r->style && n->style && n->style != r->style &&
        !r->style->IsParagraphEqual(*n->style)) {
      TextStyle wanted;
      wanted.SetParent(n->style);
      wanted.CopyParagraphAttributes(*r->style);
      // Reusing an equal style keeps one pointer for it, which the merge test below compares.
      TextStyle* found = FindStyle(wanted);
      n->style = found ? found : AddDerivedStyle(wanted);
    }
    if (n->style == r->style && !r->EndsParagraph() && !n->StartsWithTab() && !finalMark) {
      r->text += n->text;
      r->modelLength += n->modelLength;
      r->next = n->next;
      n->next = nullptr;
      delete n;
      continue;
    }
    // Two empty runs get here only with different styles; the earlier one's style wins.
    if (length == 0 && n->Length() == 0) {
      r->next = n->next;
      n->next = nullptr;
      delete n;
      continue;
    }
    r = n;
  }
}

// Copies up to stop, which is left out; a null stop copies to the end.
void KZRichText::CopyRuns(Run* first, Run** out, Run* stop) {
  int32_t character = 0;
  // LayoutParagraphs already knows this run's start, which saves the walk from the head.
  if (first && first == knownRun)
    character = knownRunStart;
  else
    for (Run* r = runs; r && r != first; r = r->next) character += r->Length();
  Run* head = nullptr;
  Run** link = &head;
  for (Run* r = first; r && r != stop; r = r->next) {
    Run* copy = runPool.Take();
    copy->text = r->text;
    copy->style = r->style;
    copy->modelStart = character;
    copy->modelLength = r->Length();
    character += r->Length();
    *link = copy;
    link = &copy->next;
    // The model is in normal form already: its copy needs only its tabs
    // split off, each to start a run of its own.
    for (int32_t tab = IndexOf(copy, '\t', 1); tab > 0; tab = IndexOf(copy, '\t', 1)) {
      // "a\tb\tc" becomes "a", "\tb" and "\tc". The link follows the last piece, so the next copy
      // is appended after it.
      SplitLaidOutRun(copy, tab);
      copy = copy->next;
      link = &copy->next;
    }
  }
  *out = head;
}

// ---- the pool of laid-out runs ---------------------------------------------------

KZRichText::RunPool::~RunPool() { FreeRuns(spare); }

KZRichText::Run* KZRichText::RunPool::Take() {
  if (!spare) return new Run;
  Run* r = spare;
  spare = r->next;
  // A fresh run that keeps the room of its extents, the point of the pool.
  std::vector<int32_t> room;
  // Taken out first, as the reset below would replace the vector and lose its room.
  room.swap(r->extents);
  *r = Run{};
  room.clear();
  r->extents.swap(room);
  return r;
}

// Takes the whole chain from here on, so a single run must be unlinked first, as MeasureForBreak
// does with its prefix.
void KZRichText::RunPool::Give(Run* chain) {
  while (chain) {
    Run* next = chain->next;
    chain->text.Clear();
    chain->next = spare;
    spare = chain;
    chain = next;
  }
}

// Runs go back to the pool, while the lines themselves are deleted. Lines to be kept must be cut
// off beforehand.
void KZRichText::RunPool::GiveLines(Line* chain) {
  while (chain) {
    Line* next = chain->next;
    Give(chain->runs);
    chain->runs = nullptr;
    chain->next = nullptr;
    delete chain;
    chain = next;
  }
}
