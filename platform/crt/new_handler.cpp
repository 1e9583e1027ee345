// Replaces the global allocation functions so that a failed request reaches
// the installed handler with its size (the standard new handler gets none).
#include "platform/crt/new_handler.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<_PNH> g_handler{nullptr};

void* Allocate(size_t size) {
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    _PNH handler = g_handler.load();
    if (handler) {
      // A handler that answers nonzero asks for another try.
      if (handler(size)) continue;
      throw std::bad_alloc();
    }
    std::new_handler standard = std::get_new_handler();
    if (!standard) throw std::bad_alloc();
    standard();
  }
}

}  // namespace

_PNH _set_new_handler(_PNH handler) { return g_handler.exchange(handler); }
_PNH _query_new_handler() { return g_handler.load(); }

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }

void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
