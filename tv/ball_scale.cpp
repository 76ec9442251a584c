/*
 * Takes the vector's norm at unit stride, then leaves scaling to ball_scale_of_norm.
 */
#include "tv/ball_scale.h"

#include "core/vec_kernels.h"
#include "tv/ball_scale_norm.h"

double ball_scale(const double* v, std::int32_t count, double radius, double L)
{
    const std::int32_t one = 1;
    return ball_scale_of_norm(vec_norm2(count, v, one), radius, L);
}
