// Seeded standard normal numbers that are the same bits on every platform:
// a 64-bit integer generator (SplitMix64), Marsaglia's polar method on its
// uniforms, and a logarithm of our own built from + - * / alone. The C
// library's log differs between platforms in the last bit, so it is not
// used.
#pragma once

#include <cstddef>
#include <cstdint>

// The natural logarithm of a positive finite x, to within a few units in
// the last place, from the exponent and an odd series in
// (m - 1)/(m + 1) for the mantissa m in [sqrt(1/2), sqrt(2)).
double plain_log(double x);

// out[0..count) = standard normal numbers of the stream of `seed`; the
// same seed gives the same numbers, and a longer count extends a shorter.
void normal_fill(double* out, std::size_t count, std::uint64_t seed);
