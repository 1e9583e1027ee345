// The node of the publication's object tree: children in drawing order
// (first at the bottom), a parent, a use count, and independent walks over
// the children, flat or over the whole subtree in pre-order, forwards or
// backwards. Walks nest: each borrows a cursor, and a recursive walk borrows
// one more in every container it descends into.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "platform/types.h"

class ORVFile;
class ORVObjectProperties;

class ORVRecursiveObjectContainer {
 public:
  // Cursors a container lends at most at one time; a walk that finds none
  // free answers nothing.
  static constexpr int32_t kMaxCursors = 64;
  // Nesting of the object tree read from a file; deeper children are
  // skipped and counted.
  static constexpr int32_t kMaxReadDepth = 64;

  ORVRecursiveObjectContainer() = default;
  virtual ~ORVRecursiveObjectContainer();
  ORVRecursiveObjectContainer(const ORVRecursiveObjectContainer&) = delete;
  ORVRecursiveObjectContainer& operator=(const ORVRecursiveObjectContainer&) = delete;

  virtual ORVRecursiveObjectContainer* First(int32_t cursor, BOOL recursive, void* pass);
  virtual ORVRecursiveObjectContainer* Next(int32_t cursor, BOOL recursive, void* pass);
  virtual ORVRecursiveObjectContainer* Last(int32_t cursor, BOOL recursive, void* pass);
  virtual ORVRecursiveObjectContainer* Prev(int32_t cursor, BOOL recursive, void* pass);
  virtual void InsertBefore(ORVRecursiveObjectContainer* child, ORVRecursiveObjectContainer* before);
  virtual void InsertAfter(ORVRecursiveObjectContainer* child, ORVRecursiveObjectContainer* after);
  // Flat: the child when it was a direct child, else null. Recursive: the
  // child when it was found anywhere in the subtree, else null.
  virtual ORVRecursiveObjectContainer* Remove(ORVRecursiveObjectContainer* child, BOOL recursive);
  virtual int32_t MoveTo(ORVRecursiveObjectContainer* child, int32_t index);
  virtual int32_t IndexOf(ORVRecursiveObjectContainer* child);
  virtual ORVRecursiveObjectContainer* ChildAt(int32_t index);
  virtual BOOL AcceptsChild(uint32_t) { return FALSE; }
  virtual BOOL Lock();
  virtual void Unlock();
  virtual ORVObjectProperties* GetProperties() { return nullptr; }

  // Reads the child records of the open folder and appends them in file
  // order.
  void ReadChildren(ORVFile& file);

  // Cursor borrowing: the cursor index, or -1 when none is free.
  int32_t AcquireCursor();
  void ReleaseCursor(int32_t cursor);

  ORVRecursiveObjectContainer* GetParent() const { return parent; }
  int32_t GetChildCount() const { return static_cast<int32_t>(children.size()); }
  int32_t GetUseCount() const { return useCount; }
  int32_t GetCursorsInUse() const;
  // A counter that changes whenever a child is linked or unlinked here, and
  // whenever one of the children's own children is: what an index over two
  // levels of the tree checks to know it still holds.
  uint32_t GetTwoLevelVersion() const { return twoLevelVersion; }
  // Removes every child (from the first) and deletes it.
  void DeleteChildren();

 private:
  using Position = std::list<ORVRecursiveObjectContainer*>::iterator;
  struct Cursor {
    bool inUse = false;
    bool positioned = false;
    // Set when the node the cursor stood on was removed: pos is the node
    // after it, which the next step forward answers without moving.
    bool standsBefore = false;
    Position pos;
    ORVRecursiveObjectContainer* descent = nullptr;
    int32_t descentCursor = -1;
    int32_t state = 0;  // 0 not begun, 1 walking, 2 ended
  };

  bool ValidCursor(int32_t c) const { return c >= 0 && c < int32_t(cursors.size()) && cursors[size_t(c)].inUse; }
  // Gives back the cursor borrowed in the descent child, with its chain.
  void DropDescent(Cursor& k);
  // Borrows a cursor in child as k's descent; a child without a free
  // cursor is walked as a leaf.
  void Descend(Cursor& k, ORVRecursiveObjectContainer* child);
  // The child k stands on or, walking recursively, the last node below it.
  ORVRecursiveObjectContainer* LastBelowCurrent(Cursor& k, BOOL recursive, void* pass);
  Position Find(ORVRecursiveObjectContainer* child);
  // Unlinks a child that is being destroyed, without telling anyone.
  void ForgetChild(ORVRecursiveObjectContainer* child);
  void Unlink(Position at);
  void Link(Position before, ORVRecursiveObjectContainer* child);
  void ChildrenChanged();

  std::list<ORVRecursiveObjectContainer*> children;
  std::vector<Cursor> cursors;
  int32_t useCount = 0;
  ORVRecursiveObjectContainer* parent = nullptr;
  uint32_t twoLevelVersion = 0;
};

// Borrows one cursor of a container for a scope.
class ORVContainerIterator {
 public:
  explicit ORVContainerIterator(ORVRecursiveObjectContainer* container) : container(container) {}
  ~ORVContainerIterator();
  ORVContainerIterator(const ORVContainerIterator&) = delete;
  ORVContainerIterator& operator=(const ORVContainerIterator&) = delete;

  bool Acquire();
  void Release();
  int32_t Index() const { return index; }
  bool Held() const { return held; }

 private:
  bool held = false;
  int32_t index = -1;
  ORVRecursiveObjectContainer* container;
};
