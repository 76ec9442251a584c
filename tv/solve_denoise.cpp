#include "tv/solve_denoise.h"

#include <algorithm>
#include <cmath>

#include "core/work_storage.h"
#include "tv/ball_scale_norm.h"
#include "tv/denoise_constant.h"
#include "tv/denoise_sweep.h"

// The plain order of steps per iteration is tv_pass, the dual value, the
// stopping test, y, acc, z, the blend. Here one fused sweep per iteration
// does the blend of the previous iteration into u (column by column, one
// column ahead of the TV terms) and then everything that needs only u and
// the gradient: tv, the dual sums, tmp, acc and their norms. The stopping
// test follows the sweep; the scales of y and z need the whole norms, so
// they wait for the next sweep (or a last blend-only pass). When the test
// ends the solve, u already holds the evaluated iterate, and the tmp and acc
// written ahead are discarded with the work storage. The first iterate is f:
// the first sweep reads f itself, and u, which every blend writes whole, is
// copied from f only when the solve ends before any blend.

solve_status solve_denoise(double* u, const double* f, double alpha, double tol,
                           double L, double eps, std::int32_t M, std::int32_t N,
                           std::int32_t max_iter, double& iterations, double& gap,
                           weight_schedule schedule)
{
    const denoise_kernels& kernels = chosen_kernel_set(denoise_kernel_table()).kernels;
    return solve_denoise_using(kernels, u, f, alpha, tol, L, eps, M, N,
                               max_iter, iterations, gap, schedule);
}

solve_status solve_denoise_using(const denoise_kernels& kernels, double* u, const double* f,
                                 double alpha, double tol, double L, double eps,
                                 std::int32_t M, std::int32_t N, std::int32_t max_iter,
                                 double& iterations, double& gap, weight_schedule schedule)
{
    const std::int32_t n = M * N;

    // When the ball holds a constant image, that constant (the mean of f) is
    // a solution, with no variation and a gap of 0; iterating would only
    // drift away from it, with the quadratic weights without bound. A cap of
    // 0 or less still returns f itself.
    double mean = 0.0;
    if (max_iter > 0 && constant_in_ball(f, n, alpha, mean)) {
        std::fill_n(u, n, mean);
        iterations = 0.0;
        gap = 0.0;
        return solve_ok;
    }

    const double neg_L = -L;
    const std::size_t count = work_count(n);
    // Without TV terms every gradient entry is 0 and only the pixel order
    // matters: sweep the image as one column.
    const bool has_terms = M >= 2 && N >= 2;
    const denoise_shape shape = has_terms ? denoise_shape{M, N}
                                          : denoise_shape{n > 0 ? n : 0, 1};
    const std::size_t columns = denoise_column_doubles(has_terms ? M : 0);

    frame_start();

    // tmp and acc start a few cache lines into their storage, apart from
    // each other and from the caller's images (large allocations all start
    // at the same offset into a page; see column_gap).
    const std::size_t tmp_skip = static_cast<std::size_t>(column_gap(shape.rows)) / 2;
    const std::size_t acc_skip = 3 * tmp_skip;

    // About 2n + M doubles (2n without terms), against 5n + 2 for the
    // step-by-step order.
    double* const tmp_storage = work_alloc(count + tmp_skip);
    // acc starts at +0.0: zeroed storage, which large buffers get without
    // a pass over them.
    double* const acc_storage = work_alloc_zeroed(count + acc_skip);
    denoise_work work{};
    work.tmp = tmp_storage ? tmp_storage + tmp_skip : nullptr;
    work.acc = acc_storage ? acc_storage + acc_skip : nullptr;
    work.columns = work_alloc(columns);
    const bool have_storage = work.tmp && work.acc && work.columns;

    double tv = 0.0;
    double dual = 0.0;
    std::int32_t i = 0;
    if (have_storage) {
        bool u_written = false;
        double A = 0.5;
        double tau = 0.0;
        denoise_blend blend{false, 0.0, 0.0, 0.0, 0.0};
        for (; i < max_iter; ++i) {
            const double a_i = schedule_weight(schedule, i);
            denoise_sums sums;
            kernels.sweep(u, u_written ? u : f, f, work, shape, eps, L, neg_L, a_i, blend,
                          sums);
            u_written = u_written || blend.pending;
            blend.pending = false;
            tv = sums.tv;
            dual = sums.inner - alpha * std::sqrt(sums.grad_sq);
            if (frame_should_stop(tol, tv, dual))
                break;
            blend.s_y = -ball_scale_of_norm(std::sqrt(sums.tmp_sq), alpha, L);
            blend.s_z = -ball_scale_of_norm(std::sqrt(sums.acc_sq), alpha, L);
            frame_advance(schedule, i, A, tau);
            blend.tau = tau;
            blend.complement = 1.0 - tau;
            blend.pending = true;
        }
        // The cap ended the loop: the last iteration's blend is still due.
        if (blend.pending) {
            kernels.blend(u, f, work.tmp, work.acc, n, blend);
            u_written = true;
        }
        // The solve ended at f (max_iter 0, or stopped at the first test).
        if (!u_written)
            frame_copy_image(u, f, n);
    }

    work_release(work.columns);
    work_release(acc_storage);
    work_release(tmp_storage);
    const bool interrupted = frame_finish();
    return frame_results(have_storage, interrupted, i, tv, dual, iterations, gap);
}
