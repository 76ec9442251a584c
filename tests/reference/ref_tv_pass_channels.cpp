/*
 * Computes the total variation of an image whose channels share one length per pixel, together
 * with its gradient. Each term gathers the row and column differences of the channels in d_row and
 * d_col and takes the root of their joint sum of squares. A second walk over the channels adds
 * each quotient at the neighbour and subtracts it at the base pixel.
 */
#include "tests/reference/ref_tv_pass_channels.h"

#include <cmath>
#include <cstddef>
#include <vector>

double ref_tv_pass_channels(const double* u, std::int32_t M, std::int32_t N, std::int32_t C,
                            double eps, double* grad)
{
    const std::ptrdiff_t plane = static_cast<std::ptrdiff_t>(M) * N;
    const std::ptrdiff_t n = plane * C;
    for (std::ptrdiff_t p = 0; p < n; ++p)
        grad[p] = 0.0;
    std::vector<double> d_row(static_cast<std::size_t>(C));
    std::vector<double> d_col(static_cast<std::size_t>(C));
    double tv = 0.0;
    // Bases stop short of the last row and column, so q + 1 and q + M stay inside the channel's
    // plane. With M or N equal to 1 no term runs and both tv and grad are zero.
    for (std::int32_t j = 0; j < N - 1; ++j) {
        for (std::int32_t k = 0; k < M - 1; ++k) {
            const std::ptrdiff_t p = k + static_cast<std::ptrdiff_t>(j) * M;
            double s = 0.0;
            for (std::int32_t c = 0; c < C; ++c) {
                const std::ptrdiff_t q = p + c * plane;
                d_row[c] = u[q + 1] - u[q];
                d_col[c] = u[q + M] - u[q];
                const double s_c = d_row[c] * d_row[c] + d_col[c] * d_col[c];
                s = (c == 0) ? s_c : s + s_c;
            }
            const double mag = std::sqrt(s);
            tv = tv + mag;
            const double den = (mag < eps) ? eps : mag;
            // A separate loop, because den depends on the differences of all channels.
            for (std::int32_t c = 0; c < C; ++c) {
                const std::ptrdiff_t q = p + c * plane;
                const double r = d_row[c] / den;
                const double cc = d_col[c] / den;
                grad[q + 1] = grad[q + 1] + r;
                grad[q] = grad[q] - r;
                grad[q + M] = grad[q + M] + cc;
                grad[q] = grad[q] - cc;
            }
        }
    }
    return tv;
}
