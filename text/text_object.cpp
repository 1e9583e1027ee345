/*
 * Puts a rich text on a page as an object that can scroll, follow links, take typed input and be
 * narrated. Attaching resets the state, fits the text box inside any border, brings in the content
 * and then derives pages, links and field text from it. Stored content waits in the properties
 * under contentPending and is applied at attachment, or later when emptiness is tested or an
 * unpaged text is drawn. After that, ReceiveAction turns incoming actions into scrolling, editing
 * and narration, while CopyRuns and MeasureRun add variable values and wider word spaces to the
 * layout.
 */
#include "text/text_object.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "graphics/draw_context.h"
#include "objects/background.h"
#include "objects/border.h"
#include "orvfile/resource_manager.h"
#include "platform/mm/mm.h"
#include "platform/user/user.h"
#include "runtime/app.h"
#include "runtime/object_action.h"
#include "runtime/page_instance.h"
#include "runtime/resource_object.h"
#include "runtime/variable.h"
#include "runtime/view.h"

namespace {

// A plain-text file's line ends: CR LF and LF CR are one mark, a lone CR
// is one too.
std::string PlainParagraphs(const uint8_t* data, uint32_t length) {
  std::string out;
  out.reserve(length);
  for (uint32_t i = 0; i < length; ++i) {
    const char c = char(data[i]);
    // Dropped without leaving a gap, so the result can be shorter than the input.
    if (c == 0) continue;  // a NUL would cut the run short
    if (c == '\r' || c == '\n') {
      const char other = c == '\r' ? '\n' : '\r';
      // Only the opposite character joins the pair: CR LF CR LF gives two marks, and so does LF
      // LF.
      if (i + 1 < length && char(data[i + 1]) == other) ++i;
      out += '\n';
    } else {
      out += c;
    }
  }
  return out;
}

// Compares bytes, so case matters: ".RTF" does not match ".rtf". The length test comes first, to
// keep the comparison from starting before the path.
bool EndsWith(const KZString& path, const char* suffix) {
  const size_t n = std::strlen(suffix);
  const int32_t length = path.Length();
  return length >= int32_t(n) && std::memcmp(path.CStr() + length - int32_t(n), suffix, n) == 0;
}

}  // namespace

ORVText::ORVText(uint32_t classId, int32_t number) : ORVHotSpot(classId, number) {}

// Only the hot-spot part is copied. The rich text begins afresh and gets its content from the
// properties when the copy is attached.
ORVText::ORVText(const ORVText& source) : ORVHotSpot(source), KZRichText() {}

ORVText::~ORVText() = default;

// Clears what belongs to one stay on a page. Attach calls it first, so that nothing from an
// earlier page is taken for current state.
void ORVText::ResetFields() {
  view = nullptr;
  focused = selecting = caretShown = caretHeight = swallowEnter = 0;
  narrationRunning = narrationStep = 0;
  narrationStart = 0;
  currentPage = pageCount = 0;
  pageTops.clear();
  pageHeights.clear();
  marginX = marginY = 0;
  overLink = 0;
  smoothedDrawing = 0;
}

// The flag alone is not enough: pages are computed only in interactive views, and DrawText indexes
// the page lists on the strength of this answer.
bool ORVText::IsPaged() {
  ORVTextProperties* p = GetTextProperties();
  return p && (p->flags & ORVTextProperties::kPaged) && pageCount > 0;
}

// The code 0, 0, 0 stands for no scroll bar.
bool ORVText::HasScrollBar() {
  ORVTextProperties* p = GetTextProperties();
  return p && !p->scrollBar.Equals(ORVObjectCode(0, 0, 0));
}

bool ORVText::HasLinks() {
  ORVTextProperties* p = GetTextProperties();
  return p && p->GetLinkCount() > 0;
}

// ---- life cycle ---------------------------------------------------------------

void ORVText::Attach(ORVPageInstance* instance, int32_t flag) {
  ResetFields();
  ORVHotSpot::Attach(instance, flag);
  ORVTextProperties* p = GetTextProperties();
  // Without its text part the object still attaches as a hot spot, but nothing below applies to
  // it.
  if (!p || p->kindPartAbsent) return;
  SetUpBox();
  const bool interactive = InInteractiveView();
  // A successful load clears contentPending, so the stored content is not applied over it. If the
  // file cannot be used, the flag stays set and the stored content is shown instead.
  if (!p->externalText.Equals(ORVObjectCode(0, 0, 0)) && interactive) LoadExternalText();
  if (p->contentPending) {
    p->ApplyToRichText(*this);
    p->contentPending = 0;
  }
  TagSet tags;
  CollectTags(&tags);
  // Fields show variable values, so a layout made earlier may hold old ones.
  if (tags.HasField()) InvalidateLayout();
  // Each link starts in its normal state on every attachment, with the matching style laid over
  // the text that carries its tag.
  for (int32_t i = 0; i < p->GetLinkCount(); ++i) {
    ORVHypertextLink* link = p->GetLink(i);
    link->events.BindToPageInstance(instance);
    link->state = ORVHypertextLink::kNormal;
    AddTagEffect(int32_t(link->tagId), p->normalLinkStyle);
  }
  // Pages are cut from laid-out lines, so the box and the content must be settled by now.
  if ((p->flags & ORVTextProperties::kPaged) && interactive) ComputePages();
  NotifyScrollBar();
  if (p->IsEntryField()) {
    LoadFieldText(false);
    if ((p->entryFlags & ORVTextProperties::kFocusWhenShown) && flag) TakeFocus();
  }
  if (interactive && IsVisible() && (p->flags & ORVTextProperties::kStartNarration)) StartNarration();
}

void ORVText::ComputePages() {
  pageTops.clear();
  pageHeights.clear();
  const Line* first = GetLines();
  // With no lines the page count is left alone; after the reset in Attach it is 0, and the text is
  // treated as unpaged.
  if (!first) return;
  int32_t top = first->top;
  for (const Line* l = first; l; l = l->next) {
    const bool onlyMark = l->runs && !l->runs->next && l->runs->Length() == 1 && l->runs->Last() == '\n';
    if (onlyMark) {
      pageTops.push_back(top);
      pageHeights.push_back(l->top - top);
      // The next page starts at the line after the separator, or just below it when the separator
      // is the last line.
      top = l->next ? l->next->top : l->top + l->Height();
    }
  }
  const Line* last = first;
  while (last->next) last = last->next;
  // No separator closes the last page, so it is added here; a text without separators becomes one
  // page.
  pageTops.push_back(top);
  pageHeights.push_back(last->top + last->Height() - top);
  pageCount = int32_t(pageTops.size());
  currentPage = 0;
}

// The typed text goes to its variable first, while the object is still attached, and the view is
// forgotten last.
void ORVText::Detach(int32_t flag) {
  ORVTextProperties* p = GetTextProperties();
  if (p && p->IsEntryField()) CommitVariable();
  if (focused) LeaveField(0);
  DestroyCaret();
  ORVHotSpot::Detach(flag);
  view = nullptr;
}

void ORVText::Show(int32_t depth) {
  ORVTextProperties* p = GetTextProperties();
  if (p && p->IsEntryField() && (p->entryFlags & ORVTextProperties::kFocusWhenShown)) TakeFocus();
  if (p && (p->flags & ORVTextProperties::kStartNarration) && InInteractiveView()) StartNarration();
  ORVGraphicalObject::Show(depth);
}

// A hidden text keeps neither focus, caret nor narration.
void ORVText::Hide(int32_t depth) {
  if (focused) LeaveField(0);
  DestroyCaret();
  StopNarration();
  ORVHotSpot::Hide(depth);
}

// ---- the text box -------------------------------------------------------------

void ORVText::SetUpBox() {
  ORVRect object = rect;
  // A rectangle of 0, 0, -1, -1 is handled as an empty one at the origin, so its size comes from
  // equal edges.
  if (object.left == 0 && object.top == 0 && object.right == -1 && object.bottom == -1) object = ORVRect(0, 0, 0, 0);
  ORVRect inner = object;
  // The first border among the children decides the inner rectangle. Three more pixels are left on
  // each side, but only if the border takes up room.
  for (int32_t i = 0; ORVRecursiveObjectContainer* c = ChildAt(i); ++i) {
    if (auto* border = dynamic_cast<ORVBorder*>(c)) {
      border->GetInnerRect(inner);
      if (!(inner == object)) inner = ORVRect(inner.left + 3, inner.top + 3, inner.right - 3, inner.bottom - 3);
      break;
    }
  }
  // With an object of 0, 0, 100, 50 and a border leaving 2, 2, 98, 48, the inner rectangle becomes
  // 5, 5, 95, 45 and both margins are 5.
  marginX = inner.left - object.left;
  marginY = inner.top - object.top;
  // A single-line field is laid out at a fixed width of its own instead of the box's, so its text
  // does not wrap at the box edge.
  const int32_t width = IsSingleLineField() ? kUnwrappedWidth : inner.Width();
  const int32_t wasValid = IsLayoutValid();
  SetBoxSize(width, inner.Height());
  // A redraw is asked for only when the new size has spoilt a layout that was valid.
  if (wasValid && !IsLayoutValid()) Invalidate();
}

// The left and top margins are used again on the right and bottom, so a border is taken to be
// equally thick on opposite sides.
ORVRect ORVText::TextBox() const {
  return ORVRect(rect.left + marginX, rect.top + marginY, rect.right - marginX, rect.bottom - marginY);
}

void ORVText::SetRect(const ORVRect& r) {
  const int64_t oldWidth = rect.ExactWidth(), oldHeight = rect.ExactHeight();
  ORVHotSpot::SetRect(r);
  // A move without a change of size keeps the box and its layout.
  if (rect.ExactWidth() != oldWidth || rect.ExactHeight() != oldHeight) SetUpBox();
}

// Measures by setting the box to the asked width, less the margins, and then restoring it. The
// height returned is the text's alone, without the margins.
int32_t ORVText::GetContentHeight(int32_t width) {
  int32_t boxW = 0, boxH = 0;
  GetBoxSize(&boxW, &boxH);
  SetBoxSize(width - 2 * marginX, boxH);
  const int32_t height = GetTextHeight();
  SetBoxSize(boxW, boxH);
  return height;
}

int32_t ORVText::GetVisibleHeight() const { return rect.Height() - 2 * marginY; }

// ---- external text ---------------------------------------------------------------

void ORVText::LoadExternalText() {
  ORVTextProperties* p = GetTextProperties();
  if (!p) return;
  ORVExternalResourceObject* external = nullptr;
  // The file is reached through a child resource object, matched by the code in the properties.
  // Without a match the method leaves everything as it was.
  for (int32_t i = 0; ORVRecursiveObjectContainer* c = ChildAt(i); ++i) {
    auto* e = dynamic_cast<ORVExternalResourceObject*>(c);
    if (e && e->code.Equals(p->externalText)) {
      external = e;
      break;
    }
  }
  if (!external || external->GetResource() == 0 || !gORVApp) return;
  KZString path;
  external->ResolvePath(path);
  // Files of this kind are not read; the stored content stays in use.
  if (EndsWith(path, ".doc")) return;
  // Only a regular file of bounded size: never a device, a FIFO or a
  // file so large it would stall the page.
  struct stat st {};
  if (path.Length() == 0 || stat(path.CStr(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size > kMaxExternalTextBytes)
    return;
  ORVResourceManager* manager = gORVApp->GetResourceManager();
  // From here to UnlockResource there must be no early return, or the resource would stay locked.
  if (!manager || !external->LockResource()) return;
  uint8_t* data = nullptr;
  uint32_t length = 0;
  manager->GetResourceData(external->GetResource(), data, length);
  // A resource without data is handled as an empty file, so the text becomes empty.
  if (!data) length = 0;
  if (EndsWith(path, ".rtf")) {
    // RTF replaces the content in the properties and goes through the same path as stored content.
    // Plain text below goes straight into the rich text and leaves the properties' content alone.
    p->content = KZString(reinterpret_cast<const char*>(data), int32_t(length));
    p->ApplyToRichText(*this);
  } else {
    const std::string text = PlainParagraphs(data, length);
    // ReplaceSelection acts on the selection, so everything is selected first; the selection is
    // dropped afterwards so that it does not show.
    SelectAll();
    ReplaceSelection(text.data(), int32_t(text.size()));
    ClearSelection();
  }
  // Without this the stored content would be applied later, over the text just loaded.
  p->contentPending = 0;
  external->UnlockResource();
}

// ---- flags -----------------------------------------------------------------------

void ORVText::ComputeFlags() {
  ORVHotSpot::ComputeFlags();
  flags.bits |= ORVDrawFlags::kSeeThrough | ORVDrawFlags::kNeedsMask;
  ORVTextProperties* p = GetTextProperties();
  smoothedDrawing = 0;
  // smoothedDrawing has just been cleared, so each early return here leaves the text to be drawn
  // without smoothing.
  if (!p || !p->smoothing || p->kindPartAbsent || GetAnimationController()) return;
  BOOL smoothing = FALSE;
  SystemParametersInfo(SPI_GETFONTSMOOTHING, 0, &smoothing, 0);
  if (!smoothing) return;
  smoothedDrawing = 1;
  // Smoothed glyph edges blend with what lies behind them. A background child that is not empty
  // supplies that itself; otherwise the backdrop has to be copied.
  for (int32_t i = 0; ORVRecursiveObjectContainer* c = ChildAt(i); ++i)
    if (auto* background = dynamic_cast<ORVBackground*>(c))
      if (!background->IsEmpty(FALSE)) return;
  flags.bits |= ORVDrawFlags::kCopiesBackdrop;
}

// An entry field in an interactive view counts as filled even with no characters in it. Children
// are consulted only when "deep" is set.
BOOL ORVText::IsEmpty(BOOL deep) {
  if (!ORVGraphicalObject::IsEmpty(FALSE)) return FALSE;
  ORVTextProperties* p = GetTextProperties();
  if (p && p->IsEntryField() && InInteractiveView()) return FALSE;
  // Pending content must be applied before the length is read, or a text not yet built would pass
  // for empty.
  if (p && !p->kindPartAbsent && p->contentPending) {
    p->ApplyToRichText(*this);
    p->contentPending = 0;
  }
  if (GetLength() > 0) return FALSE;
  return deep ? AreChildrenEmpty() : TRUE;
}

BOOL ORVText::IsDynamic() {
  if (InInteractiveView() && HasScrollBar()) return TRUE;
  return ORVHotSpot::IsDynamic();
}

// ---- drawing ---------------------------------------------------------------------

void ORVText::DrawContents(const ORVRect& clip, ORVDrawContext* context) {
  ORVTextProperties* p = GetTextProperties();
  if (!context) return;
  // Only the children are drawn; the base drawing and the text are both left out.
  if (!p || p->kindPartAbsent) {
    DrawChildren(clip, context);
    return;
  }
  int32_t start = 0, end = 0;
  if (HasOwnBuffer() && GetSelection(&start, &end)) CopyBackdrop(clip);
  // The base draws first, so that the text lies on top.
  ORVHotSpot::DrawContents(clip, context);
  ORVDrawContextState state(*context);
  context->SetClipRect(clip);
  if (!smoothedDrawing) {
    // Text in an object without smoothing is drawn in single-colour glyphs
    // whatever the user has chosen; the choice is given back afterwards.
    BOOL smoothing = FALSE;
    // The setting reaches beyond this object, so no path may leave between changing it and
    // restoring it.
    SystemParametersInfo(SPI_GETFONTSMOOTHING, 0, &smoothing, 0);
    SystemParametersInfo(SPI_SETFONTSMOOTHING, FALSE, nullptr, 0);
    DrawText(clip, context);
    SystemParametersInfo(SPI_SETFONTSMOOTHING, smoothing, nullptr, 0);
  } else {
    DrawText(clip, context);
  }
}

// An unpaged text is drawn at its current origin. A paged one borrows the origin to show a single
// page and gives it back afterwards.
void ORVText::DrawText(const ORVRect& clip, ORVDrawContext* context) {
  ORVTextProperties* p = GetTextProperties();
  ORVRect box = TextBox();
  if (!IsPaged()) {
    if (p && p->contentPending) {
      p->ApplyToRichText(*this);
      p->contentPending = 0;
    }
    ORVRect drawn;
    if (!drawn.Intersect(box, clip)) return;
    ORVDrawContextState state(*context);
    context->SetClipRect(drawn);
    KZRichText::Draw(context, box);
    return;
  }
  // Brings the page number into range before it is used as an index: with 3 pages, 5 becomes 2 and
  // -1 becomes 0.
  const int32_t page = std::min(std::max(currentPage, 0), pageCount - 1);
  int32_t x = 0, y = 0;
  GetOrigin(&x, &y);
  SetOrigin(x, pageTops[size_t(page)]);
  // Cuts the box at the page's height, so that the lines of the next page do not show below a
  // short one. The sum is made in 64 bits so that it cannot overflow in the comparison.
  if (int64_t(box.top) + pageHeights[size_t(page)] < box.bottom) box.bottom = box.top + pageHeights[size_t(page)];
  ORVRect drawn;
  if (drawn.Intersect(box, clip)) {
    ORVDrawContextState state(*context);
    context->SetClipRect(drawn);
    KZRichText::Draw(context, box);
  }
  // Restored even when nothing was drawn, since the origin was moved before the clip test.
  SetOrigin(x, y);
}

// ---- variable fields and word spacing --------------------------------------------

int32_t ORVText::DoubledSpacing(Run* run) {
  // Returns the extra width that doubles each space in the run: three spaces of width 4 give 12.
  int32_t spaces = 0;
  for (int32_t i = 0; i < run->Length(); ++i)
    if (run->Text()[i] == ' ') ++spaces;
  if (spaces == 0) return 0;
  // The probe borrows the run's font, so one must be chosen before measuring.
  if (!run->font) ChooseFonts(run, 0);
  // A space measured before another character: one ending a run would
  // count as a line's last space, which takes no room.
  Run probe;
  probe.text = KZString(" x", 2);
  probe.style = run->style;
  probe.font = run->font;
  // The base version is named outright: the override in this class would call DoubledSpacing for
  // the probe's own space and never end. The huge width keeps the probe from being broken.
  KZRichText::MeasureRun(&probe, 1 << 30);
  return probe.extents.empty() ? 0 : probe.extents[0] * spaces;
}

void ORVText::CopyRuns(Run* first, Run** out, Run* stop) {
  // Values are put into the chain the base has just made, so the source runs keep the field names
  // for the next substitution.
  KZRichText::CopyRuns(first, out, stop);
  ORVTextProperties* p = GetTextProperties();
  const bool doubled = p && (p->flags & ORVTextProperties::kDoubleWordSpacing);
  // Printing views are not built; interactive views substitute.
  if (InInteractiveView() || doubled) SubstituteFields(*out, nullptr);
}

void ORVText::SubstituteFields(Run* chain, Run*) {
  ORVTextProperties* p = GetTextProperties();
  const bool doubled = p && (p->flags & ORVTextProperties::kDoubleWordSpacing);
  const bool fields = InInteractiveView();
  KZList<ORVVariable*, 1>* variables = gORVApp ? gORVApp->GetVariables() : nullptr;
  for (Run* r = chain; r && r->next; r = r->next) {
    if (fields && r->style) {
      TagSet tags;
      r->style->GetTags(&tags);
      const bool field = tags.HasField();
      // The paragraph mark stays the run's own: a field ending its
      // paragraph keeps the paragraph apart from the next one.
      const bool mark = r->EndsParagraph();
      // For "<Name>" with a paragraph mark the length is 7 and nameEnd is 6, so the name is the 4
      // characters from position 1. Requiring at least 2 keeps the count from going below zero.
      const int32_t nameEnd = r->Length() - (mark ? 1 : 0);
      if (field && nameEnd >= 2) {
        const std::string name(r->Text() + 1, size_t(nameEnd - 2));
        ORVVariable* v = variables ? FindVariable(variables, name.c_str()) : nullptr;
        // A field whose variable is not found shows as empty text.
        std::string value = v ? v->GetText() : "";
        if (mark) value += '\n';
        r->text = KZString(value.data(), int32_t(value.size()));
        // The old widths were measured for the field's name and do not fit the value.
        r->extents.clear();
      }
    }
    // Comes after the substitution, so spaces inside a variable's value are doubled as well.
    if (doubled) r->justificationExtra = DoubledSpacing(r);
  }
  NormaliseRuns(chain, 1, 1);
}

int32_t ORVText::MeasureRun(Run* run, int32_t maxWidth) {
  ORVTextProperties* p = GetTextProperties();
  // The extra must be set before the base measures, so that the run's width can take it in.
  if (p && (p->flags & ORVTextProperties::kDoubleWordSpacing) && run) run->justificationExtra = DoubledSpacing(run);
  return KZRichText::MeasureRun(run, maxWidth);
}

void ORVText::VariableChanged(ORVObjectAction* action) {
  TagSet tags;
  CollectTags(&tags);
  // Tags of any sort make the layout stale, but only field tags call for a redraw here.
  if (tags.GetCount() > 0) {
    InvalidateLayout();
    if (tags.HasField()) Invalidate();
  }
  if (auto* changed = dynamic_cast<ORVVariableChangedAction*>(action)) ReloadField(changed->variableName);
}

// ---- actions ---------------------------------------------------------------------

BOOL ORVText::ReceiveAction(ORVObjectAction* action, ORVActionContext& context) {
  if (!action) return FALSE;
  namespace A = orv::action;
  // Notices broadcast to every object: variables and sounds.
  if (action->actionCode == A::kVariableChanged) {
    VariableChanged(action);
    return TRUE;
  }
  if (action->actionCode == A::kSyncStarted) {
    ORVTextProperties* p = GetTextProperties();
    auto* sync = dynamic_cast<ORVSynchronizationObjectAction*>(action);
    // A step of -1 means that narration is waiting for its sound. Timing starts when that sound
    // reports its start, so the steps are counted from there and not from the request to play.
    if (p && sync && sync->source.Equals(p->narrationSound) && narrationRunning && narrationStep == -1) {
      narrationStep = 0;
      narrationStart = timeGetTime();
      NextSyncStep();
    }
    ORVHotSpot::ReceiveAction(action, context);
    return TRUE;
  }
  if (!(action->target == code)) return FALSE;
  ORVTextProperties* p = GetTextProperties();
  const int32_t unit = p ? p->scrollUnit : 0;
  switch (action->actionCode) {
    case A::kShowObject:
    case A::kHideObject:
      if (HasScrollBar() && gORVApp) {
        // The scroll bar is a separate object, so showing or hiding the text has to be passed on
        // to it. The view and page codes are this text's own.
        auto* forward = new ORVObjectAction;
        forward->target = p->scrollBar;
        forward->actionCode = action->actionCode;
        forward->viewCode = viewCode;
        forward->pageCode = pageCode;
        gORVApp->PostAction(0, forward, nullptr);
      }
      return ORVHotSpot::ReceiveAction(action, context);
    case A::kLeftDown:
    case A::kLeftUp:
    case A::kLeftDoubleClick:
    case A::kRightDown:
    case A::kRightUp:
    case A::kRightDoubleClick:
    case A::kMouseMove: {
      auto* pointer = dynamic_cast<ORVGraphicalObjectAction*>(action);
      // A text with links takes every pointer action it is shown.
      const BOOL links = pointer && HasLinks() ? HandleLinks(pointer) : FALSE;
      // Each handler runs and its answer is kept before the three are combined; calling them
      // inside the || would skip the later ones after the first success.
      const BOOL field = FieldPointerAction(pointer);
      const BOOL base = ORVHotSpot::ReceiveAction(action, context);
      return links || field || base;
    }
    case A::kMouseMoveAfter:
      if (!HasLinks()) return ORVHotSpot::ReceiveAction(action, context);
      // The cursor changes only while the pointer is inside the hot spot, but the action counts as
      // handled either way.
      if (auto* pointer = dynamic_cast<ORVGraphicalObjectAction*>(action))
        if (ORVHotSpot::HitTest(pointer->x, pointer->y)) overLink ? ShowPressedCursor() : ShowHoverCursor();
      return TRUE;
    case A::kFocusLost:
      // However it ends, a field that loses the focus keeps no caret.
      if (p && p->IsEntryField()) FieldFocusLost();
      return TRUE;
    case A::kKeyDown:
    case A::kKeyUp:
    case A::kCharacter: {
      // As with the pointer, the base sees the key even when the field has used it.
      const BOOL field = FieldKeyAction(action);
      const BOOL base = ORVHotSpot::ReceiveAction(action, context);
      return field || base;
    }
    case A::kPlay: StartNarration(); return TRUE;
    case A::kStop: StopNarration(); return TRUE;
    case A::kLineUp:
    case A::kBarLineUp: LineUp(); return TRUE;
    case A::kLineDown:
    case A::kBarLineDown: LineDown(); return TRUE;
    case A::kPageUp:
    case A::kBarPageUp: PageUp(); return TRUE;
    case A::kPageDown:
    case A::kBarPageDown: PageDown(); return TRUE;
    case A::kPreviousParagraph:
    case A::kBarParagraphUp: PreviousParagraph(); return TRUE;
    case A::kNextParagraph:
    case A::kBarParagraphDown: NextParagraph(); return TRUE;
    case A::kBarArrowUp:
      // A bar's arrow moves by the unit set in the properties, falling back to lines, whereas the
      // line, page and paragraph actions above have a fixed step.
      unit == ORVTextProperties::kScrollParagraph ? PreviousParagraph()
      : unit == ORVTextProperties::kScrollPage    ? PageUp()
                                                  : LineUp();
      return TRUE;
    case A::kBarArrowDown:
      unit == ORVTextProperties::kScrollParagraph ? NextParagraph()
      : unit == ORVTextProperties::kScrollPage    ? PageDown()
                                                  : LineDown();
      return TRUE;
    case A::kNextSyncStep: NextSyncStep(); return TRUE;
    case A::kScrollToTop: ScrollToLine(0); return TRUE;
    case A::kScrollToBottom: ScrollToLine(GetLineCount() - 1); return TRUE;
    case A::kScrollToLine: ScrollToLine(action->extraValue); return TRUE;
    case A::kBarThumbMoved:
      // An action of another type moves nothing but still counts as handled.
      if (auto* scroll = dynamic_cast<ORVScrollbarObjectAction*>(action)) ApplyThumbPosition(scroll->position);
      return TRUE;
    default: return ORVHotSpot::ReceiveAction(action, context);
  }
}

// ---- the player's class ----------------------------------------------------------

ORVPlayerText::ORVPlayerText(const ORVPlayerText& source) : ORVText(source) {
  // The base copy leaves the properties out, so they are copied here; without them a clone would
  // have no content to apply.
  properties.CopyFrom(source.properties);
}

// Returns a new object that belongs to the caller and still has to be attached before it has a box
// or a layout of its own.
ORVObject* ORVPlayerText::Clone() const { return new ORVPlayerText(*this); }
