#include "tv/solve_denoise3.h"

#include <cmath>
#include <cstddef>

#include "core/work_storage.h"
#include "tv/ball_scale_norm.h"
#include "tv/cache_spacing.h"
#include "tv/denoise3_sweep.h"
#include "tv/denoise_constant.h"
#include "tv/volume.h"

// The plain order of steps per iteration is tv_pass3, the dual value, the
// stopping test, y, acc, z, the blend. Here one fused sweep per iteration
// does the blend of the previous iteration into u (a slice and a column
// ahead of the TV terms) and then everything that needs only u and the
// gradient: tv, the dual sums, tmp, acc and their norms. The stopping test
// follows the sweep; the scales of y and z need the whole norms, so they
// wait for the next sweep (or a last blend-only pass). When the test ends
// the solve, u already holds the evaluated iterate, and the tmp and acc
// written ahead are discarded with the work storage. The first iterate is
// f: the first sweep reads f itself, and u, which every blend writes
// whole, is copied from f only when the solve ends before any blend.

solve_status solve_denoise3(double* u, const double* f, double alpha, double tol, double L,
                            double eps, std::int32_t M, std::int32_t N, std::int32_t P,
                            const double spacing[3], std::int32_t max_iter, double& iterations,
                            double& gap, weight_schedule schedule)
{
    const denoise3_kernels& kernels = chosen_kernel_set(denoise3_kernel_table()).kernels;
    return solve_denoise3_using(kernels, u, f, alpha, tol, L, eps, M, N, P, spacing, max_iter,
                                iterations, gap, schedule);
}

solve_status solve_denoise3_using(const denoise3_kernels& kernels, double* u, const double* f,
                                  double alpha, double tol, double L, double eps,
                                  std::int32_t M, std::int32_t N, std::int32_t P,
                                  const double spacing[3], std::int32_t max_iter,
                                  double& iterations, double& gap, weight_schedule schedule)
{
    const std::int64_t n = volume_voxels(M, N, P);
    if (n < 0)
        return solve_no_memory;
    const double neg_L = -L;
    const axis_weights w = weights_of_spacing(spacing);
    const std::size_t count = static_cast<std::size_t>(n);

    // The constant volume in the ball is a solution (see solve_denoise); a
    // cap of 0 or less still returns f itself.
    double c = 0.0;
    if (max_iter > 0 && constant_in_ball(f, n, alpha, c)) {
        for (std::int64_t p = 0; p < n; ++p)
            u[p] = c;
        iterations = 0.0;
        gap = 0.0;
        return solve_ok;
    }

    frame_start();

    // tmp and acc start a few cache lines into their storage, apart from
    // each other and from the caller's volumes (large allocations all start
    // at the same offset into a page; see column_gap). A volume of one
    // column is one run of voxels, and has no room for it in the storage
    // promised.
    const std::size_t tmp_skip = N > 1 ? static_cast<std::size_t>(column_gap(M)) / 2 : 0;
    const std::size_t acc_skip = 3 * tmp_skip;
    const std::size_t slice = P > 1 ? static_cast<std::size_t>(M) * static_cast<std::size_t>(N)
                                    : 0;

    // 2 n + M N + M doubles (2 n + M for a single slice), plus the spacing,
    // within 2 n + 2 M N; against 5 n for the step-by-step order.
    double* const tmp_storage = work_alloc(count + tmp_skip);
    // acc starts at +0.0: zeroed storage, which large buffers get without a
    // pass over them.
    double* const acc_storage = work_alloc_zeroed(count + acc_skip);
    denoise3_work work{};
    work.tmp = tmp_storage ? tmp_storage + tmp_skip : nullptr;
    work.acc = acc_storage ? acc_storage + acc_skip : nullptr;
    work.left = work_alloc(n > 0 ? static_cast<std::size_t>(M) : 0);
    work.back = work_alloc(slice);
    const bool have_storage = work.tmp && work.acc && work.left && work.back;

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
            kernels.sweep(u, u_written ? u : f, f, work, M, N, P, w, eps, L, neg_L, a_i, blend,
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

    work_release(work.back);
    work_release(work.left);
    work_release(acc_storage);
    work_release(tmp_storage);
    const bool interrupted = frame_finish();
    return frame_results(have_storage, interrupted, i, tv, dual, iterations, gap);
}
