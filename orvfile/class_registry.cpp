/*
 * Keeps one program-wide list of class codes and factories; registering replaces an equal code,
 * and creation looks the code up first.
 */
#include "orvfile/class_registry.h"

ORVClassRegistry* ORVClassRegistry::Instance() {
  static ORVClassRegistry registry;
  return &registry;
}

void ORVClassRegistry::Register(int16_t category, int16_t type, ORVFactory factory) {
  // Casting through uint16_t keeps a negative category out of the type bits: (-1, 2) gives
  // 0x0002FFFF.
  Entry added{uint32_t(uint16_t(category)) | uint32_t(uint16_t(type)) << 16, factory};
  Entry present;
  if (Find(added.classId, present)) entries.Remove(present);
  entries.Append(added);
}

int32_t ORVClassRegistry::Find(uint32_t classId, Entry& out) {
  KZListCursorGuard guard(entries);
  // A failed Acquire answers 0, just like an absent code.
  if (!guard.Acquire()) return 0;
  Entry e;
  for (bool more = entries.FirstAt(e, guard.Index()); more; more = entries.NextAt(e, guard.Index())) {
    if ((e.classId & 0xFFFF) == (classId & 0xFFFF) && (e.classId >> 16) == (classId >> 16)) {
      out = e;
      return 1;
    }
  }
  return 0;
}

ORVCodedObject* ORVClassRegistry::Create(uint32_t classId, int32_t number) {
  Entry e;
  if (!Find(classId, e) || !e.factory) return nullptr;
  return e.factory(classId, number);
}
