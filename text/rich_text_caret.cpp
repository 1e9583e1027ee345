// The caret and the selection in half positions, the navigation steps of
// an editor, saved selections and tagged ranges.
#include <algorithm>

#include "text/rich_text.h"

using Run = KZRichText::Run;
using Line = KZRichText::Line;

// Character i has its leading edge at 2i and its trailing edge at 2i + 1, so positions 6 and 7
// both find the run of character 3. An empty run cannot match, because the character is already at
// or past its end. runStart is in half positions and is written only on success.
KZRichText::Run* KZRichText::FindRun(int32_t position, int32_t* runStart) const {
  if (!IsValidPosition(position)) return nullptr;
  int64_t character = position / 2, at = 0;
  for (Run* r = runs; r; r = r->next) {
    int64_t next = at + r->Length();
    if (character < next) {
      if (runStart) *runStart = int32_t(2 * at);
      return r;
    }
    at = next;
  }
  return nullptr;
}

// Leaves selectionAnchor where it was, so a later ExtendSelection still measures from the old
// anchor unless SetAnchorAndCaret is used.
bool KZRichText::SetCaret(int32_t position) {
  if (!IsValidPosition(position)) return false;
  selectionExists = 0;
  caretPlaced = 1;
  caretPosition = position;
  return true;
}

bool KZRichText::SetAnchorAndCaret(int32_t position) {
  if (!SetCaret(position)) return false;
  selectionAnchor = position;
  return true;
}

int32_t KZRichText::SetAnchorAndCaretAtPoint(const ORVPoint& point) {
  int32_t position = HitTestPoint(point);
  SetAnchorAndCaret(position);
  return position;
}

bool KZRichText::ExtendSelection(int32_t position) {
  if (!IsValidPosition(position)) return false;
  int32_t lo = std::min(selectionAnchor, position), hi = std::max(selectionAnchor, position);
  // Back at the anchor, or on the other side of the same boundary: no
  // character lies between them.
  if (lo == hi || (hi % 2 == 0 && hi == lo + 1)) {
    selectionExists = 0;
    caretPlaced = 1;
    caretPosition = position;
    return true;
  }
  // A stored selection starts on a leading edge (even) and ends on a trailing edge (odd), so lo is
  // rounded up and an even hi steps back by one. Anchor 3 and position 8 give 4 to 7, which is
  // characters 2 and 3. The anchor itself stays put, so the next call can grow or flip the
  // selection around it.
  selectionStart = lo + lo % 2;
  selectionEnd = hi + hi % 2 - 1;
  selectionExists = 1;
  caretPlaced = 0;
  return true;
}

int32_t KZRichText::ExtendSelectionToPoint(const ORVPoint& point) {
  int32_t position = HitTestPoint(point);
  ExtendSelection(position);
  return position;
}

// In an empty text both ends are 0, so this places a caret and still returns true.
bool KZRichText::SelectAll() {
  selectionAnchor = 0;
  return ExtendSelection(2 * GetLength());
}

// The out values are written even when the result is false, and are then left over from an earlier
// selection.
bool KZRichText::GetSelection(int32_t* start, int32_t* end) const {
  if (start) *start = selectionStart;
  if (end) *end = selectionEnd;
  return selectionExists != 0;
}

bool KZRichText::GetCaret(int32_t* position) const {
  if (position) *position = caretPosition;
  return caretPlaced != 0;
}

// Searches forward without wrapping and changes nothing when it finds no range. With a caret the
// search includes the caret's own run from its start; otherwise it begins at the run after the one
// holding selectionEnd.
bool KZRichText::SelectTaggedRange(int32_t tag) {
  Run* r = nullptr;
  int32_t start = 0;
  if (caretPlaced) {
    r = FindRun(caretPosition, &start);
  } else {
    // After the last range found, whether or not it is still selected.
    r = FindRun(selectionEnd, &start);
    if (r) {
      start += 2 * r->Length();
      r = r->next;
    }
  }
  int32_t last = 2 * GetLength() - 1;  // before the final paragraph mark
  int32_t from = -1, to = -1;
  for (; r && start <= last; start += 2 * r->Length(), r = r->next) {
    // An empty run neither starts nor ends a range, so tagged runs on both sides of it still join
    // into one.
    if (r->Length() == 0) continue;
    TagSet tags;
    bool holds = r->style && r->style->GetTags(&tags) && tags.Contains(tag);
    if (!holds) {
      if (from >= 0) break;
      continue;
    }
    if (from < 0) from = start;
    to = std::min(start + 2 * r->Length() - 1, last);
  }
  if (from < 0 || to < from) return false;
  selectionStart = from;
  selectionEnd = to;
  selectionExists = 1;
  caretPlaced = 0;
  return true;
}

// A position or end that is left unset must read as negative, since RestoreSelection takes that to
// mean no caret or no selection.
KZRichText::SavedSelection KZRichText::SaveSelection() const {
  SavedSelection saved;
  saved.anchor = selectionAnchor;
  if (caretPlaced)
    saved.position = caretPosition;
  else if (selectionExists)
    saved.position = selectionStart;
  if (selectionExists) saved.end = selectionEnd;
  return saved;
}

void KZRichText::RestoreSelection(const SavedSelection& saved) {
  // The text may have become shorter since: every position is kept inside it.
  int32_t top = 2 * GetLength();
  auto clamp = [&](int32_t p) { return std::clamp(p, 0, top); };
  selectionAnchor = clamp(saved.anchor);
  if (saved.position < 0) {
    selectionExists = 0;
    caretPlaced = 0;
    return;
  }
  int32_t start = clamp(saved.position);
  if (saved.end < 0) {
    SetCaret(start);
    return;
  }
  // Rounds inward to whole characters again. A saved 4 to 9 in a text now 3 characters long
  // becomes 4 to 5; with 2 characters left the end falls to 3, before the start, and a caret at 4
  // replaces the selection.
  start += start % 2;
  int32_t end = std::min(saved.end, top - 1);
  end -= 1 - end % 2;
  if (end <= start) {
    SetCaret(clamp(saved.position));
    return;
  }
  selectionStart = start;
  selectionEnd = end;
  selectionExists = 1;
  caretPlaced = 0;
}

// ---- navigation --------------------------------------------------------------------

bool KZRichText::PreviousPosition(int32_t* position) {
  // Lands on a leading edge: 6 goes to 4, and 5 also goes to 4, the front of the character it
  // trails.
  int32_t p = *position;
  if (!IsValidPosition(p) || p == 0) return false;
  *position = p - 2 + p % 2;
  return true;
}

bool KZRichText::NextPosition(int32_t* position) {
  int32_t p = *position;
  int32_t end = 2 * GetLength();
  if (!IsValidPosition(p) || p == end) return false;
  if (p == end - 1) {
    *position = end;
    return true;
  }
  // Lands on the trailing edge of the character stepped over: 4 goes to 5, and 5 goes to 7. In
  // "a\nb" position 1 first gives 3, behind the mark, and is then moved on to 4.
  int32_t next = p + p % 2 + 1;
  // The trailing edge of a paragraph mark is the next paragraph's start.
  int32_t start = 0;
  Run* r = FindRun(next, &start);
  if (r && (next - start) / 2 == r->Length() - 1 && r->EndsParagraph()) ++next;
  *position = std::min(next, end);
  return true;
}

bool KZRichText::LineUpPosition(int32_t* position) {
  int32_t line = GetLineOfPosition(*position);
  ORVRect caret;
  // The target is found from the caret's present x, one unit below the top of the neighbouring
  // line. No column is remembered between steps.
  if (line <= 0 || !GetPositionRect(&caret, *position)) return false;
  *position = HitTestPoint(ORVPoint(caret.left, ClampToInt32(int64_t(GetLineTop(line - 1)) - originY + 1)));
  return true;
}

bool KZRichText::LineDownPosition(int32_t* position) {
  int32_t line = GetLineOfPosition(*position);
  ORVRect caret;
  if (line < 0 || line + 1 >= GetLineCount() || !GetPositionRect(&caret, *position)) return false;
  *position = HitTestPoint(ORVPoint(caret.left, ClampToInt32(int64_t(GetLineTop(line + 1)) - originY + 1)));
  return true;
}

bool KZRichText::TextStartPosition(int32_t* position) {
  *position = 0;
  return true;
}

bool KZRichText::TextEndPosition(int32_t* position) {
  // After the last character, where typing appends.
  *position = TextEndPosition();
  return true;
}

bool KZRichText::LineStartPosition(int32_t* position) {
  const Line* line = nullptr;
  if (!FindLaidOutRun(*position, nullptr, &line) || !line->runs) return false;
  *position = 2 * line->runs->modelStart;
  return true;
}

bool KZRichText::LineEndPosition(int32_t* position) {
  const Line* line = nullptr;
  if (!FindLaidOutRun(*position, nullptr, &line) || !line->runs) return false;
  int64_t characters = 0;
  const Run* last = line->runs;
  for (const Run* r = line->runs; r; r = r->next) {
    characters += r->modelLength;
    last = r;
  }
  // This is the leading edge of the line's last character. It stands if that character is a
  // paragraph mark; otherwise the trailing edge is taken, which still belongs to this line. For
  // characters 10 to 14 that is 28 or 29, while 30 would already be the next line's start.
  int64_t end = 2 * int64_t(line->runs->modelStart) + 2 * characters - 1 - 1;
  if (!last->EndsParagraph()) ++end;
  *position = int32_t(std::clamp<int64_t>(end, 0, 2 * GetLength()));
  return true;
}
