/*
 * Steps one shared state; from the initial 1 the first value is 41 (2745024 >> 16).
 */
#include "platform/crt/rand.h"

#include <cstdint>

namespace {
uint32_t g_state = 1;
}

namespace orv::crt {

int rand() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 0x7FFF);
}

void srand(unsigned int seed) { g_state = seed; }

}  // namespace orv::crt
