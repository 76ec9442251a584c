#include "tv/solve_inpaint_fixed.h"

#include <cmath>

#include "core/work_storage.h"
#include "tv/ball_scale_norm.h"
#include "tv/cache_spacing.h"
#include "tv/inpaint_sweep.h"
#include "tv/list_runs.h"
#include "tv/solve_frame.h"

// The plain order of steps per iteration is tv_pass, the dual value, the
// stopping test, y, acc, z, the blend. Here one sweep per iteration does
// tv_pass and, entry by entry, every running sum over the two lists (dual
// sums, the norm of the gradient-step vector and of the updated acc); the
// stopping test follows. The scales of y and z need the whole sums, so the
// blend of y and z into u waits for the next sweep (or a last blend-only
// pass); neither point is stored. With lists in pixel order (the usual
// case) every entry is taken while its column is in cache, so grad is a
// ring of three columns. Work storage: 3 * M + 2 * n_region + 2 doubles
// (M * N + 2 * n_region + 2 otherwise), plus a few cache lines of spacing
// on tall images (see column_gap) and at most n_region + n_data + 1 doubles
// of run tables for the sweeps to walk, against
// M * N + 4 * n_region + 2 * n_data + 2 for the plain order.
// The first iterate is f: the first sweep reads f itself and copies each
// column into u once it is done with it, so the copy costs no pass of its
// own; u is copied whole only when no sweep runs.

solve_status solve_inpaint_fixed(double* u, const double* f,
                                 const std::int32_t* region_idx,
                                 const std::int32_t* data_idx,
                                 double region_radius, double region_centre,
                                 double tol, double L, double eps,
                                 std::int32_t M, std::int32_t N,
                                 std::int32_t n_region, std::int32_t n_data,
                                 std::int32_t max_iter, double& iterations,
                                 double& gap)
{
    const inpaint_kernels& kernels = chosen_kernel_set(inpaint_kernel_table()).kernels;
    return solve_inpaint_fixed_using(kernels, u, f, region_idx, data_idx,
                                     region_radius, region_centre, tol, L, eps, M, N, n_region,
                                     n_data, max_iter, iterations, gap);
}

solve_status solve_inpaint_fixed_using(const inpaint_kernels& kernels, double* u,
                                       const double* f, const std::int32_t* region_idx,
                                       const std::int32_t* data_idx, double region_radius,
                                       double region_centre, double tol, double L, double eps,
                                       std::int32_t M, std::int32_t N, std::int32_t n_region,
                                       std::int32_t n_data, std::int32_t max_iter,
                                       double& iterations, double& gap)
{
    const std::int32_t n = M * N;
    const double L_centre = L * region_centre;

    frame_start();

    // The runs come first: the order of the lists then follows from them,
    // without a pass of its own.
    list_runs region_runs, data_runs;
    double* const run_storage =
        obtain_runs(region_idx, n_region, data_idx, n_data, region_runs, data_runs);
    const bool in_order =
        runs_increasing(region_runs, true) && runs_increasing(data_runs, false);
    // step and acc are region vectors; entry j belongs to pixel region_idx[j].
    fixed_work work{};
    // Three columns are less than the image from four columns on.
    work.ring = in_order && M >= 2 && N > 3;
    const std::int32_t spacing = column_gap(M);
    work.ring_stride = M + spacing;
    const std::size_t skip = static_cast<std::size_t>(spacing) / 2;
    double* const grad_storage = work_alloc(
        work.ring ? 3 * static_cast<std::size_t>(work.ring_stride) : work_count(n));
    double* const step_storage = work_alloc(work_count(n_region) + skip);
    // acc starts at +0.0 (zeroed storage).
    double* const acc_storage = work_alloc_zeroed(work_count(n_region) + 3 * skip);
    work.grad = grad_storage;
    work.step = step_storage ? step_storage + skip : nullptr;
    work.acc = acc_storage ? acc_storage + 3 * skip : nullptr;
    // The difference scratch of the plain tv_pass, which the sweeps keep in
    // registers: held all the same, so that the storage a solve asks for
    // stays as documented.
    double* const diff_scratch = work_alloc(2);
    const bool have_storage =
        work.grad && work.step && work.acc && diff_scratch && run_storage;

    double tv = 0.0;
    double dual = 0.0;
    std::int32_t i = 0;
    if (have_storage) {
        const inpaint_lists lists{region_idx, data_idx, n_region,    n_data,
                                  in_order,   region_runs, data_runs};
        double A = 0.5;
        double tau = 0.0;
        fixed_blend blend{false, 0.0, 0.0, 0.0, 0.0, region_centre};
        // The first sweep reads f and copies it into u as it goes.
        bool u_written = false;
        for (; i < max_iter; ++i) {
            const inpaint_consts k{eps, L, L_centre, schedule_weight(schedule_linear, i)};
            fixed_sums sums;
            kernels.fixed_sweep(u, u_written ? u : f, f, lists, work, M, N, k, blend, sums);
            u_written = true;
            blend.pending = false;
            tv = sums.tv;
            // Lower bound over the admitted images: the region part at its
            // least on the region ball, the observed pixels at their f values.
            dual = sums.region_sum * region_centre;
            const double bracket = sums.inner - region_radius * std::sqrt(sums.region_sq);
            dual = dual + bracket;
            if (frame_should_stop(tol, tv, dual))
                break;

            // y: the region ball's point nearest to u - grad/L; z: the one
            // nearest to centre - acc/L.
            blend.s_y = ball_scale_of_norm(std::sqrt(sums.step_sq), region_radius, L);
            blend.s_z = ball_scale_of_norm(std::sqrt(sums.acc_sq), region_radius, L);
            frame_advance(schedule_linear, i, A, tau);
            blend.tau = tau;
            blend.complement = 1.0 - tau;
            blend.pending = true;
        }
        // The cap ended the loop: the last iteration's blend is still due.
        if (blend.pending)
            kernels.fixed_blend(u, lists, work, blend);
        // No sweep ran (max_iter 0): the iterate is f.
        if (!u_written)
            frame_copy_image(u, f, n);
    }

    work_release(diff_scratch);
    work_release(run_storage);
    work_release(acc_storage);
    work_release(step_storage);
    work_release(grad_storage);
    const bool interrupted = frame_finish();
    return frame_results(have_storage, interrupted, i, tv, dual, iterations, gap);
}
