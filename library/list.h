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

// The cursors, counts and node ownership both lists share; Node holds value
// and next.
template <typename T, typename Node, int N>
class Chain : public KZListBase {
  static_assert(N > 0, "a list needs at least one cursor");

 public:
  int32_t AcquireCursor(int32_t* index) override {
    for (int32_t i = 0; i < N; ++i) {
      if (!inUse[i]) {
        inUse[i] = true;
        cursor[i] = nullptr;
        *index = i;
        AddUser();
        return i;
      }
    }
    return N;
  }
  void ReleaseCursor(int32_t index) override {
    if (!Valid(index) || !inUse[index]) return;
    inUse[index] = false;
    cursor[index] = nullptr;
    RemoveUser();
  }
  void AddUser() override { ++users; }
  void RemoveUser() override { --users; }

  bool FirstAt(T& out, int32_t i) { return Start(out, i, head); }

  bool NextAt(T& out, int32_t i) {
    if (!Valid(i)) return false;
    if (cursor[i]) cursor[i] = cursor[i]->next;
    return Here(out, i);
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

  int32_t GetCount() const { return count; }
  bool IsEmpty() const { return head == nullptr; }
  int32_t Users() const { return users; }

 protected:
  Chain() = default;
  ~Chain() = default;
  Chain(const Chain&) = delete;
  Chain& operator=(const Chain&) = delete;

  static bool Valid(int32_t i) { return i >= 0 && i < N; }

  bool Start(T& out, int32_t i, Node* from) {
    if (!Valid(i)) return false;
    cursor[i] = from;
    return Here(out, i);
  }

  bool Here(T& out, int32_t i) {
    if (!cursor[i]) return false;
    out = cursor[i]->value;
    return true;
  }

  Node* head = nullptr;
  Node* cursor[N] = {};
  bool inUse[N] = {};
  int32_t users = 0;
  int32_t count = 0;
};

template <typename T>
struct SingleNode {
  T value;
  SingleNode* next;
};

template <typename T>
struct DoubleNode {
  T value;
  DoubleNode* next;
  DoubleNode* prev;
};

}  // namespace orv::list_detail

template <typename T, int N = 1>
class KZList : public orv::list_detail::Chain<T, orv::list_detail::SingleNode<T>, N> {
  using Base = orv::list_detail::Chain<T, orv::list_detail::SingleNode<T>, N>;
  using Base::head;
  using Base::count;

 public:
  using Node = orv::list_detail::SingleNode<T>;

  KZList() = default;
  // Frees whatever nodes the owner left; the values stay the owner's.
  virtual ~KZList() { this->RemoveAll(); }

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
};

template <typename T, int N = 1>
class KZDoubleList : public orv::list_detail::Chain<T, orv::list_detail::DoubleNode<T>, N> {
  using Base = orv::list_detail::Chain<T, orv::list_detail::DoubleNode<T>, N>;
  using Base::head;
  using Base::cursor;
  using Base::count;

 public:
  using Node = orv::list_detail::DoubleNode<T>;

  KZDoubleList() = default;
  // Frees whatever nodes the owner left; the values stay the owner's.
  virtual ~KZDoubleList() { RemoveAll(); }

  // Inserts v behind the last node holding *after; NULL appends; a value
  // not in the list puts v first.
  void InsertAfter(const T& v, const T* after) {
    Node* n = new Node{v, nullptr, nullptr};
    Node* at = after ? Find(tail, &Node::prev, *after) : tail;
    if (after && !at)
      LinkBefore(n, head);
    else
      LinkAfter(n, at);
    ++count;
  }

  // Inserts v in front of the first node holding *before; NULL prepends; a
  // value not in the list appends v.
  void InsertBefore(const T& v, const T* before) {
    Node* n = new Node{v, nullptr, nullptr};
    Node* at = before ? Find(head, &Node::next, *before) : head;
    if (before && !at)
      LinkAfter(n, tail);
    else
      LinkBefore(n, at);
    ++count;
  }

  // Removes the last node holding v.
  bool Remove(const T& v) {
    Node* n = Find(tail, &Node::prev, v);
    if (!n) return false;
    Unlink(n);
    delete n;
    --count;
    return true;
  }

  void RemoveAll() {
    Base::RemoveAll();
    tail = nullptr;
  }

  bool LastAt(T& out, int32_t i) { return this->Start(out, i, tail); }

  bool PrevAt(T& out, int32_t i) {
    if (!Base::Valid(i)) return false;
    if (cursor[i]) cursor[i] = cursor[i]->prev;
    return this->Here(out, i);
  }

 private:
  // The first node holding v, walking from `from` along `step`.
  static Node* Find(Node* from, Node* Node::*step, const T& v) {
    while (from && !(from->value == v)) from = from->*step;
    return from;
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

  Node* tail = nullptr;
};
