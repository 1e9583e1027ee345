/*
 * Keeps an ordered list of children and lets several walks over it run at once, each through a
 * numbered cursor. A caller acquires a cursor, usually through ORVContainerIterator, steps it with
 * First, Next, Last or Prev, and gives it back. A recursive walk also holds a cursor in the child
 * it has gone down into, which makes a chain of cursors along the branch. Removals pass through
 * Unlink, which repairs the cursors so that a walk survives losing its current child. ReadChildren
 * builds the tree from a file.
 */
#include "runtime/object_container.h"

#include <iterator>
#include <memory>

#include "orvfile/class_registry.h"
#include "orvfile/coded_object.h"
#include "orvfile/compiled_file.h"
#include "orvfile/file_exception.h"

namespace {
// How many ReadChildren calls are running, one inside the other.
int32_t readDepth = 0;

struct DepthStep {
  DepthStep() { ++readDepth; }
  // Counting down in the destructor keeps the depth right when a read throws.
  ~DepthStep() { --readDepth; }
};
}  // namespace

// Cursors still held in children are given back first. The children are not deleted here;
// ORVObject does that in its own destructor.
ORVRecursiveObjectContainer::~ORVRecursiveObjectContainer() {
  for (Cursor& k : cursors)
    if (k.inUse) DropDescent(k);
  // A child deleted while still linked must not leave its parent pointing at it.
  if (parent) parent->ForgetChild(this);
}

// The child's parent pointer is left alone, which suits only a child that is being destroyed.
// Remove is the call for a child that lives on.
void ORVRecursiveObjectContainer::ForgetChild(ORVRecursiveObjectContainer* child) {
  Position p = Find(child);
  if (p != children.end()) Unlink(p);
}

// Free slots are reused before the list grows: with 0 and 2 in use, the answer is 1. Once
// kMaxCursors are in use the answer is -1.
int32_t ORVRecursiveObjectContainer::AcquireCursor() {
  for (size_t i = 0; i < cursors.size(); ++i) {
    if (!cursors[i].inUse) {
      cursors[i] = Cursor();
      cursors[i].inUse = true;
      return static_cast<int32_t>(i);
    }
  }
  if (int32_t(cursors.size()) >= kMaxCursors) return -1;
  cursors.emplace_back();
  cursors.back().inUse = true;
  return static_cast<int32_t>(cursors.size() - 1);
}

void ORVRecursiveObjectContainer::ReleaseCursor(int32_t c) {
  if (!ValidCursor(c)) return;
  // The descent goes first, since clearing the slot would lose the number of the cursor held in
  // the child. The child does the same in turn, which frees the whole chain.
  DropDescent(cursors[size_t(c)]);
  cursors[size_t(c)] = Cursor();
}

int32_t ORVRecursiveObjectContainer::GetCursorsInUse() const {
  int32_t n = 0;
  for (const Cursor& k : cursors) n += k.inUse ? 1 : 0;
  return n;
}

void ORVRecursiveObjectContainer::DropDescent(Cursor& k) {
  if (k.descent) k.descent->ReleaseCursor(k.descentCursor);
  k.descent = nullptr;
  k.descentCursor = -1;
}

// The child's cursor is only acquired, not placed, so the caller returns the child before its
// descendants. If the child has no free cursor, the walk goes on without its subtree.
void ORVRecursiveObjectContainer::Descend(Cursor& k, ORVRecursiveObjectContainer* child) {
  DropDescent(k);
  int32_t d = child ? child->AcquireCursor() : -1;
  if (d < 0) return;
  k.descent = child;
  k.descentCursor = d;
}

// Backward walks give descendants before their parent: for A with children B and C the order is C,
// B, A. A child with nothing below it is returned itself.
ORVRecursiveObjectContainer* ORVRecursiveObjectContainer::LastBelowCurrent(Cursor& k, BOOL recursive, void* pass) {
  ORVRecursiveObjectContainer* child = *k.pos;
  if (!recursive) return child;
  Descend(k, child);
  if (!k.descent) return child;
  ORVRecursiveObjectContainer* r = child->Last(k.descentCursor, recursive, pass);
  return r ? r : child;
}

ORVRecursiveObjectContainer* ORVRecursiveObjectContainer::First(int32_t c, BOOL recursive, void*) {
  if (!ValidCursor(c)) return nullptr;
  Cursor& k = cursors[size_t(c)];
  DropDescent(k);
  if (children.empty()) {
    k.positioned = false;
    return nullptr;
  }
  k.pos = children.begin();
  k.positioned = true;
  k.standsBefore = false;
  ORVRecursiveObjectContainer* child = *k.pos;
  if (recursive) Descend(k, child);
  k.state = 1;
  return child;
}

ORVRecursiveObjectContainer* ORVRecursiveObjectContainer::Next(int32_t c, BOOL recursive, void* pass) {
  if (!ValidCursor(c)) return nullptr;
  // State 0 means the walk has not started or ran off the front, 1 that it is under way, 2 that it
  // ran off the end. From 0, Next begins at the first child.
  if (cursors[size_t(c)].state == 0) {
    Cursor& k = cursors[size_t(c)];
    if (children.empty()) {
      k.state = 2;
      return nullptr;
    }
    k.pos = children.begin();
    k.positioned = true;
    k.standsBefore = false;
    k.state = 1;
  } else {
    cursors[size_t(c)].state = 1;
    if (recursive && cursors[size_t(c)].descent) {
      Cursor& k = cursors[size_t(c)];
      // The child's subtree is used up before this level moves on: with A holding A1, followed by
      // B, the order is A, A1, B.
      if (ORVRecursiveObjectContainer* r = k.descent->Next(k.descentCursor, recursive, pass)) return r;
    }
    Cursor& k = cursors[size_t(c)];
    if (!k.positioned) {
      k.state = 2;
      return nullptr;
    }
    // After a removal the position is already on the following child. Stepping again would skip
    // it: when B is removed from A, B, C, the next answer must be C.
    if (k.standsBefore)
      k.standsBefore = false;
    else
      ++k.pos;
    if (k.pos == children.end()) {
      k.positioned = false;
      k.state = 2;
      DropDescent(k);
      return nullptr;
    }
  }
  Cursor& k = cursors[size_t(c)];
  ORVRecursiveObjectContainer* child = *k.pos;
  if (recursive) Descend(k, child);
  return child;
}

ORVRecursiveObjectContainer* ORVRecursiveObjectContainer::Last(int32_t c, BOOL recursive, void* pass) {
  if (!ValidCursor(c)) return nullptr;
  Cursor& k = cursors[size_t(c)];
  DropDescent(k);
  if (children.empty()) {
    k.positioned = false;
    k.state = 0;
    return nullptr;
  }
  k.pos = std::prev(children.end());
  k.positioned = true;
  k.standsBefore = false;
  k.state = 1;
  return LastBelowCurrent(k, recursive, pass);
}

ORVRecursiveObjectContainer* ORVRecursiveObjectContainer::Prev(int32_t c, BOOL recursive, void* pass) {
  if (!ValidCursor(c)) return nullptr;
  {
    Cursor& k = cursors[size_t(c)];
    k.state = 1;
    // A descent with a state other than 0 still has its container to give. When its own Prev runs
    // out, that container is returned once, and its state 0 then makes the following call step
    // back at this level.
    if (recursive && k.descent && k.descent->ValidCursor(k.descentCursor) &&
        k.descent->cursors[size_t(k.descentCursor)].state != 0) {
      ORVRecursiveObjectContainer* d = k.descent;
      ORVRecursiveObjectContainer* r = d->Prev(k.descentCursor, recursive, pass);
      return r ? r : d;
    }
  }
  Cursor& k = cursors[size_t(c)];
  bool found = false;
  if (k.positioned) {
    // The position is one behind the removed child, so a plain step back is right: with B gone
    // from A, B, C it stands on C and moves to A.
    if (k.standsBefore) k.standsBefore = false;
    if (k.pos != children.begin()) {
      --k.pos;
      found = true;
    }
  }
  if (!found) {
    DropDescent(k);
    k.positioned = false;
    k.state = 0;
    return nullptr;
  }
  return LastBelowCurrent(k, recursive, pass);
}

ORVRecursiveObjectContainer::Position ORVRecursiveObjectContainer::Find(ORVRecursiveObjectContainer* child) {
  for (Position p = children.begin(); p != children.end(); ++p)
    if (*p == child) return p;
  return children.end();
}

void ORVRecursiveObjectContainer::Unlink(Position at) {
  // Cursors are repaired before the erase, while the position can still be read and stepped from.
  // The child's parent pointer is left to the caller.
  for (Cursor& k : cursors) {
    if (!k.inUse) continue;
    if (k.descent == *at) DropDescent(k);
    if (k.positioned && k.pos == at) {
      k.pos = std::next(at);
      k.standsBefore = true;
    }
  }
  children.erase(at);
  ChildrenChanged();
}

void ORVRecursiveObjectContainer::Link(Position before, ORVRecursiveObjectContainer* child) {
  children.insert(before, child);
  ChildrenChanged();
}

void ORVRecursiveObjectContainer::ChildrenChanged() {
  ++twoLevelVersion;
  // A change counts here and one level up, so a container's version covers its children and
  // grandchildren but nothing deeper.
  if (parent) ++parent->twoLevelVersion;
}

void ORVRecursiveObjectContainer::InsertBefore(ORVRecursiveObjectContainer* child,
                                               ORVRecursiveObjectContainer* before) {
  if (!child || child == this) return;
  // A null neighbour means the front, and one that is not a child here means the end. InsertAfter
  // has it the other way round.
  Position at = before ? Find(before) : children.begin();
  Link(at, child);
  child->parent = this;
}

void ORVRecursiveObjectContainer::InsertAfter(ORVRecursiveObjectContainer* child, ORVRecursiveObjectContainer* after) {
  if (!child || child == this) return;
  Position at = children.end();
  if (after) {
    at = children.begin();
    for (auto r = children.rbegin(); r != children.rend(); ++r) {
      if (*r == after) {
        at = r.base();  // the node behind the match
        break;
      }
    }
  }
  Link(at, child);
  child->parent = this;
}

// Direct children are tried before deeper levels. The child is unlinked, not deleted, so it passes
// to the caller.
ORVRecursiveObjectContainer* ORVRecursiveObjectContainer::Remove(ORVRecursiveObjectContainer* child, BOOL recursive) {
  if (!child) return nullptr;
  Position p = Find(child);
  if (p != children.end()) {
    Unlink(p);
    child->parent = nullptr;
    return child;
  }
  if (!recursive) return nullptr;
  for (ORVRecursiveObjectContainer* c : children)
    if (c->Remove(child, TRUE)) return child;
  return nullptr;
}

int32_t ORVRecursiveObjectContainer::MoveTo(ORVRecursiveObjectContainer* child, int32_t index) {
  Position p = Find(child);
  if (p == children.end()) return GetChildCount();
  int32_t old = static_cast<int32_t>(std::distance(children.begin(), p));
  Unlink(p);
  // The index counts without the moved child: moving A to 2 in A, B, C, D gives B, C, A, D. An
  // index out of range means the end.
  if (index < 0 || index >= GetChildCount())
    Link(children.end(), child);
  else
    Link(std::next(children.begin(), index), child);
  return old;
}

int32_t ORVRecursiveObjectContainer::IndexOf(ORVRecursiveObjectContainer* child) {
  int32_t i = 0;
  for (ORVRecursiveObjectContainer* c : children) {
    if (c == child) return i;
    ++i;
  }
  return -1;
}

// Null past the end is what index loops such as those in ORVObject stop on.
ORVRecursiveObjectContainer* ORVRecursiveObjectContainer::ChildAt(int32_t index) {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return *std::next(children.begin(), index);
}

BOOL ORVRecursiveObjectContainer::Lock() {
  ++useCount;
  return TRUE;
}

void ORVRecursiveObjectContainer::Unlock() {
  if (useCount > 0) --useCount;
}

void ORVRecursiveObjectContainer::DeleteChildren() {
  while (!children.empty()) {
    ORVRecursiveObjectContainer* child = children.front();
    // The child is unlinked and loses its parent before the delete, so its destructor does not
    // reach back into this list.
    Unlink(children.begin());
    child->parent = nullptr;
    delete child;
  }
}

void ORVRecursiveObjectContainer::ReadChildren(ORVFile& file) {
  DepthStep step;
  ORVObjectCode id;
  for (int32_t found = file.FindFirstObjectCode(id, 8); found; found = file.FindNextObjectCode(id, 8)) {
    if (id.IsNotSet()) continue;
    // A file nested deeper than any publication needs would exhaust the stack.
    if (readDepth > kMaxReadDepth) {
      file.AddSkipped();
      continue;
    }
    // The pointer owns the object until it is linked, so each early continue, and an exception,
    // destroys it.
    std::unique_ptr<ORVCodedObject> object(ORVClassRegistry::Instance()->Create(id.GetClassId(), id.number));
    auto* fileObject = dynamic_cast<ORVFileObject*>(object.get());
    if (!fileObject) continue;
    if (!ReadChildRecord(*fileObject, file)) continue;
    auto* child = dynamic_cast<ORVRecursiveObjectContainer*>(object.get());
    if (!child) continue;
    InsertAfter(child, nullptr);
    // Ownership passes to this container only after the link is made. Appending keeps the order of
    // the file.
    object.release();
  }
}

ORVContainerIterator::~ORVContainerIterator() {
  try {
    // An exception that left a destructor would end the program, so it stops here.
    Release();
  } catch (...) {
  }
}

bool ORVContainerIterator::Acquire() {
  // A repeated call keeps the cursor already held. After false, Index must not be used for a walk.
  if (held) return true;
  if (!container) return false;
  int32_t i = container->AcquireCursor();
  if (i < 0) return false;
  index = i;
  held = true;
  return true;
}

void ORVContainerIterator::Release() {
  if (!held) return;
  // This is cleared before the call, so the cursor is not released twice even if the call throws.
  held = false;
  container->ReleaseCursor(index);
  index = -1;
}
