// The entry-field face of a text object: the keyboard focus and the caret,
// selecting with the pointer, keys and typed characters, writing the text
// into the bound variable and reloading it when the variable changes, and
// moving on to the next field.
#include <algorithm>
#include <string>

#include "graphics/run_view.h"
#include "platform/user/user.h"
#include "runtime/app.h"
#include "runtime/object_action.h"
#include "runtime/variable.h"
#include "text/text_object.h"

namespace {

// The high bit tells that the key is down at this moment; the low bit, which tells of an earlier
// press, is masked off.
bool KeyIsDown(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

bool IsLetter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }

// Clears an entry flag for a scope and sets it again however the scope ends:
// the variable's change broadcast may throw.
class EntryFlagCleared {
 public:
  // The old state of the one bit is read before the body clears it, and the destructor puts back
  // that bit alone. A flag that was clear stays clear, and other bits changed meanwhile are kept.
  EntryFlagCleared(uint32_t& flags, uint32_t flag) : flags(flags), flag(flag), was(flags & flag) { flags &= ~flag; }
  ~EntryFlagCleared() { flags |= was; }
  EntryFlagCleared(const EntryFlagCleared&) = delete;
  EntryFlagCleared& operator=(const EntryFlagCleared&) = delete;

 private:
  uint32_t& flags;
  uint32_t flag;
  uint32_t was;
};

}  // namespace

using EF = ORVTextProperties::EntryFlags;

// Missing properties count as a cleared flag, so a caller that has seen a flag set may use
// GetTextProperties without a null test, as FieldCharacter does.
bool ORVText::IsFieldFlagSet(uint32_t flag) {
  ORVTextProperties* p = GetTextProperties();
  return p && (p->entryFlags & flag) != 0;
}

bool ORVText::IsSingleLineField() {
  return IsFieldFlagSet(EF::kEntryField) && !IsFieldFlagSet(EF::kMultiLine);
}

// Gives the point relative to the text area inside the margins: with rect.left 100 and marginX 4,
// an x of 130 becomes 26. Points left of or above that area come out negative. UpdateCaret
// converts the opposite way.
ORVPoint ORVText::FieldPoint(const ORVGraphicalObjectAction& action) const {
  return ORVPoint(action.x - rect.left - marginX, action.y - rect.top - marginY);
}

// ---- actions -----------------------------------------------------------------------

BOOL ORVText::FieldPointerAction(ORVGraphicalObjectAction* action) {
  namespace A = orv::action;
  if (!action || !IsFieldFlagSet(EF::kEntryField) || !IsVisible()) return FALSE;
  ORVRunView* runView = GetRunView();
  switch (action->actionCode) {
    case A::kLeftDown:
      if (!focused) {
        if (runView) runView->SetFocusObject(this);
        focused = 1;
      }
      if (runView) runView->SetCaptureObject(this);
      return OnFieldMouseDown(FieldPoint(*action));
    case A::kLeftUp:
      if (runView) runView->ReleaseCaptureObject(this);
      return focused ? OnFieldMouseUp(FieldPoint(*action)) : FALSE;
    case A::kLeftDoubleClick: return focused ? OnFieldMouseUp(FieldPoint(*action)) : FALSE;
    case A::kMouseMove: return focused ? OnFieldMouseMove(FieldPoint(*action)) : FALSE;
    default: return FALSE;
  }
}

void ORVText::FieldFocusLost() {
  // Cleared first, so an UpdateCaret called from here on would remove the platform caret instead
  // of showing it.
  focused = 0;
  selecting = 0;
  HideCaret();
  ClearSelection();
  swallowEnter = 0;
  DestroyCaret();
  Invalidate();
}

BOOL ORVText::FieldKeyAction(ORVObjectAction* action) {
  namespace A = orv::action;
  auto* key = dynamic_cast<ORVKeyboardObjectAction*>(action);
  if (!key || !IsFieldFlagSet(EF::kEntryField) || !focused) return FALSE;
  switch (action->actionCode) {
    case A::kKeyDown: return FieldKeyDown(key->key);
    case A::kKeyUp: return TRUE;
    case A::kCharacter: return FieldCharacter(key->key);
    default: return FALSE;
  }
}

// ---- the pointer -------------------------------------------------------------------

BOOL ORVText::OnFieldMouseDown(const ORVPoint& point) {
  int32_t start = 0, end = 0;
  if (GetSelection(&start, &end)) {
    ClearSelection();
    Invalidate();
  }
  SetAnchorAndCaretAtPoint(point);
  selecting = 1;
  UpdateCaret(1);
  return TRUE;
}

BOOL ORVText::OnFieldMouseMove(const ORVPoint& point) {
  if (selecting) {
    ExtendSelectionToPoint(point);
    Invalidate();
    UpdateCaret(1);
  }
  return TRUE;
}

BOOL ORVText::OnFieldMouseUp(const ORVPoint& point) {
  // The release point still belongs to the drag, so the selection is extended to it before
  // selecting is cleared; the other way round OnFieldMouseMove would ignore it.
  OnFieldMouseMove(point);
  selecting = 0;
  return TRUE;
}

// ---- keys --------------------------------------------------------------------------

bool ORVText::StepPosition(WPARAM key, bool ctrl, int32_t* position) {
  switch (key) {
    case VK_END: return ctrl ? TextEndPosition(position) : LineEndPosition(position);
    case VK_HOME: return ctrl ? TextStartPosition(position) : LineStartPosition(position);
    case VK_LEFT: return PreviousPosition(position);
    case VK_UP: return LineUpPosition(position);
    case VK_RIGHT: return NextPosition(position);
    case VK_DOWN: return LineDownPosition(position);
    default: return false;
  }
}

// Positions count two per character: character k has its leading edge at 2k and its trailing edge
// at 2k + 1. Backspace moves the caret back over one character and then deletes forward like
// Delete: from 5, a step to 4 is corrected to 3, and character 2 goes. With a selection, either
// key removes just the selection.
void ORVText::DeleteAtCaret(WPARAM key) {
  int32_t caret = 0;
  if (GetCaret(&caret)) {
    int32_t position = caret;
    if (key == VK_BACK) {
      // At the very start there is nothing before the caret to delete.
      if (!PreviousPosition(&position)) return;
      // From a trailing edge onto the previous character's trailing edge.
      if (caret % 2 == 1 && position % 2 == 0 && position != 0) --position;
      SetCaret(position);
    }
    DeleteNextChar();
    UpdateCaret(1);
  } else {
    int32_t start = 0, end = 0;
    if (!GetSelection(&start, &end)) return;
    ReplaceSelection("", 0);
    SetCaret(start);
  }
  UpdateCaret(1);
  if (IsFieldFlagSet(EF::kWriteEveryChange)) CommitVariable();
  Invalidate();
}

void ORVText::MoveByKey(WPARAM key) {
  const bool shift = KeyIsDown(VK_SHIFT), ctrl = KeyIsDown(VK_CONTROL);
  const bool backward = key == VK_HOME || key == VK_LEFT || key == VK_UP;
  int32_t originX = 0, originY = 0;
  GetOrigin(&originX, &originY);
  int32_t caret = 0, start = 0, end = 0;
  const bool hasCaret = GetCaret(&caret);
  const bool hadSelection = GetSelection(&start, &end);
  if (shift) {
    int32_t moving = 0;
    if (hasCaret) {
      SetAnchorAndCaret(caret);
      moving = caret;
    } else if (hadSelection) {
      // With a selection from 4 to 8, an anchor at 8 or 9 makes 4 the moving end, and one at 3 or
      // 4 makes 8 the moving end.
      const int32_t anchor = GetAnchor();
      // The end away from the anchor moves; an anchor at neither end (a
      // selection made in one go) lets the end move.
      moving = (anchor == end || anchor == end + 1) && !(anchor == start || anchor == start - 1) ? start : end;
    } else {
      return;
    }
    StepPosition(key, ctrl, &moving);
    SkipVariableField(&moving, backward);
    ExtendSelection(moving);
  } else if (hasCaret) {
    int32_t position = caret;
    StepPosition(key, ctrl, &position);
    SkipVariableField(&position, backward);
    SetCaret(position);
  } else if (hadSelection) {
    // The selection collapses to the end lying in the key's direction. Left and Right stop there,
    // the other keys step on from it: for 4 to 10, Right gives 10 and Down goes a line down from
    // 10.
    int32_t position = key == VK_END || key == VK_RIGHT || key == VK_DOWN ? end : start;
    if (key != VK_LEFT && key != VK_RIGHT && !StepPosition(key, ctrl, &position)) MessageBeep(MB_OK);
    ClearSelection();
    // A paragraph mark's trailing edge is the next line's: back onto its own.
    int32_t runStart = 0;
    const Run* r = position % 2 ? FindRun(position, &runStart) : nullptr;
    if (r && r->Text()[(position - runStart) / 2] == '\n') --position;
    SkipVariableField(&position, backward);
    SetCaret(position);
  } else {
    return;
  }
  UpdateCaret(1);
  int32_t newX = 0, newY = 0;
  GetOrigin(&newX, &newY);
  // A bare caret move needs no repaint, as the platform draws the caret; a highlight that came,
  // changed or went does, and so does scrolled text.
  if (hadSelection || GetSelection(nullptr, nullptr) || newX != originX || newY != originY) Invalidate();
}

BOOL ORVText::FieldKeyDown(WPARAM key) {
  swallowEnter = 0;
  if (selecting) return TRUE;
  switch (key) {
    case VK_BACK:
    case VK_DELETE: DeleteAtCaret(key); break;
    case VK_RETURN:
      // In a multi-line field the key does nothing here; the paragraph mark is inserted when the
      // character reaches FieldCharacter.
      if (IsSingleLineField()) {
        CommitVariable();
        LeaveField(IsFieldFlagSet(EF::kEnterMovesOn) ? 1 : 0);
        // The Enter character that follows this key belongs to this field,
        // not to the one the focus moved to.
        if (ORVRunView* runView = GetRunView())
          if (auto* next = dynamic_cast<ORVText*>(runView->GetFocusObject())) next->swallowEnter = 1;
      }
      break;
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: MoveByKey(key); break;
    default: break;
  }
  return TRUE;
}

// ---- characters --------------------------------------------------------------------

BOOL ORVText::FieldCharacter(WPARAM code) {
  if (selecting) return TRUE;
  uint32_t c = uint32_t(code);
  // FieldKeyDown has already deleted for Backspace; its character is claimed and dropped.
  if (c == 8) return TRUE;
  if (c == 13) {
    if (swallowEnter) {
      swallowEnter = 0;
      return TRUE;
    }
    if (!IsFieldFlagSet(EF::kMultiLine)) return FALSE;
    c = '\n';
  } else if (c == 9 && IsFieldFlagSet(EF::kTabMovesOn)) {
    CommitVariable();
    LeaveField(1);
    return TRUE;
  }
  swallowEnter = 0;
  // Other control characters (Ctrl with a letter, Esc, DEL) are no text;
  // one byte is one character.
  if ((c < 32 && c != 9 && c != '\n') || c == 127 || c > 255) return TRUE;
  // The class is taken from the character as typed. Tab, the paragraph mark, space and punctuation
  // count as kOthers, so a multi-line field without that flag takes no new paragraphs.
  const uint32_t classFlag = IsLetter(c) ? EF::kLetters : IsDigit(c) ? EF::kDigits : EF::kOthers;
  if (!IsFieldFlagSet(classFlag)) return TRUE;
  ORVTextProperties* p = GetTextProperties();
  // The final paragraph mark counts: maximum length - 1 can be typed.
  if (p->maximumLength > 0 && int64_t(GetLength()) + 1 >= p->maximumLength) return TRUE;
  if (IsFieldFlagSet(EF::kUpperCase) && c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (IsFieldFlagSet(EF::kLowerCase) && c >= 'A' && c <= 'Z') c += 'a' - 'A';
  const char character = char(uint8_t(c));
  int32_t caret = 0, start = 0, end = 0;
  if (GetCaret(&caret)) {
    InsertChar(character);
    Invalidate();
    UpdateCaret(1);
  } else if (GetSelection(&start, &end)) {
    // The character has no terminator behind it, so the length of 1 is what bounds it.
    ReplaceSelection(&character, 1);
    GetSelection(&start, &end);
    SetCaret(end);
    Invalidate();
    UpdateCaret(1);
  }
  if (IsFieldFlagSet(EF::kWriteEveryChange)) CommitVariable();
  return TRUE;
}

// ---- the caret ---------------------------------------------------------------------

void ORVText::UpdateCaret(int32_t scroll) {
  int32_t caret = 0;
  // Without a caret there is a selection or nothing. A selection shows no platform caret, and its
  // end away from the anchor is scrolled into view whatever scroll says.
  if (!GetCaret(&caret)) {
    DestroyCaret();
    int32_t start = 0, end = 0;
    if (GetSelection(&start, &end)) EnsureVisible(GetAnchor() == start ? end : start);
    return;
  }
  if (scroll) EnsureVisible(caret);
  ORVRunView* runView = GetRunView();
  ORVRect r;
  // Only the field holding the focus shows the platform caret.
  if (!focused || !runView || !GetCharacterRect(&r, caret)) {
    DestroyCaret();
    return;
  }
  r = r.MovedBy(int64_t(rect.left) + marginX, int64_t(rect.top) + marginY);
  // A caret partly outside the field is cut to it: in a field from 0 to 20, one from 15 to 30
  // becomes 5 high. One from 25 to 40 ends with its bottom above its top and is not shown.
  if (r.top < rect.top) r.top = rect.top;
  if (r.bottom > rect.bottom) r.bottom = rect.bottom;
  if (r.bottom <= r.top || r.left < rect.left || r.left > rect.right) {
    DestroyCaret();
    return;
  }
  runView->PageToWindowRect(r);
  const int32_t height = r.bottom - r.top;
  if (!caretShown || caretHeight != height) {
    DestroyCaret();
    ::CreateCaret(runView->GetWindow(), nullptr, 2, height);
    caretShown = 1;
    caretHeight = height;
    ::ShowCaret(runView->GetWindow());
  }
  ::SetCaretPos(r.left, r.top);
}

void ORVText::DestroyCaret() {
  // The platform has one caret per message queue, so a field that shows none must not destroy the
  // one another field may have made.
  if (!caretShown) return;
  ORVRunView* runView = GetRunView();
  ::HideCaret(runView ? runView->GetWindow() : nullptr);
  ::DestroyCaret();
  caretShown = 0;
}

void ORVText::EnsureVisible(int32_t position) {
  int32_t x = 0, y = 0;
  GetOrigin(&x, &y);
  int32_t newX = x, newY = y;
  if (IsSingleLineField()) {
    ORVRect r;
    if (!GetCharacterRect(&r, position)) return;
    const int32_t width = rect.Width() - 2 * marginX;
    if (r.left >= 0 && r.left <= width) return;
    // The position lands 2 inside the edge it had passed. With a width of 100 and an origin of 0,
    // 130 moves the origin to 32 and then shows at 98; with an origin of 50, -10 moves it to 38
    // and shows at 2.
    const int64_t moved = int64_t(x) + (r.left > width ? int64_t(r.left) - width + 2 : int64_t(r.left) - 2);
    // Never left of the text's own start.
    newX = int32_t(std::clamp<int64_t>(moved, 0, INT32_MAX));
  } else {
    const int32_t n = GetLineOfPosition(position);
    if (n < 0) return;
    const int64_t visible = GetVisibleHeight();
    const int64_t top = GetLineTop(n), bottom = top + GetLineHeight(n);
    if (GetTextHeight() < visible) {
      newY = 0;
    } else if (top < y) {
      newY = int32_t(top);
    } else if (bottom <= int64_t(y) + visible) {
      return;
    } else {
      int32_t k = n;
      while (k > 0 && int64_t(GetLineTop(k - 1)) + visible >= bottom) --k;
      newY = GetLineTop(k);
    }
  }
  SetOrigin(newX, newY);
  NotifyScrollBar();
  if (newX != x || newY != y) Invalidate();
}

// Keeps the caret out of a run that carries a field tag. For a run starting at 10 with 3
// characters, forward gives 16, the edge behind it, and backward 9, the trailing edge of the
// character before it; a run at the very start gives 0.
bool ORVText::SkipVariableField(int32_t* position, bool backward) {
  int32_t start = 0;
  const Run* r = FindRun(*position, &start);
  if (!r || !r->style) return false;
  TagSet tags;
  r->style->GetTags(&tags);
  if (!tags.HasField()) return false;
  *position = backward ? (start == 0 ? 0 : start - 1) : start + 2 * r->Length();
  return true;
}

// ---- the variable ------------------------------------------------------------------

std::string ORVText::FieldText() const {
  std::string text;
  for (const Run* r = GetRuns(); r; r = r->next) text.append(r->Text(), size_t(r->Length()));
  if (!text.empty()) text.pop_back();  // the final paragraph mark
  return text;
}

// Null when the text has no variable name or there is no application or variable list; otherwise a
// variable missing from the list is created, so looking one up can add it.
ORVVariable* ORVText::BoundVariable() {
  ORVTextProperties* p = GetTextProperties();
  KZList<ORVVariable*, 1>* variables = gORVApp ? gORVApp->GetVariables() : nullptr;
  if (!p || p->variableName.Length() == 0 || !variables) return nullptr;
  return FindOrCreateVariable(variables, p->variableName.CStr());
}

void ORVText::LoadFieldText(bool keepSelection) {
  ORVVariable* variable = BoundVariable();
  if (!variable) return;
  // Saved before SelectAll overwrites it. Selecting everything makes InsertText replace the old
  // text rather than add to it.
  const SavedSelection saved = SaveSelection();
  SelectAll();
  InsertText(variable->GetText());
  if (keepSelection) {
    RestoreSelection(saved);
    Invalidate();
  } else {
    ClearSelection();
  }
}

void ORVText::CommitVariable() {
  ORVTextProperties* p = GetTextProperties();
  if (!p || !InInteractiveView()) return;
  ORVVariable* variable = BoundVariable();
  if (!variable) return;
  // The change notice must not reload this very field.
  EntryFlagCleared cleared(p->entryFlags, EF::kEntryField);
  // SetText broadcasts the change, and ReloadField turns away while the entry flag is cleared.
  // Reloading here would replace the text in the middle of typing.
  variable->SetText(FieldText().c_str());
}

void ORVText::ReloadField(const KZString& changed) {
  ORVTextProperties* p = GetTextProperties();
  if (!p || !p->IsEntryField() || p->variableName.Length() == 0) return;
  if (orv::text::CompareNoCase(p->variableName.CStr(), changed.CStrOrEmpty()) != 0) return;
  LoadFieldText(true);
}

// ---- the focus ---------------------------------------------------------------------

void ORVText::TakeFocus() {
  ORVRunView* runView = GetRunView();
  if (!runView) return;
  runView->SetFocusObject(this);
  // Must be set before UpdateCaret, which shows no caret for a field without the focus.
  focused = 1;
  SetCaret(0);
  UpdateCaret(1);
}

void ORVText::LeaveField(int32_t moveOn) {
  ORVRunView* runView = GetRunView();
  if (!runView) return;
  if (!moveOn) {
    runView->SetFocusObject(nullptr);
    return;
  }
  ORVRecursiveObjectContainer* parent = GetParent();
  if (!parent) return;
  // Only direct children of the parent are looked at, in their order. From B among A, B and C the
  // focus goes to C, from C round to A, and a lone field takes it again itself.
  ORVText* first = nullptr;
  ORVText* next = nullptr;
  bool past = false;
  for (int32_t i = 0; ORVRecursiveObjectContainer* c = parent->ChildAt(i); ++i) {
    auto* field = dynamic_cast<ORVText*>(c);
    if (field == this) {
      past = true;
      continue;
    }
    if (!field || !field->IsFieldFlagSet(EF::kEntryField)) continue;
    if (!first) first = field;
    if (past) {
      next = field;
      break;
    }
  }
  if (!next) next = first ? first : this;
  next->TakeFocus();
}
