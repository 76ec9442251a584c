#include "tv/solve_inpaint_balls3.h"

#include <cmath>
#include <cstddef>

#include "core/work_storage.h"
#include "tv/ball_scale_norm.h"
#include "tv/cache_spacing.h"
#include "tv/inpaint3_sweep.h"
#include "tv/inpaint_terms.h"
#include "tv/list_runs.h"
#include "tv/mark_runs.h"
#include "tv/solve_frame.h"

// The plain order of steps per iteration is tv_pass3, the dual value, the
// stopping test, y, acc, z, the blend. Here one sweep per iteration does
// the blend of the previous iteration into u (a slice and a column ahead
// of the TV terms), tv_pass3, the update of acc and, entry by entry, every
// running sum over the two lists. The stopping test follows the sweep; the
// scales of y and z need the whole sums, so the blend waits for the next
// sweep (or a last blend-only pass). y and z are never stored: at every
// voxel they follow from u, the gradient, f and acc there, and from a flag
// that says whether the voxel is observed (its data ball's values stand
// over the region's). With lists that both increase strictly the sweep
// takes each voxel's shares of the sums there too (tv/inpaint3_sweep.h);
// other lists (unsorted, or with repeats) keep the plain order of the sums,
// list by list, after a fast tv_pass3. Work storage: 2 M N P doubles and M N P bytes of
// flags, plus a few cache lines of spacing (see column_gap) and at most
// n_region + n_data + 1 doubles of run tables, against 4 M N P + n_region +
// 2 n_data for the plain order. The first iterate is f: the sweeps and the
// first blend read f itself, and u, which every blend writes whole, is
// copied from f only when the solve ends before any blend.

namespace {

// One iteration for lists in any order: the pending blend, tv_pass3 of the
// iterate, acc += a_i grad, then the entries of each list in list order.
void general_sweep(const inpaint3_kernels& kernels, double* u, const double* u_in,
                   const double* f, const std::int32_t* region_idx,
                   const std::int32_t* data_idx, std::int32_t n_region, std::int32_t n_data,
                   const balls3_work& work, std::int32_t M, std::int32_t N, std::int32_t P,
                   std::int64_t n, const axis_weights& w, const inpaint_consts& k,
                   const balls_blend& blend, balls_sums& sums)
{
    if (blend.pending)
        kernels.balls_blend(u, u_in, f, work, n, blend);
    const double* const v = blend.pending ? u : u_in;
    const double* const grad = work.grad;
    double* const acc = work.acc;
    sums = balls_sums{kernels.pass(v, M, N, P, w, k.eps, work.grad), 0.0, 0.0, 0.0, 0.0,
                      0.0, 0.0, 0.0, 0.0};
    for (std::int64_t p = 0; p < n; ++p)
        acc[p] = k.a_i * grad[p] + acc[p];
    for (std::int32_t j = 0; j < n_region; ++j) {
        const std::int32_t r = region_idx[j];
        balls_region_entry(grad[r], v[r], acc[r], k, sums);
    }
    for (std::int32_t j = 0; j < n_data; ++j) {
        const std::int32_t d = data_idx[j];
        balls_data_entry(grad[d], v[d], f[d], acc[d], k, sums);
    }
}

} // namespace

solve_status solve_inpaint_balls3(double* u, const double* f, const std::int32_t* region_idx,
                                  const std::int32_t* data_idx, double data_radius,
                                  double region_radius, double region_centre, double tol,
                                  double L, double eps, std::int32_t M, std::int32_t N,
                                  std::int32_t P, const double spacing[3],
                                  std::int32_t n_region, std::int32_t n_data,
                                  std::int32_t max_iter, double& iterations, double& gap)
{
    const inpaint3_kernels& kernels = chosen_kernel_set(inpaint3_kernel_table()).kernels;
    return solve_inpaint_balls3_using(kernels, u, f, region_idx, data_idx, data_radius,
                                      region_radius, region_centre, tol, L, eps, M, N, P,
                                      spacing, n_region, n_data, max_iter, iterations, gap);
}

solve_status solve_inpaint_balls3_using(const inpaint3_kernels& kernels, double* u,
                                        const double* f, const std::int32_t* region_idx,
                                        const std::int32_t* data_idx, double data_radius,
                                        double region_radius, double region_centre, double tol,
                                        double L, double eps, std::int32_t M, std::int32_t N,
                                        std::int32_t P, const double spacing[3],
                                        std::int32_t n_region, std::int32_t n_data,
                                        std::int32_t max_iter, double& iterations, double& gap)
{
    const std::int64_t n = volume_voxels(M, N, P);
    if (n < 0)
        return solve_no_memory;
    const axis_weights w = weights_of_spacing(spacing);
    const double L_centre = L * region_centre;
    const std::size_t count = static_cast<std::size_t>(n);

    frame_start();

    // grad and acc start a few cache lines into their storage, apart from
    // each other and from the caller's volumes (see column_gap).
    const std::size_t grad_skip = static_cast<std::size_t>(column_gap(M)) / 2;
    const std::size_t acc_skip = 3 * grad_skip;
    double* const grad_storage = work_alloc(count + grad_skip);
    // acc starts at +0.0 and no voxel is flagged: zeroed storage.
    double* const acc_storage = work_alloc_zeroed(count + acc_skip);
    double* const flags = work_alloc_zeroed(work_count_of_bytes(count));
    list_runs region_runs, data_runs;
    double* const run_storage =
        obtain_runs(region_idx, n_region, data_idx, n_data, region_runs, data_runs);
    const bool by_voxel = runs_increasing(region_runs, true) && runs_increasing(data_runs, true);
    balls3_work work{grad_storage ? grad_storage + grad_skip : nullptr,
                     acc_storage ? acc_storage + acc_skip : nullptr,
                     reinterpret_cast<const unsigned char*>(flags)};
    const bool have_storage = work.grad && work.acc && flags && run_storage;

    double tv = 0.0;
    double dual = 0.0;
    std::int32_t i = 0;
    if (have_storage) {
        mark_runs(reinterpret_cast<unsigned char*>(flags), region_runs, data_runs);
        double A = 0.5;
        double tau = 0.0;
        balls_blend blend{false, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, region_centre, L, L_centre};
        bool u_written = false;
        for (; i < max_iter; ++i) {
            const inpaint_consts k{eps, L, L_centre, schedule_weight(schedule_linear, i)};
            balls_sums sums;
            if (by_voxel)
                kernels.balls_sweep(u, u_written ? u : f, f, work, M, N, P, w, k, blend, sums);
            else
                general_sweep(kernels, u, u_written ? u : f, f, region_idx, data_idx, n_region,
                              n_data, work, M, N, P, n, w, k, blend, sums);
            u_written = u_written || blend.pending;
            blend.pending = false;
            tv = sums.tv;
            // Lower bound over the admitted volumes: each part at its least
            // on its own ball.
            dual = sums.region_sum * region_centre;
            const double bracket = (sums.inner - region_radius * std::sqrt(sums.region_sq)) -
                                   data_radius * std::sqrt(sums.data_sq);
            dual = dual + bracket;
            if (frame_should_stop(tol, tv, dual))
                break;

            // y: part by part the nearest point of each ball to u - grad/L;
            // z: the nearest point of each ball to its centre minus acc/L.
            blend.s_y_region =
                ball_scale_of_norm(std::sqrt(sums.region_step_sq), region_radius, L);
            blend.s_y_data = ball_scale_of_norm(std::sqrt(sums.data_step_sq), data_radius, L);
            blend.s_z_region = ball_scale_of_norm(std::sqrt(sums.region_acc_sq), region_radius, L);
            blend.s_z_data = ball_scale_of_norm(std::sqrt(sums.data_acc_sq), data_radius, L);
            frame_advance(schedule_linear, i, A, tau);
            blend.tau = tau;
            blend.complement = 1.0 - tau;
            blend.pending = true;
        }
        // The cap ended the loop: the last iteration's blend is still due.
        if (blend.pending) {
            kernels.balls_blend(u, u_written ? u : f, f, work, n, blend);
            u_written = true;
        }
        // The solve ended at f (max_iter 0, or stopped at the first test).
        if (!u_written)
            frame_copy_image(u, f, n);
    }

    work_release(run_storage);
    work_release(flags);
    work_release(acc_storage);
    work_release(grad_storage);
    const bool interrupted = frame_finish();
    return frame_results(have_storage, interrupted, i, tv, dual, iterations, gap);
}
