// The directory of action receivers: an open-addressing hash table keyed by
// a receiver's address (own code, view code, page code), so the copies of
// one page object in two views are distinct receivers.
#pragma once

#include <cstdint>
#include <vector>

#include "orvfile/object_code.h"

class ORVActionReceiver;

class ORVReceiverDirectory {
 public:
  struct Key {
    ORVObjectCode object;
    ORVObjectCode view;
    ORVObjectCode page;
    bool operator==(const Key& other) const;
  };

  ORVReceiverDirectory();
  ~ORVReceiverDirectory() = default;
  ORVReceiverDirectory(const ORVReceiverDirectory&) = delete;
  ORVReceiverDirectory& operator=(const ORVReceiverDirectory&) = delete;

  // Enters the receiver under its current address (taken now and kept).
  void Add(ORVActionReceiver* receiver);
  // Enters a receiver under a given address.
  void Add(ORVActionReceiver* receiver, const Key& key);
  // The freed slot index, or -1. Found by identity under the address it was
  // added with, so no virtual call reaches a receiver being destroyed.
  int32_t Remove(ORVActionReceiver* receiver);
  ORVActionReceiver* Find(const ORVObjectCode& object, const ORVObjectCode& view, const ORVObjectCode& page) const;
  int32_t IndexOf(const Key& key) const;

  static int32_t NextPrime(int32_t a);
  static uint32_t Hash(const Key& key);
  static Key KeyOf(const ORVActionReceiver* receiver);

  int32_t GetSize() const { return size; }
  int32_t GetUsed() const { return used; }

 private:
  struct Slot {
    ORVActionReceiver* receiver = nullptr;
    Key key{};
    uint32_t hash = 0;
  };
  void Grow();
  void Store(ORVActionReceiver* receiver, const Key& key, uint32_t hash);

  std::vector<Slot> slots;
  int32_t size;
  int32_t used = 0;
};
