// Editing the model: replacing the selection, inserting at the caret,
// deleting, restyling paragraphs and the style under the caret.
#include <climits>
#include <cstring>

#include "text/rich_text.h"

using Run = KZRichText::Run;
using TextStyle = KZRichText::TextStyle;

namespace {

// Characters a text may hold, so that every half position fits an int32.
constexpr int64_t kMaxCharacters = INT32_MAX / 2 - 2;

// Both ends are inclusive, and to may lie past the run's end.
bool HoldsMark(const Run* r, int32_t from, int32_t to) {
  const char* t = r->Text();
  for (int32_t i = from; i <= to && i < r->Length(); ++i)
    if (t[i] == '\n') return true;
  return false;
}

}  // namespace

// A caret counts as covering the one run it stands in. With neither a caret nor a selection the
// out pointers are not written.
bool KZRichText::CoveredRuns(Run** first, Run** last) const {
  if (caretPlaced) {
    *first = *last = FindRun(caretPosition, nullptr);
  } else if (selectionExists) {
    *first = FindRun(selectionStart, nullptr);
    *last = FindRun(selectionEnd, nullptr);
  } else {
    return false;
  }
  return *first && *last;
}

// The checks that can fail come before the model is touched, so false means the text is unchanged.
// A replaced selection leaves the new text selected, while an insertion at the caret leaves a
// caret behind it.
bool KZRichText::ReplaceSelection(const char* text, int32_t length) {
  if (length < 0) length = text ? int32_t(std::strlen(text)) : 0;
  // A NUL would end the run's text early and leave positions past its end.
  if (length > 0 && (!text || std::memchr(text, 0, size_t(length)))) return false;
  if (int64_t(GetLength()) + length > kMaxCharacters) return false;
  if (selectionExists) {
    // The upper bound keeps the final paragraph mark out of what is removed.
    if (selectionStart < 0 || selectionEnd < selectionStart || selectionEnd > 2 * GetLength() - 1) return false;
    int32_t s = selectionStart / 2, e = selectionEnd / 2;
    int32_t aStart = 0, bStart = 0;
    Run* a = FindRun(2 * s, &aStart);
    Run* b = FindRun(2 * e, &bStart);
    if (!a || !b) return false;
    int32_t ai = s - aStart / 2, bi = e - bStart / 2;
    bool removedMark = false;
    for (Run* r = a; r; r = r->next) {
      if (HoldsMark(r, r == a ? ai : 0, r == b ? bi : r->Length() - 1)) removedMark = true;
      if (r == b) break;
    }
    // The joined paragraphs take the paragraph attributes found at the start.
    TextStyle joined;
    // Copied now, because the start run may be deleted below. Character attributes are cleared so
    // that restyling the joined paragraph leaves the look of its letters alone.
    if (removedMark && a->style) {
      joined.Assign(*a->style);
      joined.SetParent(nullptr);
      joined.SetName(a->style->GetName());
      joined.ClearCharacterAttributes();
    }
    // What stays in front of the selection and the new text go into the start run, so the new text
    // takes that run's style. What follows the selection keeps the style of the end run.
    KZString head(a->Text(), ai);
    head += KZString(text, length);
    KZString tail(b->Text() + bi + 1);
    if (a == b) {
      head += tail;
      a->text = head;
    } else {
      a->text = head;
      for (Run* r = a->next; r != b;) {
        Run* next = r->next;
        // Cut from the chain first, so that deleting this run cannot reach the ones after it.
        r->next = nullptr;
        delete r;
        r = next;
      }
      a->next = b;
      b->text = tail;
      if (b->Length() == 0) {
        a->next = b->next;
        b->next = nullptr;
        delete b;
      }
    }
    // An emptied start run stays only where it gives the final mark its style.
    if (a->Length() == 0 && a->next && a->next->next) {
      Run** link = &runs;
      while (*link && *link != a) link = &(*link)->next;
      if (*link == a) {
        *link = a->next;
        a->next = nullptr;
        delete a;
      }
    }
    NormaliseRuns(nullptr, 0);
    selectionExists = 0;
    caretPlaced = 0;
    // The new text in half positions: s 5 and length 3 give 10 to 15. With length 0 the end would
    // fall before the start, hence the separate case below.
    int32_t from = 2 * s, to = 2 * (s + length) - 1;
    if (removedMark) {
      // Looked up again by position, since the earlier run pointers may no longer be valid after
      // the deletions and NormaliseRuns.
      Run* first = FindRun(from, nullptr);
      Run* last = length > 0 ? FindRun(to, nullptr) : first;
      if (first && last) {
        int32_t incremental = incrementalRelayout;
        incrementalRelayout = 0;
        ApplyParagraphStyleToRuns(joined, first, last);
        incrementalRelayout = incremental;
      }
    }
    if (length > 0) {
      selectionAnchor = from;
      selectionStart = from;
      selectionEnd = to;
      selectionExists = 1;
    } else {
      SetAnchorAndCaret(from);
    }
    LayoutParagraphs(from, from + 2 * length);
    return true;
  }
  if (!caretPlaced) return false;
  if (length == 0) return true;
  int32_t start = 0;
  Run* r = FindRun(caretPosition, &start);
  if (!r) return false;
  // Counts the run's characters before the caret: 4 in a run starting at 0 gives 2, and 5, behind
  // character 2, gives 3. A caret on a trailing edge therefore inserts into the run of the
  // character on its left.
  int32_t k = (caretPosition - start + 1) / 2;
  KZString joined(r->Text(), k);
  joined += KZString(text, length);
  joined += r->Text() + k;
  r->text = joined;
  NormaliseRuns(nullptr, 0);
  // The caret ends on the trailing edge of the last new character: from 5 with length 3 the new
  // text starts at 6 and the caret goes to 11. After a line break it moves to 12, the start of the
  // new paragraph.
  int32_t from = caretPosition + caretPosition % 2;
  int32_t caret = from + 2 * length - 1;
  if (text[length - 1] == '\n') ++caret;
  caretPosition = caret;
  LayoutParagraphs(from, caret);
  return true;
}

bool KZRichText::DeleteNextChar() {
  if (!caretPlaced) return false;
  int32_t caret = caretPosition;
  // Insertion and SetCaret move the caret without the anchor, so the anchor must be brought here
  // before the selection is extended.
  SetAnchorAndCaret(caret);
  int32_t next = caret;
  if (!NextPosition(&next)) return false;
  ExtendSelection(next);
  // Happens behind the last character: NextPosition steps to the final mark's leading edge, which
  // is the same boundary.
  if (!selectionExists) {
    // Nothing lies between: the caret stays where it was.
    SetAnchorAndCaret(caret);
    return false;
  }
  return ReplaceSelection("", 0);
}

void KZRichText::ApplyParagraphStyle(const TextStyle& style) {
  Run* first = nullptr;
  Run* last = nullptr;
  if (!CoveredRuns(&first, &last)) return;
  ApplyParagraphStyleToRuns(style, first, last);
}

void KZRichText::ApplyParagraphStyleToRuns(const TextStyle& style, Run* first, Run* last) {
  // Widened to whole paragraphs.
  Run* rangeFirst = nullptr;
  Run* rangeLast = nullptr;
  Run* paragraphRun = runs;
  int64_t at = 0, paragraphChar = 0, startChar = 0, endChar = 0;
  bool seenLast = false;
  // Remembers where the current paragraph began until both first and last have been met, then
  // stops at that paragraph's end. In "ab\ncde\n" with a run inside the second paragraph,
  // startChar is 3 and endChar 7, so 6 to 13 is laid out.
  for (Run* r = runs; r; r = r->next) {
    if (r == first && !rangeFirst) {
      rangeFirst = paragraphRun;
      startChar = paragraphChar;
    }
    if (r == last) seenLast = true;
    at += r->Length();
    if (r->EndsParagraph() || !r->next) {
      if (rangeFirst && seenLast) {
        rangeLast = r;
        endChar = at;
        break;
      }
      paragraphRun = r->next;
      paragraphChar = at;
    }
  }
  if (!rangeFirst || !rangeLast) return;
  for (Run* r = rangeFirst;; r = r->next) {
    TextStyle wanted;
    // With the run's old style as parent, only what the given style sets is laid over it.
    // Character attributes are copied as well as paragraph ones.
    wanted.SetParent(r->style);
    wanted.CopyCharacterAttributes(style);
    wanted.CopyParagraphAttributes(style);
    TextStyle* found = FindStyle(wanted);
    r->style = found ? found : AddDerivedStyle(wanted);
    if (r == rangeLast) break;
  }
  // From here on the range is kept as character positions, because normalising may replace the
  // runs.
  NormaliseRuns(nullptr, 0);
  LayoutParagraphs(int32_t(2 * startChar), int32_t(2 * endChar - 1));
}

bool KZRichText::GetSelectionStyle(TextStyle* style) const {
  Run* first = nullptr;
  Run* last = nullptr;
  if (!CoveredRuns(&first, &last) || !first->style) return false;
  style->Assign(*first->style);
  style->SetParent(nullptr);
  for (Run* r = first; r != last && r->next; ) {
    r = r->next;
    // Leaves only what the covered runs have in common. Empty runs have no say, and the name is
    // taken from the first run afterwards.
    if (r->Length() > 0 && r->style) style->Intersect(*r->style);
  }
  style->SetName(first->style->GetName());
  return true;
}
