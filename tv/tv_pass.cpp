#include "tv/tv_pass.h"

#include <cmath>

#include "tv/tv_pass_kernels.h"

kernel_table<tv_pass_fn> tv_pass_kernel_table()
{
    static const kernel_set<tv_pass_fn> sets[] = {
#if defined(PIXTV_HAVE_X86_KERNELS)
        {"avx2", kernel_need::avx2, tv_pass_avx2},
#endif
        {"portable", kernel_need::baseline, tv_pass_portable},
    };
    return kernel_table<tv_pass_fn>{"tv_pass", sets, sizeof sets / sizeof sets[0]};
}

double tv_pass(const double* u, std::int32_t M, std::int32_t N, double eps,
               double* grad, double* diff_scratch)
{
    return chosen_kernel_set(tv_pass_kernel_table()).kernels(u, M, N, eps, grad, diff_scratch);
}

double tv_pass_portable(const double* u, std::int32_t M, std::int32_t N, double eps,
                        double* grad, double* diff_scratch)
{
    const std::int32_t n = M * N;
    for (std::int32_t p = 0; p < n; ++p)
        grad[p] = 0.0;
    double tv = 0.0;
    double& d_row = diff_scratch[0];
    double& d_col = diff_scratch[1];
    for (std::int32_t j = 0; j < N - 1; ++j) {
        for (std::int32_t k = 0; k < M - 1; ++k) {
            const std::int32_t p = k + j * M;
            d_row = u[p + 1] - u[p];
            d_col = u[p + M] - u[p];
            const double mag = std::sqrt(d_row * d_row + d_col * d_col);
            tv = tv + mag;
            // The comparison (not a max) fixes NaN: a NaN mag gives a NaN
            // divisor, a NaN eps leaves mag.
            const double den = (mag < eps) ? eps : mag;
            d_row = d_row / den;
            d_col = d_col / den;
            grad[p + 1] = grad[p + 1] + d_row;
            grad[p] = grad[p] - d_row;
            grad[p + M] = grad[p + M] + d_col;
            grad[p] = grad[p] - d_col;
        }
    }
    return tv;
}
