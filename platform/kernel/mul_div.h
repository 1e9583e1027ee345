// The platform's scaling helper, used wherever a proportion is taken of a
// length: (a * b) / c in 64 bits.
#pragma once

// Rounded half away from zero; -1 when c is 0 or the result does not fit
// in 32 bits.
int MulDiv(int a, int b, int c);
