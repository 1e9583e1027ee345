// KZAutoPtr and KZAutoArrayPtr: sole owners of one object or one array whose
// destructors never let an exception out.
#pragma once

#include "library/exception.h"

template <typename T>
class KZAutoPtr {
 public:
  explicit KZAutoPtr(T* pointer = nullptr) : p(pointer) {}
  KZAutoPtr(const KZAutoPtr&) = delete;
  KZAutoPtr& operator=(const KZAutoPtr&) = delete;

  // A pointee's destructor may throw; nothing leaves this one.
  virtual ~KZAutoPtr() {
    try {
      Reset();
    } catch (ORVException* e) {
      delete e;
    } catch (...) {
    }
  }

  T* Get() const { return p; }
  T* operator->() const { return p; }
  T& operator*() const { return *p; }

  // Hands ownership to the caller.
  T* Release() {
    T* q = p;
    p = nullptr;
    return q;
  }

  virtual void Reset() {
    T* q = p;
    p = nullptr;
    delete q;
  }

  // Deletes the old pointee and takes the new one.
  void Reset(T* pointer) {
    if (pointer == p) return;
    Reset();
    p = pointer;
  }

 protected:
  T* p;
};

template <typename T>
class KZAutoArrayPtr : public KZAutoPtr<T> {
 public:
  explicit KZAutoArrayPtr(T* pointer = nullptr) : KZAutoPtr<T>(pointer) {}

  ~KZAutoArrayPtr() override {
    try {
      Reset();
    } catch (ORVException* e) {
      delete e;
    } catch (...) {
    }
  }

  void Reset() override {
    T* q = this->p;
    this->p = nullptr;
    delete[] q;
  }
  using KZAutoPtr<T>::Reset;
};
