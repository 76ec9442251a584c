/*
 * Sums, over every voxel, the length of the vector of weighted forward differences to the next
 * row, column and slice, and builds the gradient of that sum in grad. One sweep does both: a
 * voxel's differences give its length, and each difference divided by that length is then
 * scattered to the two voxels it joins. A difference that would leave the volume is absent, so
 * voxels on the far faces have shorter terms.
 */
#include "tests/reference/ref_tv_pass3.h"

#include <cmath>

double ref_tv_pass3(const double* u, std::int32_t M, std::int32_t N, std::int32_t P,
                    const axis_weights& w, double eps, double* grad)
{
    const std::int64_t n = volume_voxels(M, N, P);
    for (std::int64_t p = 0; p < n; ++p)
        grad[p] = 0.0;
    double tv = 0.0;
    if (n <= 0)
        return tv;
    // Widened before the product, so that a large slice does not overflow 32 bits.
    const std::int64_t MN = static_cast<std::int64_t>(M) * N;
    for (std::int32_t l = 0; l < P; ++l)
        for (std::int32_t j = 0; j < N; ++j)
            for (std::int32_t k = 0; k < M; ++k) {
                const std::int64_t p = k + j * static_cast<std::int64_t>(M) + l * MN;
                const bool has_r = k < M - 1;
                const bool has_c = j < N - 1;
                const bool has_s = l < P - 1;
                double d_r = 0.0, d_c = 0.0, d_s = 0.0;
                if (has_r)
                    d_r = (u[p + 1] - u[p]) * w.r;
                if (has_c)
                    d_c = (u[p + M] - u[p]) * w.c;
                if (has_s)
                    d_s = (u[p + MN] - u[p]) * w.s;
                // The squares of the present differences, left to right.
                bool any = false;
                double s = 0.0;
                if (has_r) {
                    s = d_r * d_r;
                    any = true;
                }
                if (has_c) {
                    s = any ? s + d_c * d_c : d_c * d_c;
                    any = true;
                }
                if (has_s) {
                    s = any ? s + d_s * d_s : d_s * d_s;
                    any = true;
                }
                const double mag = any ? std::sqrt(s) : 0.0;
                tv = tv + mag;
                // Only the divisor is raised to eps; tv has taken the true length. With eps 0.001
                // a flat voxel gives 0 / 0.001 = 0, not 0 / 0. A NaN mag fails the comparison and
                // so reaches grad.
                const double den = (mag < eps) ? eps : mag;
                if (has_r) {
                    double g = d_r / den;
                    // The weight enters a second time by the chain rule: with w.r = 2 and a lone
                    // row step of 1.5, d_r and mag are 3 and g is 1 * 2 = 2.
                    g = g * w.r;
                    grad[p + 1] = grad[p + 1] + g;
                    grad[p] = grad[p] - g;
                }
                if (has_c) {
                    double g = d_c / den;
                    g = g * w.c;
                    grad[p + M] = grad[p + M] + g;
                    grad[p] = grad[p] - g;
                }
                if (has_s) {
                    double g = d_s / den;
                    g = g * w.s;
                    grad[p + MN] = grad[p + MN] + g;
                    grad[p] = grad[p] - g;
                }
            }
    return tv;
}
