/*
 * Keeps visited pages in an array: Push writes after the cursor, while Back and Forward move the
 * cursor and copy out the entry it reaches.
 */
#include "graphics/page_history.h"

ORVPageHistory::ORVPageHistory() {
  for (ORVObjectCode& e : entries) e = ORVObjectCode(-1, -1, -1);
}

void ORVPageHistory::Push(const ORVObjectCode& code) {
  if (cursor >= kEntries - 1) {
    // At cursor 19, entry 0 falls out and the cursor stays at 19.
    for (int32_t i = 1; i < kEntries; ++i) entries[i - 1] = entries[i];
    cursor = kEntries - 1;
  } else {
    ++cursor;
  }
  entries[cursor] = code;
  top = cursor;
}

BOOL ORVPageHistory::Back(ORVObjectCode& out) {
  if (cursor < 1) return FALSE;
  --cursor;
  out = entries[cursor];
  return TRUE;
}

BOOL ORVPageHistory::Forward(ORVObjectCode& out) {
  if (cursor >= top) return FALSE;
  ++cursor;
  out = entries[cursor];
  return TRUE;
}
