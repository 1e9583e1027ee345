// Singly and doubly linked lists with N concurrent iteration cursors, and the
// scoped cursor borrower. A list owns its nodes, never its values: the owner
// of a list of pointers deletes the pointees itself.
#pragma once

#include <cstdint>

class KZListBase {
 public:
  // Takes the lowest free cursor and answers its number; answers N and
  // leaves *index untouched when all are lent out.
  virtual int32_t AcquireCursor(int32_t* index) = 0;
  virtual void ReleaseCursor(int32_t index) = 0;
  virtual void AddUser() = 0;
  virtual void RemoveUser() = 0;

 protected:
  // Lists are never deleted through the base.
  ~KZListBase() = default;
};

// Borrows one cursor of a list for a scope; gives it back on every way out.
class KZListCursorGuard {
 public:
  explicit KZListCursorGuard(KZListBase* l) : list(l) {}
  explicit KZListCursorGuard(KZListBase& l) : list(&l) {}
  KZListCursorGuard(const KZListCursorGuard&) = delete;
  KZListCursorGuard& operator=(const KZListCursorGuard&) = delete;
  ~KZListCursorGuard() {
    if (user) {
      list->RemoveUser();
      user = 0;
    }
    if (held) Release();
  }

  // True when a cursor was taken. Without one the index stays -1, which
  // every walk operation answers with false.
  bool Acquire() {
    if (held || !list) return held != 0;
    int32_t i = -1;
    list->AcquireCursor(&i);
    if (i < 0) return false;
    index = i;
    held = 1;
    return true;
  }

  void Release() {
    if (!held) return;
    list->ReleaseCursor(index);
    held = 0;
    index = -1;
  }

  int32_t Index() const { return index; }
  bool Held() const { return held != 0; }

 private:
  KZListBase* list;
  int32_t held = 0;
  int32_t index = -1;
  int32_t user = 0;
};

namespace orv::list_detail {

// Cursor bookkeeping shared by both lists.
template <int N>
struct Cursors {
  static_assert(N > 0, "a list needs at least one cursor");

  template <typename NodeT>
  int32_t Acquire(int32_t* index, NodeT** cursor) {
    for (int32_t i = 0; i < N; ++i) {
      if (!inUse[i]) {
        inUse[i] = true;
        cursor[i] = nullptr;
        *index = i;
        return i;
      }
    }
    return N;
  }

  static bool Valid(int32_t i) { return i >= 0 && i < N; }

  bool inUse[N] = {};
};

}  // namespace orv::list_detail

template <typename T, int N = 1>
class KZList : public KZListBase {
 public:
  struct Node {
    T value;
    Node* next;
  };

  KZList() = default;
  KZList(const KZList&) = delete;
  KZList& operator=(const KZList&) = delete;
  // Frees whatever nodes the owner left; the values stay the owner's.
  virtual ~KZList() { RemoveAll(); }

  int32_t AcquireCursor(int32_t* index) override {
    int32_t r = slots.Acquire(index, cursor);
    if (r < N) AddUser();
    return r;
  }
  void ReleaseCursor(int32_t index) override {
    if (!slots.Valid(index) || !slots.inUse[index]) return;
    slots.inUse[index] = false;
    cursor[index] = nullptr;
    RemoveUser();
  }
  void AddUser() override { ++users; }
  void RemoveUser() override { --users; }

  void Append(const T& v) {
    Node* n = new Node{v, nullptr};
    Node** link = &head;
    while (*link) link = &(*link)->next;
    *link = n;
    ++count;
  }

  void Prepend(const T& v) {
    head = new Node{v, head};
    ++count;
  }

  // Removes the first node holding v.
  bool Remove(const T& v) {
    for (Node** link = &head; *link; link = &(*link)->next) {
      if ((*link)->value == v) {
        Node* n = *link;
        *link = n->next;
        delete n;
        --count;
        return true;
      }
    }
    return false;
  }

  // Frees every node; the values are not touched.
  void RemoveAll() {
    while (head) {
      Node* n = head;
      head = n->next;
      delete n;
    }
    count = 0;
  }

  bool FirstAt(T& out, int32_t i) {
    if (!slots.Valid(i)) return false;
    cursor[i] = head;
    if (!head) return false;
    out = head->value;
    return true;
  }

  bool NextAt(T& out, int32_t i) {
    if (!slots.Valid(i)) return false;
    if (cursor[i]) cursor[i] = cursor[i]->next;
    if (!cursor[i]) return false;
    out = cursor[i]->value;
    return true;
  }

  int32_t GetCount() const { return count; }
  bool IsEmpty() const { return head == nullptr; }
  int32_t Users() const { return users; }

 private:
  Node* head = nullptr;
  Node* cursor[N] = {};
  orv::list_detail::Cursors<N> slots;
  int32_t users = 0;
  int32_t count = 0;
};

template <typename T, int N = 1>
class KZDoubleList : public KZListBase {
 public:
  struct Node {
    T value;
    Node* next;
    Node* prev;
  };

  KZDoubleList() = default;
  KZDoubleList(const KZDoubleList&) = delete;
  KZDoubleList& operator=(const KZDoubleList&) = delete;
  // Frees whatever nodes the owner left; the values stay the owner's.
  virtual ~KZDoubleList() { RemoveAll(); }

  int32_t AcquireCursor(int32_t* index) override {
    int32_t r = slots.Acquire(index, cursor);
    if (r < N) AddUser();
    return r;
  }
  void ReleaseCursor(int32_t index) override {
    if (!slots.Valid(index) || !slots.inUse[index]) return;
    slots.inUse[index] = false;
    cursor[index] = nullptr;
    RemoveUser();
  }
  void AddUser() override { ++users; }
  void RemoveUser() override { --users; }

  // Inserts v behind the last node holding *after; NULL appends; a value
  // not in the list puts v first.
  void InsertAfter(const T& v, const T* after) {
    Node* n = new Node{v, nullptr, nullptr};
    if (!after) {
      LinkAfter(n, tail);
    } else {
      Node* at = tail;
      while (at && !(at->value == *after)) at = at->prev;
      if (at)
        LinkAfter(n, at);
      else
        LinkBefore(n, head);
    }
    ++count;
  }

  // Inserts v in front of the first node holding *before; NULL prepends; a
  // value not in the list appends v.
  void InsertBefore(const T& v, const T* before) {
    Node* n = new Node{v, nullptr, nullptr};
    if (!before) {
      LinkBefore(n, head);
    } else {
      Node* at = head;
      while (at && !(at->value == *before)) at = at->next;
      if (at)
        LinkBefore(n, at);
      else
        LinkAfter(n, tail);
    }
    ++count;
  }

  // Removes the last node holding v.
  bool Remove(const T& v) {
    for (Node* n = tail; n; n = n->prev) {
      if (n->value == v) {
        Unlink(n);
        delete n;
        --count;
        return true;
      }
    }
    return false;
  }

  void RemoveAll() {
    while (head) {
      Node* n = head;
      head = n->next;
      delete n;
    }
    tail = nullptr;
    count = 0;
  }

  bool FirstAt(T& out, int32_t i) { return Start(out, i, head); }
  bool LastAt(T& out, int32_t i) { return Start(out, i, tail); }

  bool NextAt(T& out, int32_t i) {
    if (!slots.Valid(i)) return false;
    if (cursor[i]) cursor[i] = cursor[i]->next;
    return Here(out, i);
  }

  bool PrevAt(T& out, int32_t i) {
    if (!slots.Valid(i)) return false;
    if (cursor[i]) cursor[i] = cursor[i]->prev;
    return Here(out, i);
  }

  int32_t GetCount() const { return count; }
  bool IsEmpty() const { return head == nullptr; }
  int32_t Users() const { return users; }

 private:
  bool Start(T& out, int32_t i, Node* from) {
    if (!slots.Valid(i)) return false;
    cursor[i] = from;
    return Here(out, i);
  }

  bool Here(T& out, int32_t i) {
    if (!cursor[i]) return false;
    out = cursor[i]->value;
    return true;
  }

  // With at NULL, n goes behind the tail (or becomes the only node).
  void LinkAfter(Node* n, Node* at) {
    if (!at) at = tail;
    if (!at) {
      head = tail = n;
      return;
    }
    n->prev = at;
    n->next = at->next;
    if (at->next)
      at->next->prev = n;
    else
      tail = n;
    at->next = n;
  }

  // With at NULL, n goes in front of the head.
  void LinkBefore(Node* n, Node* at) {
    if (!at) at = head;
    if (!at) {
      head = tail = n;
      return;
    }
    n->next = at;
    n->prev = at->prev;
    if (at->prev)
      at->prev->next = n;
    else
      head = n;
    at->prev = n;
  }

  void Unlink(Node* n) {
    if (n->prev)
      n->prev->next = n->next;
    else
      head = n->next;
    if (n->next)
      n->next->prev = n->prev;
    else
      tail = n->prev;
  }

  Node* head = nullptr;
  Node* tail = nullptr;
  Node* cursor[N] = {};
  orv::list_detail::Cursors<N> slots;
  int32_t users = 0;
  int32_t count = 0;
};
