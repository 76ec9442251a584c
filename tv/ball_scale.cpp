#include "tv/ball_scale.h"

#include "core/vec_kernels.h"

double ball_scale(const double* v, std::int32_t count, double radius, double L)
{
    const std::int32_t one = 1;
    const double r = vec_norm2(count, v, one) / radius;
    const double divisor = (r < L) ? L : r;
    return 1.0 / divisor;
}
