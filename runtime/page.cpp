/*
 * Reads a page's properties, keeps its objects loaded while it is in use, and hands instances of
 * it to views. Showing a page takes a lock, which for a player page has the page manager load the
 * objects on the first use, then picks an instance without a view or clones a new one. Releasing
 * it from the view undoes this and gives the lock back, so the two calls must pair up. Both work
 * on the shared instance list, whose first entry is the page itself, and on the use count.
 */
#include "runtime/page.h"

#include <algorithm>

#include "orvfile/compiled_file.h"
#include "orvfile/record_reader.h"
#include "orvfile/resource_manager.h"
#include "runtime/app.h"
#include "runtime/chapter.h"
#include "runtime/object_action.h"
#include "runtime/page_manager.h"
#include "runtime/publication.h"
#include "runtime/resource_object.h"
#include "runtime/trigger.h"
#include "runtime/view.h"

void ORVPageProperties::Read(ORVFile& file) {
  ORVRecordReader reader(file);
  windowColour = reader.I32Or(-1);
  pageRect.left = reader.I32();
  pageRect.top = reader.I32();
  pageRect.right = reader.I32();
  pageRect.bottom = reader.I32();
  reader.String(name);
  reader.Require();
  jumpDelay = reader.I32Or(-1);
  // The target is asked for only when a delay was read; with -1, stored or defaulted, it becomes
  // 0, 0, 0 and the reader is left where it stands.
  jumpTarget = jumpDelay != -1 ? reader.CodeOr(ORVObjectCode(0, 0, 0)) : ORVObjectCode(0, 0, 0);
  inTransition.Read(file);
  outTransition.Read(file);
  soundStops = reader.U8Or(0);
  events.Read(file);
  eventMap.Read(file);
}

ORVObjectProperties* ORVPageProperties::Clone() const { return CloneProperties(*this); }

void ORVPageProperties::CopyFrom(const ORVObjectProperties& other) {
  auto* o = dynamic_cast<const ORVPageProperties*>(&other);
  // Properties of another class, or this same object, leave everything unchanged.
  if (!o || o == this) return;
  windowColour = o->windowColour;
  pageRect = o->pageRect;
  name = o->name;
  inTransition.Assign(o->inTransition);
  outTransition.Assign(o->outTransition);
  jumpDelay = o->jumpDelay;
  jumpTarget = o->jumpTarget;
  soundStops = o->soundStops;
  events.CopyFrom(o->events);
  eventMap.CopyFrom(o->eventMap);
}

ORVObjectProperties* ORVPlayerPage::ORVPlayerPageProperties::Clone() const { return CloneProperties(*this); }

ORVPage::ORVPage(uint32_t classId, int32_t number) : ORVFileObject(classId, number), ORVPageInstance(this) {
  // The page is its own first instance, so a search for a free instance meets it before any copy.
  instances.push_back(this);
}

ORVPage::~ORVPage() {
  if (gORVApp)
    if (ORVPageManager* manager = gORVApp->GetPageManager()) manager->ForgetPage(this);
  // Copies are owned here, but the list also holds the page itself, which is already being
  // destroyed and must be skipped.
  for (ORVPageInstance* instance : instances)
    if (instance != this) delete instance;
  instances.clear();
}

void ORVPage::OpenOwnFolder(ORVFolderScope& scope) { scope.Open(code, 8, 0, 1, 1); }

BOOL ORVPage::LockPage() {
  ++useCount;
  return TRUE;
}

void ORVPage::UnlockPage() {
  if (useCount > 0) --useCount;
}

void ORVPage::LoadObjects(ORVFile& file) {
  ORVFolderScope scope(&file);
  OpenOwnFolder(scope);
  ReadChildren(file);
  scope.Close();
}

void ORVPage::UnloadObjects() { DeleteChildren(); }

ORVPublication* ORVPage::FindPublication() {
  for (ORVRecursiveObjectContainer* c = GetParent(); c; c = c->GetParent())
    if (auto* publication = dynamic_cast<ORVPublication*>(c)) return publication;
  return nullptr;
}

// The lock comes first because a new copy clones the master's children, which must be loaded by
// then. With the master already in one view, a request for a second finds no free instance and
// adds a copy; forceNew adds one even when the master is free.
BOOL ORVPage::ShowInView(ORVView* view, bool forceNew) {
  if (!view || !LockPage()) return FALSE;
  ORVPageInstance* instance = nullptr;
  if (!forceNew)
    for (ORVPageInstance* i : instances)
      if (!i->GetView()) {
        instance = i;
        break;
      }
  if (!instance) {
    instance = new ORVPageInstanceCopy(this);
    instances.push_back(instance);
  }
  view->SetPage(instance);
  instance->Enter(view);
  // The instance's own events, so two instances never share addresses.
  if (ORVPageProperties* p = instance->GetInstanceProperties()) p->events.BindToPageInstance(instance);
  view->EnterPage();
  return TRUE;
}

BOOL ORVPage::ReleaseFromView(ORVView* view) {
  ORVPageInstance* instance = nullptr;
  // A null view would match an instance that is in no view, so the check after the loop tests the
  // view as well.
  for (ORVPageInstance* i : instances)
    if (i->GetView() == view) {
      instance = i;
      break;
    }
  // Not shown there: nothing was locked for it either.
  if (!instance || !view) return TRUE;
  instance->Leave(view);
  view->LeavePage(instance);
  // Only a copy is deleted; the master stays listed for the next view.
  if (instances.size() > 1 && instance != static_cast<ORVPageInstance*>(this)) {
    instances.erase(std::find(instances.begin(), instances.end(), instance));
    delete instance;
  }
  // Last, because dropping the final use lets the page manager release the page.
  UnlockPage();
  return TRUE;
}

ORVString ORVPage::GetName() {
  ORVPageProperties* p = GetPageProperties();
  return p ? p->name : ORVString();
}

uint32_t ORVPage::GetWindowColour() {
  ORVPageProperties* p = GetPageProperties();
  // -1 falls through to the publication's colour, found only when the parent is a chapter directly
  // inside a publication; otherwise the answer is 0.
  if (p && p->windowColour != -1) return static_cast<uint32_t>(p->windowColour);
  auto* chapter = dynamic_cast<ORVChapter*>(GetParent());
  auto* publication = chapter ? dynamic_cast<ORVPublication*>(chapter->GetParent()) : nullptr;
  return publication ? publication->GetWindowColour() : 0;
}

ORVFX* ORVPage::CreateInTransition(ORVDrawingSurface* surface, ORVView* view) {
  ORVFXManager* manager = gORVApp ? gORVApp->GetFXManager() : nullptr;
  ORVPageProperties* p = GetPageProperties();
  if (!manager || !p) return nullptr;
  return manager->CreateEffect(p->inTransition, surface, nullptr, view ? view->GetDrawingSurface() : nullptr);
}

ORVFX* ORVPage::CreateOutTransition(ORVDrawingSurface* surface, ORVView* view) {
  ORVFXManager* manager = gORVApp ? gORVApp->GetFXManager() : nullptr;
  ORVPageProperties* p = GetPageProperties();
  if (!manager || !p) return nullptr;
  return manager->CreateEffect(p->outTransition, surface, nullptr, view ? view->GetDrawingSurface() : nullptr);
}

void ORVPage::PreloadNextPage() {
  ORVPublication* publication = FindPublication();
  ORVPage* next = nullptr;
  ORVResourceManager* resources = gORVApp ? gORVApp->GetResourceManager() : nullptr;
  if (publication && publication->NextPage(code, &next) && next) {
    // Depth 2 reaches three pages: from page A, B registers with 2, C with 1 and D with 0, where
    // the chain stops.
    next->RegisterResourceUse(2);
    if (resources) resources->AddLinkedPage(code, next->code);
  }
  if (resources) resources->RebuildPreloadQueue();
}

void ORVPage::RegisterResourceUse(int32_t depth) {
  // Held during the walk so the objects are there to visit; the catch below gives it back, keeping
  // the count balanced when a registration throws.
  if (!LockPage()) return;
  try {
    ForEachObjectOf([&](ORVObject* object) {
      if (auto* resource = dynamic_cast<ORVResourceObject*>(object)) resource->RegisterPageUse(code);
      return true;
    });
    ORVPublication* publication = FindPublication();
    ORVPage* next = nullptr;
    if (depth > 0 && publication && publication->NextPage(code, &next) && next) next->RegisterResourceUse(depth - 1);
  } catch (...) {
    UnlockPage();
    throw;
  }
  UnlockPage();
}

void ORVPage::FireAutoStartEvents(ORVPageInstance* instance) {
  ORVPageProperties* p = instance ? instance->GetInstanceProperties() : GetPageProperties();
  if (!p) return;
  ORVAutoStartTrigger trigger;
  // Asks for match 0, 1, 2 and so on until -1. An index without an event is passed over and does
  // not end the loop.
  for (int32_t n = 0;; ++n) {
    int16_t index = p->eventMap.FindMatch(trigger, n);
    if (index == -1) return;
    if (ORVEvent* event = p->events.At(index)) event->Fire();
  }
}

ORVPlayerPage::ORVPlayerPage(uint32_t classId, int32_t number)
    : ORVPage(classId, number), layout(ORVContainerLayout::Make(this, nullptr)) {}

// Members are destroyed before base classes, so children left to the base destructor would outlive
// the layout.
ORVPlayerPage::~ORVPlayerPage() {
  // The objects go before the layout that refers to them.
  DeleteChildren();
}

void ORVPlayerPage::Read(ORVFile& file) {
  ORVFolderScope scope(&file);
  OpenOwnFolder(scope);
  properties.Read(file);
  // Needs the page rectangle just read.
  layout->Build(properties.pageRect);
  scope.Close();
}

// Only the step from 0 to 1 asks the manager to load. The count is set after that succeeds, so a
// failed load leaves it at 0 and the next lock tries again.
BOOL ORVPlayerPage::LockPage() {
  if (useCount > 0) {
    ++useCount;
    return TRUE;
  }
  ORVPageManager* manager = gORVApp ? gORVApp->GetPageManager() : nullptr;
  if (manager && !manager->LoadPage(this)) return FALSE;
  useCount = 1;
  return TRUE;
}

void ORVPlayerPage::UnlockPage() {
  if (useCount <= 0) return;
  // The count is already 0 when the manager is told; an unlock without a matching lock returned
  // above.
  if (--useCount == 0 && gORVApp)
    if (ORVPageManager* manager = gORVApp->GetPageManager()) manager->ReleasePage(this);
}

namespace {

// The client area a page's chapter allows; false for a page outside one.
bool ChapterLimit(ORVRecursiveObjectContainer* parent, ORVRect& limit) {
  auto* chapter = dynamic_cast<ORVChapter*>(parent);
  if (!chapter) return false;
  chapter->GetClientRect(limit);
  return true;
}

}  // namespace

// A page exactly as wide as its chapter's client area cannot stretch: 640 in 640 answers FALSE,
// while 600 in 640, or a page outside a chapter, is left to the base class.
BOOL ORVPlayerPage::IsWidthStretchable() {
  ORVRect limit;
  if (ChapterLimit(GetParent(), limit) && limit.ExactWidth() == properties.pageRect.ExactWidth()) return FALSE;
  return ORVPage::IsWidthStretchable();
}

BOOL ORVPlayerPage::IsHeightStretchable() {
  ORVRect limit;
  if (ChapterLimit(GetParent(), limit) && limit.ExactHeight() == properties.pageRect.ExactHeight()) return FALSE;
  return ORVPage::IsHeightStretchable();
}

void ORVPlayerPage::InsertBefore(ORVRecursiveObjectContainer* child, ORVRecursiveObjectContainer* before) {
  ORVPage::InsertBefore(child, before);
  // A child that is not an ORVObject joins the tree but not the layout.
  if (auto* object = dynamic_cast<ORVObject*>(child)) layout->AddObject(object, TRUE);
}

void ORVPlayerPage::InsertAfter(ORVRecursiveObjectContainer* child, ORVRecursiveObjectContainer* after) {
  ORVPage::InsertAfter(child, after);
  if (auto* object = dynamic_cast<ORVObject*>(child)) layout->AddObject(object, TRUE);
}

ORVRecursiveObjectContainer* ORVPlayerPage::Remove(ORVRecursiveObjectContainer* child, BOOL recursive) {
  // In a recursive removal this may be a node from deeper in the subtree; null means nothing was
  // found and the layout is left alone.
  ORVRecursiveObjectContainer* removed = ORVPage::Remove(child, recursive);
  if (removed)
    if (auto* object = dynamic_cast<ORVObject*>(removed)) layout->RemoveObject(object);
  return removed;
}

ORVPageInstanceCopy::ORVPageInstanceCopy(ORVPage* p) : ORVPageInstance(p) {
  // Walks the master's direct children by index until null, so the page must be loaded; children
  // that are not ORVObjects are not cloned.
  for (int32_t i = 0; ORVRecursiveObjectContainer* c = p->ChildAt(i); ++i)
    if (auto* object = dynamic_cast<ORVObject*>(c)) InsertAfter(object->Clone(), nullptr);
  layout.reset(ORVContainerLayout::Make(this, p->GetLayoutManager()));
  properties = std::make_unique<ORVPageProperties>();
  if (ORVPageProperties* source = p->GetPageProperties()) properties->CopyFrom(*source);
  // Comes last, since it uses the rectangle copied from the master's properties.
  layout->Build(properties->pageRect);
}

ORVPageInstanceCopy::~ORVPageInstanceCopy() { DeleteChildren(); }
