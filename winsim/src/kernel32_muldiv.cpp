// MulDiv: the scaling helper kernel32 offers, with its rounding and its failure value.
#include <cstdint>

#include "winsim/win32.h"

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    // Rounded to the nearest, halves away from zero: add half the divisor on the quotient's side.
    const bool negative = (product < 0) != (c < 0);
    const int64_t magnitude = (product < 0 ? -product : product) + (c < 0 ? -static_cast<int64_t>(c) : c) / 2;
    const int64_t quotient = magnitude / (c < 0 ? -static_cast<int64_t>(c) : c);
    const int64_t result = negative ? -quotient : quotient;
    if (result > INT32_MAX || result < INT32_MIN) return -1;
    return static_cast<int>(result);
}
