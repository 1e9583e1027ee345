// The last pages a view showed, for going back and forward: 20 entries, the
// oldest dropped when full.
#pragma once

#include <cstdint>

#include "orvfile/object_code.h"
#include "platform/types.h"

class ORVPageHistory {
 public:
  static constexpr int32_t kEntries = 20;

  ORVPageHistory();
  // Forgets whatever lay forward of the cursor.
  void Push(const ORVObjectCode& code);
  BOOL Back(ORVObjectCode& out);
  BOOL Forward(ORVObjectCode& out);

  int32_t GetCursor() const { return cursor; }
  int32_t GetTop() const { return top; }

 private:
  ORVObjectCode entries[kEntries];
  int32_t cursor = -1;
  int32_t top = -1;
};
