// Bit-level comparison of doubles for the tests: the solvers promise exact
// results, so equal values are not enough (NaN, -0).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

inline bool same_bits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline bool same_bits(const double* a, const double* b, std::size_t n)
{
    return n == 0 || std::memcmp(a, b, n * sizeof(double)) == 0;
}

inline bool same_bits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && same_bits(a.data(), b.data(), a.size());
}

// The bit pattern of x.
inline std::uint64_t bit_pattern(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// FNV-1a, the tests' form of a recorded result: a hash begun at
// fnv1a_basis takes in one 64-bit pattern at a time, eight bytes from the
// least significant up, so that a record does not depend on the byte order.
const std::uint64_t fnv1a_basis = 0xcbf29ce484222325ULL;

inline std::uint64_t fnv1a_add(std::uint64_t hash, std::uint64_t bits)
{
    for (int k = 0; k < 8; ++k) {
        hash ^= (bits >> (8 * k)) & 0xff;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// The hash of the values' bit patterns, in order.
inline std::uint64_t fnv1a_of(const std::vector<double>& values)
{
    std::uint64_t hash = fnv1a_basis;
    for (double x : values)
        hash = fnv1a_add(hash, bit_pattern(x));
    return hash;
}
