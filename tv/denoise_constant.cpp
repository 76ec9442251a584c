#include "tv/denoise_constant.h"

#include <cmath>

namespace {
// Entries between two looks at the running sum of squares.
constexpr std::int64_t block = 1024;
}

bool constant_in_ball(const double* f, std::int64_t n, double alpha, double& c)
{
    c = 0.0;
    if (n <= 0)
        return false;
    double sum = 0.0;
    for (std::int64_t p = 0; p < n; ++p)
        sum = sum + f[p];
    c = sum / static_cast<double>(n);

    // The running sum of squares only grows (a square is >= 0 or NaN, and a
    // NaN stays), and so does its square root: once that exceeds alpha, so
    // does r, and the rest of the pass can be left out. Each sum is a chain
    // of dependent additions, which vector code would not shorten.
    double sq = 0.0;
    for (std::int64_t start = 0; start < n; start += block) {
        const std::int64_t stop = n - start > block ? start + block : n;
        for (std::int64_t p = start; p < stop; ++p) {
            const double d = f[p] - c;
            sq = sq + d * d;
        }
        if (std::sqrt(sq) > alpha)
            return false;
    }
    return alpha >= std::sqrt(sq);
}
