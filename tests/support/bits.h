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
