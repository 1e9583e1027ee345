// A text object's hypertext links and its narration highlights.
#include "objects/graphical_object.h"
#include "platform/mm/mm.h"
#include "runtime/app.h"
#include "runtime/object_action.h"
#include "runtime/trigger.h"
#include "text/text_object.h"

// ---- links -----------------------------------------------------------------------

void ORVText::ApplyStateStyle(ORVHypertextLink& link) {
  ORVTextProperties* p = GetTextProperties();
  if (!p) return;
  // The normal style also serves kNormal and any state the switch doesn't name.
  const TextStyle* style = &p->normalLinkStyle;
  switch (link.state) {
    case ORVHypertextLink::kInert: style = &p->inertLinkStyle; break;
    case ORVHypertextLink::kHover: style = &p->hoverLinkStyle; break;
    case ORVHypertextLink::kPressed: style = &p->pressedLinkStyle; break;
    default: break;
  }
  // Effects are keyed by tag, so the old state's effect comes off before the new one goes on: a
  // link going from hover to pressed carries pressedLinkStyle instead of both.
  RemoveTagEffect(int32_t(link.tagId));
  AddTagEffect(int32_t(link.tagId), *style);
  if (IsVisible()) Invalidate();
}

// The mouse code and the modifiers are or-ed into one trigger, and the link's event map is asked
// for its matches by rank until it answers -1. With two matches, n = 0 and n = 1 each fire an
// event and n = 2 ends the loop. An empty event slot is skipped without ending the search.
void ORVText::FireLinkTrigger(ORVHypertextLink& link, int32_t mouseCode, int32_t modifiers) {
  ORVMouseTrigger trigger(static_cast<int16_t>(mouseCode | modifiers));
  for (int32_t n = 0;; ++n) {
    const int16_t index = link.eventMap.FindMatch(trigger, n);
    if (index == -1) return;
    if (ORVEvent* event = link.events.At(index)) event->Fire();
  }
}

// Runs one pointer action past the links in list order, firing their triggers and moving their
// states. FALSE means there are no properties; TRUE says nothing about whether a link was under
// the pointer.
BOOL ORVText::HandleLinks(ORVGraphicalObjectAction* action) {
  ORVTextProperties* p = GetTextProperties();
  if (!p) return FALSE;
  namespace A = orv::action;
  // The point in the box's coordinates; the rich text adds its origin.
  const ORVPoint point{action->x - rect.left - marginX, action->y - rect.top - marginY};
  int32_t onRun = 0;
  const Run* run = nullptr;
  KZRichText::HitTest(point, &onRun, &run);
  // The page point must also lie on the hot spot itself. Otherwise the tag set stays empty, so a
  // hovered link counts as left even if the text hit test still finds a run.
  const bool inside = ORVHotSpot::HitTest(action->x, action->y) != 0;
  TagSet tags;
  if (inside && onRun && run && run->style) run->style->GetTags(&tags);
  const int32_t modifiers = TriggerModifiers(action->modifiers);
  for (int32_t i = 0; i < p->GetLinkCount(); ++i) {
    ORVHypertextLink& link = *p->GetLink(i);
    const bool on = tags.Contains(int32_t(link.tagId));
    switch (action->actionCode) {
      case A::kLeftDown:
        // An inert link can't be pressed, nor hovered, since entering asks for kNormal. In each of
        // these cases the trigger fires while the link is still in its old state; the state and
        // style follow.
        if (link.state != ORVHypertextLink::kInert && on) {
          FireLinkTrigger(link, kTriggerLeftDown, modifiers);
          link.state = ORVHypertextLink::kPressed;
          ApplyStateStyle(link);
        }
        break;
      case A::kLeftUp:
        // The release looks at the state, not at the pointer. Dragging off a pressed link has
        // already set it back to kNormal in the mouse-move case, so letting go there fires no
        // click.
        if (link.state == ORVHypertextLink::kPressed) {
          FireLinkTrigger(link, kTriggerLeftClick, modifiers);
          link.state = ORVHypertextLink::kHover;
          ApplyStateStyle(link);
        }
        break;
      case A::kLeftDoubleClick: FireLinkTrigger(link, kTriggerLeftDoubleClick, modifiers); break;
      case A::kRightDown: FireLinkTrigger(link, kTriggerRightDown, modifiers); break;
      case A::kRightUp: FireLinkTrigger(link, kTriggerRightClick, modifiers); break;
      case A::kRightDoubleClick: FireLinkTrigger(link, kTriggerRightDoubleClick, modifiers); break;
      case A::kMouseMove:
        // Entering needs kNormal, so further moves over the same link fire nothing until it has
        // been left.
        if (link.state == ORVHypertextLink::kNormal && on) {
          FireLinkTrigger(link, kTriggerEnter, modifiers);
          link.state = ORVHypertextLink::kHover;
          overLink = 1;
          ApplyStateStyle(link);
        } else if ((link.state == ORVHypertextLink::kHover || link.state == ORVHypertextLink::kPressed) && !on) {
          FireLinkTrigger(link, kTriggerLeave, modifiers);
          link.state = ORVHypertextLink::kNormal;
          overLink = 0;
          ApplyStateStyle(link);
        }
        break;
      default: break;
    }
  }
  return TRUE;
}

// With links, the object's own mouse triggers fire without the hot spot's
// cursor and repeat handling: the links own the cursor.
void ORVText::OnLeftDown(int32_t modifiers) {
  if (!HasLinks()) return ORVHotSpot::OnLeftDown(modifiers);
  FireEvents(ORVMouseTrigger(static_cast<int16_t>(kTriggerLeftDown | modifiers)));
}

void ORVText::OnLeftClick(int32_t modifiers) {
  if (!HasLinks()) return ORVHotSpot::OnLeftClick(modifiers);
  FireEvents(ORVMouseTrigger(static_cast<int16_t>(kTriggerLeftClick | modifiers)));
}

void ORVText::OnRightDown(int32_t modifiers) {
  if (!HasLinks()) return ORVHotSpot::OnRightDown(modifiers);
  FireEvents(ORVMouseTrigger(static_cast<int16_t>(kTriggerRightDown | modifiers)));
}

void ORVText::OnRightClick(int32_t modifiers) {
  if (!HasLinks()) return ORVHotSpot::OnRightClick(modifiers);
  FireEvents(ORVMouseTrigger(static_cast<int16_t>(kTriggerRightClick | modifiers)));
}

void ORVText::OnMouseEnter(int32_t modifiers) { ORVHotSpot::OnMouseEnter(modifiers); }

void ORVText::OnMouseLeave(int32_t modifiers) {
  if (!HasLinks()) return ORVHotSpot::OnMouseLeave(modifiers);
  FireEvents(ORVMouseTrigger(static_cast<int16_t>(kTriggerLeave | modifiers)));
}

BOOL ORVText::HandleMouseMove(ORVGraphicalObjectAction* action) {
  // While the right button holds a text with links, the move is refused here and the hot spot's
  // own move handling doesn't run.
  if (HasLinks() && state == kRightPressed) return FALSE;
  return ORVHotSpot::HandleMouseMove(action);
}

// ---- narration -------------------------------------------------------------------

void ORVText::PostToSound(uint32_t verb) {
  ORVTextProperties* p = GetTextProperties();
  if (!p || !gORVApp) return;
  // The action is allocated because it is posted, with no delay, rather than executed here. It
  // carries this object's view and page codes so that the sound is looked for in the same place.
  auto* action = new ORVSoundObjectAction;
  action->target = p->narrationSound;
  action->actionCode = verb;
  action->viewCode = viewCode;
  action->pageCode = pageCode;
  gORVApp->PostAction(0, action, nullptr);
}

// Clears every narration tag, not just the current one, so callers needn't know which step was
// lit.
void ORVText::RemoveNarrationHighlights() {
  ORVTextProperties* p = GetTextProperties();
  if (!p) return;
  for (int32_t tag : p->narrationTags) RemoveTagEffect(tag);
}

// Leaves narrationStep at -1, which NextSyncStep takes as nothing to show. The step has to become
// 0 before NextSyncStep is called; at -1 that call clears the highlights and ends the run.
void ORVText::StartNarration() {
  ORVTextProperties* p = GetTextProperties();
  if (!p || p->GetNarrationCount() == 0) return;
  if (narrationRunning) {
    narrationRunning = 0;
    RemoveNarrationHighlights();
  }
  PostToSound(orv::action::kPlay);
  narrationStep = -1;
  narrationRunning = 1;
  SetCaret(0);
}

void ORVText::StopNarration() {
  ORVTextProperties* p = GetTextProperties();
  if (!p || p->GetNarrationCount() == 0) return;
  PostToSound(orv::action::kStop);
  // With the flag down, a step action still waiting finds the narration stopped and merely clears
  // up.
  narrationRunning = 0;
  RemoveNarrationHighlights();
  Invalidate();
}

void ORVText::NextSyncStep() {
  ORVTextProperties* p = GetTextProperties();
  const int32_t steps = p ? p->GetNarrationCount() : 0;
  if (steps == 0) return;
  // This is also the normal end: the last step posts one more action and sets the step to -1, so
  // that action arrives here and takes the last highlight off.
  if (!narrationRunning || narrationStep < 0 || narrationStep >= steps) {
    RemoveNarrationHighlights();
    narrationRunning = 0;
    Invalidate();
    return;
  }
  const int32_t step = narrationStep;
  if (step > 0) RemoveTagEffect(p->narrationTags[size_t(step - 1)]);
  const int32_t tag = p->narrationTags[size_t(step)];
  AddTagEffect(tag, p->narrationHighlightStyle);
  // The selection is just a way to find where the tagged text starts. It is dropped at once,
  // before scrolling there, and a tag that selects nothing leaves the scroll position alone.
  if (SelectTaggedRange(tag)) {
    int32_t start = 0, end = 0;
    GetSelection(&start, &end);
    ClearSelection();
    EnsureVisible(start);
  }
  Invalidate();
  if (gORVApp) {
    auto* next = new ORVObjectAction;
    next->target = code;
    next->actionCode = orv::action::kNextSyncStep;
    next->viewCode = viewCode;
    next->pageCode = pageCode;
    // On the wrapping millisecond clock; a step already due goes at once.
    const int32_t delay = int32_t(narrationStart + uint32_t(p->narrationTimes[size_t(step)]) - timeGetTime());
    gORVApp->PostAction(uint32_t(delay > 0 ? delay : 0), next, nullptr);
  }
  narrationStep = step + 1 < steps ? step + 1 : -1;
}
