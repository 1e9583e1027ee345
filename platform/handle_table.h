// A table of objects addressed by handles with a generation count, so that a
// stale handle (its slot freed and reused) is recognised and refused.
#pragma once

#include <memory>
#include <vector>

#include "platform/types.h"

namespace orv::platform {

template <typename T, typename Handle>
class HandleTable {
 public:
  Handle Add(std::unique_ptr<T> object) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.push_back(Slot{});
    }
    Slot& slot = slots_[index];
    slot.object = std::move(object);
    return static_cast<Handle>(PackHandle(index, slot.generation));
  }

  // Null for a null, stale or foreign handle.
  T* Get(const void* handle) const {
    uint32_t index, generation;
    if (!UnpackHandle(handle, &index, &generation) || index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[index];
    if (slot.generation != generation) return nullptr;
    return slot.object.get();
  }

  // Frees the object; later uses of the handle fail.
  bool Remove(const void* handle) {
    if (!Get(handle)) return false;
    uint32_t index, generation;
    UnpackHandle(handle, &index, &generation);
    Slot& slot = slots_[index];
    std::unique_ptr<T> gone = std::move(slot.object);
    slot.generation = (slot.generation + 1) & 0x7FFFF;
    free_.push_back(index);
    return true;
  }

  template <typename F>
  void ForEach(F f) const {
    for (uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].object) f(static_cast<Handle>(PackHandle(i, slots_[i].generation)), *slots_[i].object);
  }

 private:
  struct Slot {
    std::unique_ptr<T> object;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

}  // namespace orv::platform
