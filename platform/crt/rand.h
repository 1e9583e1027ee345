// The C runtime's pseudo-random generator as the system relies on it: state
// := state x 214013 + 2531011 (mod 2^32) from 1, value (state >> 16) & 0x7FFF.
// One generator for the whole program, never seeded by the system, so every
// show draws the same sequence. It is kept apart from the host library's
// rand so that no other library can draw from it.
#pragma once

#define ORV_RAND_MAX 0x7FFF

namespace orv::crt {
int rand();
void srand(unsigned int seed);
}  // namespace orv::crt
