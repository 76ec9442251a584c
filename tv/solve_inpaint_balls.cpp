#include "tv/solve_inpaint_balls.h"

#include <cmath>
#include <cstring>

#include "core/work_storage.h"
#include "tv/ball_scale_norm.h"
#include "tv/cache_spacing.h"
#include "tv/inpaint_sweep.h"
#include "tv/list_runs.h"
#include "tv/solve_frame.h"

// The plain order of steps per iteration is tv_pass, the dual value, the
// stopping test, y, acc, z, the blend. Here one sweep per iteration does
// the blend of the previous iteration into u (column by column, one column
// ahead of the TV terms), tv_pass, the update of acc and, entry by entry,
// every running sum over the two lists. The stopping test follows the
// sweep; the scales of y and z need the whole sums, so the blend waits for
// the next sweep (or a last blend-only pass). y and z are never stored: at
// every pixel they follow from u, the gradient, f and acc there, and from a
// flag that says whether the pixel is observed (its data ball's values
// stand over the region's). Work storage: 2 * M * N doubles, M * N bytes of
// flags and M + 2 doubles, plus a few cache lines of spacing on tall images
// (see column_gap) and at most n_region + n_data + 1 doubles of run tables
// for the sweeps to walk, against
// 4 * M * N + n_region + 2 * n_data + 2 doubles for the plain order.
// The first iterate is f: the sweeps and the first blend read f itself, and
// u, which every blend writes whole, is copied from f only when the solve
// ends before any blend.

solve_status solve_inpaint_balls(double* u, const double* f,
                                 const std::int32_t* region_idx,
                                 const std::int32_t* data_idx,
                                 double data_radius, double region_radius,
                                 double region_centre, double tol, double L,
                                 double eps, std::int32_t M, std::int32_t N,
                                 std::int32_t n_region, std::int32_t n_data,
                                 std::int32_t max_iter, double& iterations,
                                 double& gap)
{
    const inpaint_kernels& kernels = chosen_kernel_set(inpaint_kernel_table()).kernels;
    return solve_inpaint_balls_using(kernels, u, f, region_idx, data_idx,
                                     data_radius, region_radius, region_centre, tol, L, eps, M,
                                     N, n_region, n_data, max_iter, iterations, gap);
}

solve_status solve_inpaint_balls_using(const inpaint_kernels& kernels, double* u,
                                       const double* f, const std::int32_t* region_idx,
                                       const std::int32_t* data_idx, double data_radius,
                                       double region_radius, double region_centre, double tol,
                                       double L, double eps, std::int32_t M, std::int32_t N,
                                       std::int32_t n_region, std::int32_t n_data,
                                       std::int32_t max_iter, double& iterations, double& gap)
{
    const std::int32_t n = M * N;
    const double L_centre = L * region_centre;
    const std::size_t count = work_count(n);
    const bool has_terms = M >= 2 && N >= 2;

    frame_start();

    // grad and acc start a few cache lines into their storage, apart from
    // each other and from the caller's images (see column_gap): on tall
    // images the columns that the sweep has in use keep to separate cache
    // sets.
    const std::size_t grad_skip = static_cast<std::size_t>(column_gap(M)) / 2;
    const std::size_t acc_skip = 3 * grad_skip;
    double* const grad_storage = work_alloc(count + grad_skip);
    // acc starts at +0.0 and no pixel is flagged: zeroed storage.
    double* const acc_storage = work_alloc_zeroed(count + acc_skip);
    double* grad = grad_storage ? grad_storage + grad_skip : nullptr;
    double* acc = acc_storage ? acc_storage + acc_skip : nullptr;
    double* flags = work_alloc_zeroed(work_count_of_bytes(count));
    double* columns = work_alloc(has_terms ? static_cast<std::size_t>(M) : 0);
    list_runs region_runs, data_runs;
    double* const run_storage =
        obtain_runs(region_idx, n_region, data_idx, n_data, region_runs, data_runs);
    // The difference scratch of the plain tv_pass, which the sweeps keep in
    // registers: held all the same, so that the storage a solve asks for
    // stays as documented.
    double* const diff_scratch = work_alloc(2);
    const bool have_storage = grad && acc && flags && columns && diff_scratch && run_storage;

    double tv = 0.0;
    double dual = 0.0;
    std::int32_t i = 0;
    if (have_storage) {
        unsigned char* in_data = reinterpret_cast<unsigned char*>(flags);
        for (std::int32_t r = 0; r < data_runs.runs; ++r)
            std::memset(in_data + data_runs.pixel[r], 1,
                        static_cast<std::size_t>(data_runs.first[r + 1] - data_runs.first[r]));
        const balls_work work{grad, acc, in_data, columns};
        const inpaint_lists lists{region_idx, data_idx,    n_region, n_data,
                                  false,      region_runs, data_runs};
        double A = 0.5;
        double tau = 0.0;
        balls_blend blend{false, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, region_centre, L, L_centre};
        bool u_written = false;
        for (; i < max_iter; ++i) {
            const inpaint_consts k{eps, L, L_centre, schedule_weight(schedule_linear, i)};
            balls_sums sums;
            kernels.balls_sweep(u, u_written ? u : f, f, lists, work, M, N, k, blend, sums);
            u_written = u_written || blend.pending;
            blend.pending = false;
            tv = sums.tv;
            // Lower bound over the admitted images: each part at its least on
            // its own ball.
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

    work_release(diff_scratch);
    work_release(run_storage);
    work_release(columns);
    work_release(flags);
    work_release(acc_storage);
    work_release(grad_storage);
    const bool interrupted = frame_finish();
    return frame_results(have_storage, interrupted, i, tv, dual, iterations, gap);
}
