/*
 * Searches for the grey image of least total variation whose distance from f is at most alpha.
 * After a check for a constant answer it allocates its work arrays and iterates: TV value and
 * gradient at u, dual value, stop test, then y from the current gradient, z from the accumulated
 * ones, and their blend as the next u. Storage failure skips the loop but still passes through the
 * releases and frame_finish.
 */
#include "tests/reference/ref_solve_denoise.h"

#include <vector>

#include "core/vec_kernels.h"
#include "core/work_storage.h"
#include "tests/reference/ref_tv_pass.h"
#include "tv/ball_scale.h"

solve_status ref_solve_denoise(double* u, const double* f, double alpha, double tol,
                               double L, double eps, std::int32_t M, std::int32_t N,
                               std::int32_t max_iter, double& iterations, double& gap,
                               weight_schedule schedule)
{
    const std::int32_t n = M * N;
    const std::int32_t one = 1;

    // A ball that holds the constant image c, the mean of f, has c as a
    // solution.
    if (max_iter > 0 && n > 0) {
        double sum = 0.0;
        for (std::int32_t p = 0; p < n; ++p)
            sum = sum + f[p];
        const double c = sum / static_cast<double>(n);
        std::vector<double> diff(static_cast<std::size_t>(n));
        for (std::int32_t p = 0; p < n; ++p)
            diff[p] = f[p] - c;
        // For f = {0, 2, 4} the mean is 2 and r is sqrt(8), about 2.83, so alpha = 3 returns {2,
        // 2, 2} without a step.
        const double r = vec_norm2(n, diff.data(), one);
        if (alpha >= r) {
            for (std::int32_t p = 0; p < n; ++p)
                u[p] = c;
            iterations = 0.0;
            gap = 0.0;
            return solve_ok;
        }
    }

    const double neg_L = -L;
    const std::size_t count = work_count(n);

    frame_start();

    double* grad = work_alloc(count);
    double* y = work_alloc(count);
    double* acc = work_alloc(count);
    double* z = work_alloc(count);
    double* tmp = work_alloc(count);
    double* diff_scratch = work_alloc(2);
    // One test covers all six blocks, so nothing is written through a null pointer.
    const bool have_storage = grad && y && acc && z && tmp && diff_scratch;

    double tv = 0.0;
    double dual = 0.0;
    std::int32_t i = 0;
    if (have_storage) {
        for (std::int32_t p = 0; p < n; ++p) {
            acc[p] = 0.0;
            u[p] = f[p];
        }
        double A = 0.5;
        double tau = 0.0;
        for (; i < max_iter; ++i) {
            tv = ref_tv_pass(u, M, N, eps, grad, diff_scratch);
            const double inner = vec_dot(n, grad, one, f, one);
            const double norm = vec_norm2(n, grad, one);
            // The least value of grad . x over the ball around f; the gap is tv minus this.
            dual = inner - alpha * norm;
            if (frame_should_stop(tol, tv, dual))
                break;

            // Gradient-step point: y = f + s * (grad + (-L) u + L f).
            for (std::int32_t p = 0; p < n; ++p)
                tmp[p] = grad[p];
            vec_axpy(n, neg_L, u, one, tmp, one);
            vec_axpy(n, L, f, one, tmp, one);
            // tmp points from u - grad/L back towards f, scaled by L, so the scale is negated.
            double s = -ball_scale(tmp, n, alpha, L);
            for (std::int32_t p = 0; p < n; ++p)
                y[p] = f[p];
            vec_axpy(n, s, tmp, one, y, one);

            const double a_i = schedule_weight(schedule, i);
            // Earlier gradients stay in acc, and z below is built from their whole weighted sum.
            vec_axpy(n, a_i, grad, one, acc, one);

            for (std::int32_t p = 0; p < n; ++p)
                z[p] = f[p];
            s = -ball_scale(acc, n, alpha, L);
            vec_axpy(n, s, acc, one, z, one);

            frame_advance(schedule, i, A, tau);
            frame_blend(u, z, y, tau, n);
        }
    }

    work_release(diff_scratch);
    work_release(tmp);
    work_release(z);
    work_release(acc);
    work_release(y);
    work_release(grad);
    frame_finish();

    // On this path u, iterations and gap have not been written.
    if (!have_storage)
        return solve_no_memory;
    iterations = static_cast<double>(i);
    gap = tv - dual;
    return solve_ok;
}
