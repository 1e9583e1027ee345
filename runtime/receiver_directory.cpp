/*
 * Finds action receivers by their three-part address in a hash table with linear probing. Adding
 * stores the key and its hash beside the pointer, and growing and removing work from those stored
 * values without asking the receiver again. Removal leaves plain gaps, which the search has to
 * step over.
 */
#include "runtime/receiver_directory.h"

#include "runtime/action_receiver.h"

namespace {

bool SameCode(const ORVObjectCode& a, const ORVObjectCode& b) {
  return a.category == b.category && a.type == b.type && a.number == b.number;
}

// Folds one little-endian field, each byte as a signed 8-bit value.
template <typename T>
void Fold(uint32_t& h, T value) {
  // Shifting is done on the unsigned form, so a negative value brings in no sign bits.
  auto v = static_cast<std::make_unsigned_t<T>>(value);
  for (size_t i = 0; i < sizeof(T); ++i) {
    auto byte = static_cast<int8_t>(static_cast<uint8_t>(v >> (8 * i)));
    // A byte of 0xFF counts as -1: from h = 3 the result is 3 * 2 - 1 = 5. The arithmetic wraps at
    // 32 bits.
    h = h * 2 + static_cast<uint32_t>(static_cast<int32_t>(byte));
  }
}

}  // namespace

bool ORVReceiverDirectory::Key::operator==(const Key& other) const {
  return SameCode(object, other.object) && SameCode(view, other.view) && SameCode(page, other.page);
}

// Starts with 257 slots, the first prime from 256 on.
ORVReceiverDirectory::ORVReceiverDirectory() : size(NextPrime(256)) { slots.resize(static_cast<size_t>(size)); }

// Returns the number itself if it is prime, and 2 for anything smaller.
int32_t ORVReceiverDirectory::NextPrime(int32_t a) {
  if (a < 2) a = 2;
  for (int32_t candidate = a;; ++candidate) {
    bool prime = true;
    for (int32_t d = candidate / 2; d >= 2; --d) {
      if (candidate % d == 0) {
        prime = false;
        break;
      }
    }
    if (prime) return candidate;
  }
}

uint32_t ORVReceiverDirectory::Hash(const Key& key) {
  uint32_t h = 0;
  Fold(h, key.object.category);
  Fold(h, key.view.category);
  Fold(h, key.page.category);
  Fold(h, key.object.type);
  Fold(h, key.view.type);
  Fold(h, key.page.type);
  Fold(h, key.object.number);
  Fold(h, key.view.number);
  Fold(h, key.page.number);
  return h;
}

ORVReceiverDirectory::Key ORVReceiverDirectory::KeyOf(const ORVActionReceiver* receiver) {
  return Key{receiver->code, receiver->GetViewCode(), receiver->GetPageCode()};
}

void ORVReceiverDirectory::Add(ORVActionReceiver* receiver) {
  if (!receiver) return;
  Add(receiver, KeyOf(receiver));
}

void ORVReceiverDirectory::Add(ORVActionReceiver* receiver, const Key& key) {
  if (!receiver) return;
  // Keeps the table about half empty. With 257 slots the limit is 128, so the 129th entry first
  // enlarges the table to 521.
  if (used >= size / 2) Grow();
  Store(receiver, key, Hash(key));
}

// Takes the first free slot from the hash onwards. Equal keys are not rejected; a later one simply
// lands further along.
void ORVReceiverDirectory::Store(ORVActionReceiver* receiver, const Key& key, uint32_t hash) {
  const uint32_t start = hash % static_cast<uint32_t>(size);
  uint32_t i = start;
  while (slots[i].receiver) {
    i = (i + 1) % static_cast<uint32_t>(size);
    if (i == start) return;  // full; cannot happen below half load
  }
  slots[i] = Slot{receiver, key, hash};
  ++used;
}

void ORVReceiverDirectory::Grow() {
  std::vector<Slot> old;
  old.swap(slots);
  size = NextPrime(2 * size);
  slots.assign(static_cast<size_t>(size), Slot{});
  used = 0;
  // The stored hash is placed anew because its remainder changes with the size.
  for (const Slot& s : old)
    if (s.receiver) Store(s.receiver, s.key, s.hash);
}

// An empty slot does not end the search, because a removed entry may have left it in the middle of
// a probe run. A miss therefore visits the whole table.
int32_t ORVReceiverDirectory::IndexOf(const Key& key) const {
  const uint32_t start = Hash(key) % static_cast<uint32_t>(size);
  uint32_t i = start;
  do {
    if (slots[i].receiver && slots[i].key == key) return static_cast<int32_t>(i);
    i = (i + 1) % static_cast<uint32_t>(size);
  } while (i != start);
  return -1;
}

int32_t ORVReceiverDirectory::Remove(ORVActionReceiver* receiver) {
  if (!receiver) return -1;
  // The slot remembers the key the receiver was added with; probing from
  // that key's hash finds the slot met first, as a lookup would.
  const Slot* any = nullptr;
  for (const Slot& s : slots)
    if (s.receiver == receiver) {
      any = &s;
      break;
    }
  if (!any) return -1;
  const uint32_t start = any->hash % static_cast<uint32_t>(size);
  uint32_t i = start;
  do {
    if (slots[i].receiver == receiver) {
      // Later entries are not moved up, which is correct only as long as lookups pass over empty
      // slots.
      slots[i] = Slot{};
      --used;
      return static_cast<int32_t>(i);
    }
    i = (i + 1) % static_cast<uint32_t>(size);
  } while (i != start);
  return -1;
}

ORVActionReceiver* ORVReceiverDirectory::Find(const ORVObjectCode& object, const ORVObjectCode& view,
                                              const ORVObjectCode& page) const {
  int32_t i = IndexOf(Key{object, view, page});
  return i < 0 ? nullptr : slots[static_cast<size_t>(i)].receiver;
}
