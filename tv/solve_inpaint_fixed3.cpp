#include "tv/solve_inpaint_fixed3.h"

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
// stopping test, y, acc, z, the blend. With lists that both increase
// strictly one sweep per iteration does the blend of the previous
// iteration (a slice and a column ahead of the terms), tv_pass3 and, voxel
// by voxel, every running sum over the two lists (tv/inpaint3_sweep.h);
// the stopping test follows. The scales of y and z need the whole sums, so
// the blend waits for the next sweep (or a last blend-only pass); neither
// point is stored. Work storage: 2 n_region + M + M N doubles and M N P
// bytes of flags, plus a few cache lines of spacing (see column_gap) and
// at most n_region + n_data + 1 doubles of run tables, against M N P + 4
// n_region + 2 n_data for the plain order. The first sweep reads f and
// copies each column into u once it is done with it.
//
// Other lists (unsorted, or with repeats) keep the plain order of the
// sums, list by list, after a fast tv_pass3: M N P + 2 n_region doubles.

namespace {

// The pending blend of the region entries in list order, so that the last
// entry of a repeated voxel stands.
void blend_in_list_order(double* u, const std::int32_t* region_idx, std::int32_t n_region,
                         const double* step, const double* acc, const fixed_blend& blend)
{
    for (std::int32_t j = 0; j < n_region; ++j)
        u[region_idx[j]] = fixed_blended(step[j], acc[j], blend);
}

// One iteration for lists in any order: the pending blend, tv_pass3 of u,
// then the entries of each list in list order.
void general_sweep(const inpaint3_kernels& kernels, double* u, const double* f,
                   const std::int32_t* region_idx, const std::int32_t* data_idx,
                   std::int32_t n_region, std::int32_t n_data, double* grad, double* step,
                   double* acc, std::int32_t M, std::int32_t N, std::int32_t P,
                   const axis_weights& w, const inpaint_consts& k, const fixed_blend& blend,
                   fixed_sums& sums)
{
    if (blend.pending)
        blend_in_list_order(u, region_idx, n_region, step, acc, blend);
    sums = fixed_sums{kernels.pass(u, M, N, P, w, k.eps, grad), 0.0, 0.0, 0.0, 0.0, 0.0};
    for (std::int32_t j = 0; j < n_region; ++j) {
        const std::int32_t r = region_idx[j];
        fixed_region_entry(grad[r], u[r], step[j], acc[j], k, sums);
    }
    for (std::int32_t j = 0; j < n_data; ++j) {
        const std::int32_t d = data_idx[j];
        fixed_data_entry(grad[d], f[d], sums);
    }
}

} // namespace

solve_status solve_inpaint_fixed3(double* u, const double* f, const std::int32_t* region_idx,
                                  const std::int32_t* data_idx, double region_radius,
                                  double region_centre, double tol, double L, double eps,
                                  std::int32_t M, std::int32_t N, std::int32_t P,
                                  const double spacing[3], std::int32_t n_region,
                                  std::int32_t n_data, std::int32_t max_iter,
                                  double& iterations, double& gap)
{
    const inpaint3_kernels& kernels = chosen_kernel_set(inpaint3_kernel_table()).kernels;
    return solve_inpaint_fixed3_using(kernels, u, f, region_idx, data_idx, region_radius,
                                      region_centre, tol, L, eps, M, N, P, spacing, n_region,
                                      n_data, max_iter, iterations, gap);
}

solve_status solve_inpaint_fixed3_using(const inpaint3_kernels& kernels, double* u,
                                        const double* f, const std::int32_t* region_idx,
                                        const std::int32_t* data_idx, double region_radius,
                                        double region_centre, double tol, double L, double eps,
                                        std::int32_t M, std::int32_t N, std::int32_t P,
                                        const double spacing[3], std::int32_t n_region,
                                        std::int32_t n_data, std::int32_t max_iter,
                                        double& iterations, double& gap)
{
    const std::int64_t n = volume_voxels(M, N, P);
    if (n < 0)
        return solve_no_memory;
    const axis_weights w = weights_of_spacing(spacing);
    const double L_centre = L * region_centre;
    const std::size_t count = static_cast<std::size_t>(n);

    frame_start();

    // The runs tell whether the lists increase strictly, without a pass of
    // their own.
    list_runs region_runs, data_runs;
    double* const run_storage =
        obtain_runs(region_idx, n_region, data_idx, n_data, region_runs, data_runs);
    const bool by_voxel = runs_increasing(region_runs, true) && runs_increasing(data_runs, true);
    const std::size_t skip = static_cast<std::size_t>(column_gap(M)) / 2;
    const std::size_t slice = P > 1 ? static_cast<std::size_t>(M) * static_cast<std::size_t>(N)
                                    : 0;
    // step and acc per region entry; by voxel also a flag byte per voxel,
    // else the gradient.
    const std::size_t entries = work_count(n_region);
    double* const grad = work_alloc(by_voxel ? 0 : count);
    double* const step_storage = work_alloc(entries + skip);
    // acc starts at +0.0 (zeroed storage).
    double* const acc_storage = work_alloc_zeroed(entries + 3 * skip);
    double* const flag_storage = work_alloc_zeroed(by_voxel ? work_count_of_bytes(count) : 0);
    fixed3_work work{};
    work.step = step_storage ? step_storage + skip : nullptr;
    work.acc = acc_storage ? acc_storage + 3 * skip : nullptr;
    work.flags = reinterpret_cast<const unsigned char*>(flag_storage);
    work.left = work_alloc(by_voxel && n > 0 ? static_cast<std::size_t>(M) : 0);
    work.back = work_alloc(by_voxel ? slice : 0);
    work.region = region_runs;
    work.n_region = n_region;
    const bool have_storage = grad && work.step && work.acc && flag_storage && work.left &&
                              work.back && run_storage;

    double tv = 0.0;
    double dual = 0.0;
    std::int32_t i = 0;
    if (have_storage) {
        if (by_voxel)
            mark_runs(reinterpret_cast<unsigned char*>(flag_storage), region_runs, data_runs);
        else
            frame_copy_image(u, f, n);
        double A = 0.5;
        double tau = 0.0;
        fixed_blend blend{false, 0.0, 0.0, 0.0, 0.0, region_centre};
        // The first sweep by voxel reads f and copies it into u as it goes.
        bool u_written = !by_voxel;
        for (; i < max_iter; ++i) {
            const inpaint_consts k{eps, L, L_centre, schedule_weight(schedule_linear, i)};
            fixed_sums sums;
            if (by_voxel)
                kernels.fixed_sweep(u, u_written ? u : f, f, work, M, N, P, w, k, blend, sums);
            else
                general_sweep(kernels, u, f, region_idx, data_idx, n_region, n_data, grad,
                              work.step, work.acc, M, N, P, w, k, blend, sums);
            u_written = true;
            blend.pending = false;
            tv = sums.tv;
            // Lower bound over the admitted volumes: the region part at its
            // least on the region ball, the observed voxels at their f values.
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
        if (blend.pending) {
            if (by_voxel)
                kernels.fixed_blend(u, work, n, blend);
            else
                blend_in_list_order(u, region_idx, n_region, work.step, work.acc, blend);
        }
        // No sweep ran (max_iter 0): the iterate is f.
        if (!u_written)
            frame_copy_image(u, f, n);
    }

    work_release(work.back);
    work_release(work.left);
    work_release(run_storage);
    work_release(flag_storage);
    work_release(acc_storage);
    work_release(step_storage);
    work_release(grad);
    const bool interrupted = frame_finish();
    return frame_results(have_storage, interrupted, i, tv, dual, iterations, gap);
}
