#include "tv/denoise_constant.h"

#include <cmath>

namespace {
// Entries between two looks at the running sum of squares.
constexpr std::int64_t block = 1024;
}

bool constant_in_ball(const double* f, std::int64_t n, double alpha, double& c)
{
    return channel_means_in_ball(f, n, 1, alpha, &c);
}

bool channel_means_in_ball(const double* f, std::int64_t plane, std::int32_t C, double alpha,
                           double* means)
{
    for (std::int32_t k = 0; k < C; ++k)
        means[k] = 0.0;
    if (plane <= 0 || C <= 0)
        return false;
    for (std::int32_t k = 0; k < C; ++k) {
        const double* fk = f + k * plane;
        double sum = 0.0;
        for (std::int64_t p = 0; p < plane; ++p)
            sum = sum + fk[p];
        means[k] = sum / static_cast<double>(plane);
    }

    // The running sum of squares only grows (a square is >= 0 or NaN, and a
    // NaN stays), and so does its square root: once that exceeds alpha, so
    // does r, and the rest of the pass can be left out. Each sum is a chain
    // of dependent additions, which vector code would not shorten.
    double sq = 0.0;
    for (std::int32_t k = 0; k < C; ++k) {
        const double* fk = f + k * plane;
        const double c = means[k];
        for (std::int64_t start = 0; start < plane; start += block) {
            const std::int64_t stop = plane - start > block ? start + block : plane;
            for (std::int64_t p = start; p < stop; ++p) {
                const double d = fk[p] - c;
                sq = sq + d * d;
            }
            if (std::sqrt(sq) > alpha)
                return false;
        }
    }
    return alpha >= std::sqrt(sq);
}
