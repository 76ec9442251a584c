#include "tv/denoise_constant.h"

#include <cmath>

bool constant_in_ball(const double* f, std::int64_t n, double alpha, double& c)
{
    c = 0.0;
    if (n <= 0)
        return false;
    double sum = 0.0;
    for (std::int64_t p = 0; p < n; ++p)
        sum = sum + f[p];
    c = sum / static_cast<double>(n);
    double sq = 0.0;
    for (std::int64_t p = 0; p < n; ++p) {
        const double d = f[p] - c;
        sq = sq + d * d;
    }
    return alpha >= std::sqrt(sq);
}
