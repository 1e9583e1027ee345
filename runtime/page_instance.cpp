/*
 * Connects the objects of one page to the view that shows them. Enter marks the page active,
 * stores the view, stops sounds as the page asks and attaches the objects; Start runs them, fires
 * the page's auto-start events and may queue a timed jump; Leave detaches the objects and drops
 * the view. Start takes the view code from the stored view, so Enter must come first. Sizing
 * questions go to the layout manager.
 */
#include "runtime/page_instance.h"

#include "orvfile/resource_manager.h"
#include "runtime/app.h"
#include "runtime/object.h"
#include "runtime/object_action.h"
#include "runtime/page.h"
#include "runtime/time.h"
#include "runtime/view.h"

namespace {
ORVContainerLayout::Factory layoutFactory = nullptr;
}  // namespace

void ORVContainerLayout::SetFactory(Factory factory) { layoutFactory = factory; }

// Never returns null: without a factory, or when the factory answers null, the caller gets a plain
// base layout, which ignores over and copyOf.
ORVContainerLayout* ORVContainerLayout::Make(ORVRecursiveObjectContainer* over, const ORVContainerLayout* copyOf) {
  if (layoutFactory)
    if (ORVContainerLayout* made = layoutFactory(over, copyOf)) return made;
  return new ORVContainerLayout;
}

ORVPageInstance::ORVPageInstance(ORVPage* p) : page(p) { Lock(); }

ORVPageInstance::~ORVPageInstance() {
  DeleteChildren();
  Unlock();
}

ORVObjectCode ORVPageInstance::GetViewCode() { return view ? view->GetViewCode() : ORVObjectCode(0, 0, 0); }

ORVObjectCode ORVPageInstance::GetPageCode() { return page ? page->code : ORVObjectCode(0, 0, 0); }

ORVRect ORVPageInstance::GetPageRect() {
  ORVPageProperties* p = page ? page->GetPageProperties() : nullptr;
  return p ? p->pageRect : ORVRect(0, 0, -1, -1);
}

void ORVPageInstance::ForEachObjectOf(const std::function<bool(ORVObject*)>& f) {
  ORVContainerIterator it(this);
  if (!it.Acquire()) return;
  for (auto* c = First(it.Index(), TRUE, nullptr); c; c = Next(it.Index(), TRUE, nullptr)) {
    // Children that are not ORVObjects are skipped; they do not end the walk.
    if (auto* object = dynamic_cast<ORVObject*>(c))
      if (!f(object)) return;
  }
}

void ORVPageInstance::ForEachObject(const std::function<bool(const ORVObjectCode&)>& f) {
  ForEachObjectOf([&](ORVObject* object) { return f(object->code); });
}

void ORVPageInstance::Enter(ORVView* v) {
  ORVResourceManager* resources = gORVApp ? gORVApp->GetResourceManager() : nullptr;
  if (resources) resources->AddActivePage(GetPageCode());
  view = v;
  if (view) view->InvalidateAll();
  // The sound stops are the page's own, also for a copy. They come before
  // the objects are attached, so the page keeps the sounds it starts itself.
  ORVPageProperties* p = page ? page->GetPageProperties() : nullptr;
  if (p && gORVApp) {
    // Bit 0 stops wave, bit 1 MIDI and bit 2 CD sound: a soundStops of 5 runs the wave and CD
    // stops and skips MIDI.
    static const uint32_t kStops[3] = {orv::action::kStopWave, orv::action::kStopMidi, orv::action::kStopCD};
    for (int bit = 0; bit < 3; ++bit) {
      if (!(p->soundStops & (1u << bit))) continue;
      ORVObjectAction stop;
      stop.target = orv::code::kSoundManager;
      stop.actionCode = kStops[bit];
      stop.viewCode = stop.pageCode = ORVObjectCode(0, 0, 0);
      gORVApp->ExecuteAction(&stop);
    }
  }
  ORVContainerIterator it(this);
  if (it.Acquire())
    for (auto* c = First(it.Index(), FALSE, nullptr); c; c = Next(it.Index(), FALSE, nullptr))
      if (auto* object = dynamic_cast<ORVObject*>(c)) object->Attach(this, 1);
}

void ORVPageInstance::Leave(ORVView*) {
  if (ORVResourceManager* resources = gORVApp ? gORVApp->GetResourceManager() : nullptr) {
    resources->RemoveActivePage(GetPageCode());
    resources->ClearPreloadQueue();
  }
  {
    // The view is still set while the objects detach, so GetView keeps answering them; the block
    // ends the iterator before the pointer is cleared.
    ORVContainerIterator it(this);
    if (it.Acquire())
      for (auto* c = First(it.Index(), FALSE, nullptr); c; c = Next(it.Index(), FALSE, nullptr))
        if (auto* object = dynamic_cast<ORVObject*>(c)) object->Detach(1);
  }
  view = nullptr;
}

// A missing layout manager gives the same answers as the base layout: FALSE, or 0 for the height.
BOOL ORVPageInstance::HasContentHeight() {
  ORVContainerLayout* layout = GetLayoutManager();
  return layout ? layout->HasContentHeight() : FALSE;
}

int32_t ORVPageInstance::GetContentHeight(int32_t width) {
  ORVContainerLayout* layout = GetLayoutManager();
  return layout ? layout->GetContentHeight(width) : 0;
}

BOOL ORVPageInstance::IsWidthStretchable() {
  ORVContainerLayout* layout = GetLayoutManager();
  return layout ? layout->IsWidthStretchable() : FALSE;
}

BOOL ORVPageInstance::IsHeightStretchable() {
  ORVContainerLayout* layout = GetLayoutManager();
  return layout ? layout->IsHeightStretchable() : FALSE;
}

void ORVPageInstance::SetLayoutRect(const ORVRect& rect) {
  // Resize runs before layoutRect changes, so GetLayoutRect still gives the old rectangle during
  // it. The new one is stored even without a layout.
  if (ORVContainerLayout* layout = GetLayoutManager()) layout->Resize(rect);
  layoutRect = rect;
}

void ORVPageInstance::Start() {
  {
    ORVContainerIterator it(this);
    if (it.Acquire())
      for (auto* c = First(it.Index(), FALSE, nullptr); c; c = Next(it.Index(), FALSE, nullptr))
        if (auto* object = dynamic_cast<ORVObject*>(c)) object->Start();
  }
  if (page) page->FireAutoStartEvents(this);
  // Delay and target come from the instance's own properties, so a copy can jump differently from
  // its master; a jumpDelay of -1 means no jump.
  ORVPageProperties* p = GetInstanceProperties();
  if (!p || p->jumpDelay == -1 || !gORVApp) return;
  auto* jump = new ORVPlayerGotoPageAction(orv::action::kGoToPage, p->jumpTarget);
  // Addressed to this view and page, so leaving the page cancels it.
  jump->viewCode = GetViewCode();
  jump->pageCode = GetPageCode();
  gORVApp->PostAction(orv::ClampDelayMs(p->jumpDelay), jump, nullptr);
}
