#include "tv/solve_channels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/work_storage.h"
#include "tv/ball_scale_norm.h"
#include "tv/channel_kernels.h"
#include "tv/denoise_constant.h"
#include "tv/list_runs.h"
#include "tv/solve_denoise.h"
#include "tv/solve_inpaint_balls.h"
#include "tv/solve_inpaint_fixed.h"

// With more than one channel an iteration is the coupled TV pass followed
// by passes over the entries in index order (denoising) or over the lists
// channel by channel (inpainting): every running sum is one chain in that
// order, so the sums of a channel can only start once the previous
// channel's are complete, and they run after the pass rather than inside
// it. Steps that only feed a later step are fused into one pass where their
// inputs allow it, and points that are only blended are never stored.

solve_status solve_denoise_channels(double* u, const double* f, double alpha, double tol,
                                    double L, double eps, std::int32_t M, std::int32_t N,
                                    std::int32_t C, std::int32_t max_iter, double& iterations,
                                    double& gap, weight_schedule schedule)
{
    if (C == 1)
        return solve_denoise(u, f, alpha, tol, L, eps, M, N, max_iter, iterations, gap,
                             schedule);
    // No channels, no entries: the solve of a grey image without pixels.
    if (C == 0)
        return solve_denoise(u, f, alpha, tol, L, eps, 0, N, max_iter, iterations, gap,
                             schedule);
    return solve_denoise_channels_using(chosen_kernel_set(channel_kernel_table()).kernels, u, f,
                                        alpha, tol, L, eps, M, N, C, max_iter, iterations, gap,
                                        schedule);
}

solve_status solve_denoise_channels_using(const channel_kernels& kernels, double* u,
                                          const double* f, double alpha, double tol, double L,
                                          double eps, std::int32_t M, std::int32_t N,
                                          std::int32_t C, std::int32_t max_iter,
                                          double& iterations, double& gap,
                                          weight_schedule schedule)
{
    const std::ptrdiff_t plane = static_cast<std::ptrdiff_t>(M) * N;
    const std::int32_t n = M * N * C;
    // A ball that holds the image constant in each channel at the
    // channel's mean: that image has no variation and a gap of 0 (as
    // solve_denoise; a cap of 0 or less still returns f).
    if (max_iter > 0) {
        double* const means = work_alloc(work_count(C));
        if (means == nullptr)
            return solve_no_memory;
        const bool constant = channel_means_in_ball(f, plane, C, alpha, means);
        if (constant)
            for (std::int32_t c = 0; c < C; ++c)
                std::fill_n(u + c * plane, plane, means[c]);
        work_release(means);
        if (constant) {
            iterations = 0.0;
            gap = 0.0;
            return solve_ok;
        }
    }
    const double neg_L = -L;
    const channel_shape shape{M, N, C, plane, channel_grad_plane(plane, C)};

    frame_start();
    // The work images start a few cache lines apart from each other and from
    // the caller's images (see channel_grad_plane).
    const std::size_t tmp_skip = 8, acc_skip = 24, grad_skip = 40;
    double* const tmp_storage = work_alloc(work_count(n) + tmp_skip);
    // acc starts at +0.0.
    double* const acc_storage = work_alloc_zeroed(work_count(n) + acc_skip);
    double* const grad_storage =
        work_alloc(static_cast<std::size_t>(shape.grad_plane) * C + grad_skip);
    channel_work work{};
    work.tmp = tmp_storage ? tmp_storage + tmp_skip : nullptr;
    work.acc = acc_storage ? acc_storage + acc_skip : nullptr;
    work.grad = grad_storage ? grad_storage + grad_skip : nullptr;
    work.r_last = work_alloc(work_count(C));
    const bool have_storage = work.tmp && work.acc && work.grad && work.r_last;

    double tv = 0.0;
    double dual = 0.0;
    std::int32_t i = 0;
    if (have_storage) {
        frame_copy_image(u, f, n);
        double A = 0.5;
        double tau = 0.0;
        denoise_blend blend{false, 0.0, 0.0, 0.0, 0.0};
        for (; i < max_iter; ++i) {
            const double a_i = schedule_weight(schedule, i);
            denoise_sums sums;
            kernels.sweep(u, f, work, shape, eps, L, neg_L, a_i, blend, sums);
            kernels.finish(u, f, work, shape, L, neg_L, a_i, sums);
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
        if (blend.pending)
            kernels.blend(u, f, work.tmp, work.acc, n, blend);
    }

    work_release(work.r_last);
    work_release(grad_storage);
    work_release(acc_storage);
    work_release(tmp_storage);
    const bool interrupted = frame_finish();
    return frame_results(have_storage, interrupted, i, tv, dual, iterations, gap);
}

solve_status solve_inpaint_fixed_channels(double* u, const double* f,
                                          const std::int32_t* region_idx,
                                          const std::int32_t* data_idx, double region_radius,
                                          const double* region_centre, double tol, double L,
                                          double eps, std::int32_t M, std::int32_t N,
                                          std::int32_t C, std::int32_t n_region,
                                          std::int32_t n_data, std::int32_t max_iter,
                                          double& iterations, double& gap)
{
    if (C == 1)
        return solve_inpaint_fixed(u, f, region_idx, data_idx, region_radius, region_centre[0],
                                   tol, L, eps, M, N, n_region, n_data, max_iter, iterations,
                                   gap);
    return solve_inpaint_fixed_channels_using(
        chosen_kernel_set(channel_kernel_table()).kernels, u, f, region_idx, data_idx,
        region_radius, region_centre, tol, L, eps, M, N, C, n_region, n_data, max_iter,
        iterations, gap);
}

solve_status solve_inpaint_fixed_channels_using(
    const channel_kernels& kernels, double* u, const double* f, const std::int32_t* region_idx,
    const std::int32_t* data_idx, double region_radius, const double* region_centre, double tol,
    double L, double eps, std::int32_t M, std::int32_t N, std::int32_t C, std::int32_t n_region,
    std::int32_t n_data, std::int32_t max_iter, double& iterations, double& gap)
{
    const std::ptrdiff_t plane = static_cast<std::ptrdiff_t>(M) * N;
    const std::int32_t n = M * N * C;
    const std::int32_t entries = n_region * C;
    const channel_shape shape{M, N, C, plane, channel_grad_plane(plane, C)};

    frame_start();
    // The lists as runs, which the kernels walk.
    channel_lists lists{{}, {}, n_region, n_data};
    double* const run_storage =
        obtain_runs(region_idx, n_region, data_idx, n_data, lists.region, lists.data);
    // Only the region moves: acc and the gradient-step vector w are region
    // vectors, entry c * n_region + j belonging to pixel region_idx[j] of
    // channel c.
    double* const grad = work_alloc(static_cast<std::size_t>(shape.grad_plane) * C);
    double* const w = work_alloc(work_count(entries));
    double* const acc = work_alloc_zeroed(work_count(entries));
    double* const r_last = work_alloc(work_count(C));
    const bool have_storage = run_storage && grad && w && acc && r_last;

    double tv = 0.0;
    double dual = 0.0;
    std::int32_t i = 0;
    if (have_storage) {
        frame_copy_image(u, f, n);
        double A = 0.5;
        double tau = 0.0;
        for (; i < max_iter; ++i) {
            tv = kernels.tv_pass(u, shape, eps, grad, r_last);

            // The dual value's sums, and ahead of the stopping test the
            // gradient-step vector, the updated acc and their norms.
            const double a_i = schedule_weight(schedule_linear, i);
            channel_list_sums sums;
            kernels.fixed_sums(u, f, grad, shape, lists, region_centre, L, a_i, w, acc, sums);
            const double bracket = sums.inner - region_radius * std::sqrt(sums.region_sq);
            dual = sums.centre_dual + bracket;
            if (frame_should_stop(tol, tv, dual))
                break;

            channel_list_blend blend{};
            blend.s_y_region = ball_scale_of_norm(std::sqrt(sums.region_step_sq), region_radius, L);
            blend.s_z_region = ball_scale_of_norm(std::sqrt(sums.region_acc_sq), region_radius, L);
            frame_advance(schedule_linear, i, A, tau);
            blend.tau = tau;
            blend.complement = 1.0 - tau;
            kernels.fixed_blend(u, shape, lists, w, acc, region_centre, blend);
        }
    }

    work_release(r_last);
    work_release(acc);
    work_release(w);
    work_release(grad);
    work_release(run_storage);
    const bool interrupted = frame_finish();
    return frame_results(have_storage, interrupted, i, tv, dual, iterations, gap);
}

solve_status solve_inpaint_balls_channels(double* u, const double* f,
                                          const std::int32_t* region_idx,
                                          const std::int32_t* data_idx, double data_radius,
                                          double region_radius, const double* region_centre,
                                          double tol, double L, double eps, std::int32_t M,
                                          std::int32_t N, std::int32_t C, std::int32_t n_region,
                                          std::int32_t n_data, std::int32_t max_iter,
                                          double& iterations, double& gap)
{
    if (C == 1)
        return solve_inpaint_balls(u, f, region_idx, data_idx, data_radius, region_radius,
                                   region_centre[0], tol, L, eps, M, N, n_region, n_data,
                                   max_iter, iterations, gap);
    return solve_inpaint_balls_channels_using(
        chosen_kernel_set(channel_kernel_table()).kernels, u, f, region_idx, data_idx,
        data_radius, region_radius, region_centre, tol, L, eps, M, N, C, n_region, n_data,
        max_iter, iterations, gap);
}

solve_status solve_inpaint_balls_channels_using(
    const channel_kernels& kernels, double* u, const double* f, const std::int32_t* region_idx,
    const std::int32_t* data_idx, double data_radius, double region_radius,
    const double* region_centre, double tol, double L, double eps, std::int32_t M,
    std::int32_t N, std::int32_t C, std::int32_t n_region, std::int32_t n_data,
    std::int32_t max_iter, double& iterations, double& gap)
{
    const std::ptrdiff_t plane = static_cast<std::ptrdiff_t>(M) * N;
    const std::int32_t n = M * N * C;
    const channel_shape shape{M, N, C, plane, channel_grad_plane(plane, C)};

    frame_start();
    // The lists as runs, which the kernels walk.
    channel_lists lists{{}, {}, n_region, n_data};
    double* const run_storage =
        obtain_runs(region_idx, n_region, data_idx, n_data, lists.region, lists.data);
    // acc over the whole image, and each pixel's list for the blend: the
    // data's values are written after the region's, so they win.
    double* const grad = work_alloc(static_cast<std::size_t>(shape.grad_plane) * C);
    double* const acc = work_alloc_zeroed(work_count(n));
    double* const listed_storage =
        work_alloc(work_count_of_bytes(static_cast<std::size_t>(plane)));
    double* const r_last = work_alloc(work_count(C));
    const bool have_storage = run_storage && grad && acc && listed_storage && r_last;

    double tv = 0.0;
    double dual = 0.0;
    std::int32_t i = 0;
    if (have_storage) {
        unsigned char* const listed = reinterpret_cast<unsigned char*>(listed_storage);
        std::fill_n(listed, plane, static_cast<unsigned char>(listed_nowhere));
        for (std::int32_t j = 0; j < n_region; ++j)
            listed[region_idx[j]] = listed_in_region;
        for (std::int32_t j = 0; j < n_data; ++j)
            listed[data_idx[j]] = listed_in_data;
        frame_copy_image(u, f, n);
        double A = 0.5;
        double tau = 0.0;
        channel_balls_blend blend{false, L, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        for (; i < max_iter; ++i) {
            // The pending blend, then tv; acc is updated in the pass, ahead
            // of the stopping test (which then discards it) rather than
            // after it.
            const double a_i = schedule_weight(schedule_linear, i);
            tv = kernels.balls_pass(u, f, listed, shape, region_centre, eps, a_i, grad, acc,
                                    r_last, blend);
            blend.pending = false;

            // The dual value's sums, both balls' gradient-step vectors and
            // every norm.
            channel_list_sums sums;
            kernels.balls_sums(u, f, grad, acc, shape, lists, region_centre, L, sums);
            const double bracket = (sums.inner - region_radius * std::sqrt(sums.region_sq)) -
                                   data_radius * std::sqrt(sums.data_sq);
            dual = sums.centre_dual + bracket;
            if (frame_should_stop(tol, tv, dual))
                break;

            blend.s_y_region =
                ball_scale_of_norm(std::sqrt(sums.region_step_sq), region_radius, L);
            blend.s_y_data = ball_scale_of_norm(std::sqrt(sums.data_step_sq), data_radius, L);
            blend.s_z_region =
                ball_scale_of_norm(std::sqrt(sums.region_acc_sq), region_radius, L);
            blend.s_z_data = ball_scale_of_norm(std::sqrt(sums.data_acc_sq), data_radius, L);
            frame_advance(schedule_linear, i, A, tau);
            blend.tau = tau;
            blend.complement = 1.0 - tau;
            blend.pending = true;
        }
        // The cap ended the loop: the last iteration's blend is still due.
        if (blend.pending)
            kernels.balls_blend(u, f, listed, grad, acc, shape, region_centre, blend);
    }

    work_release(r_last);
    work_release(listed_storage);
    work_release(acc);
    work_release(grad);
    work_release(run_storage);
    const bool interrupted = frame_finish();
    return frame_results(have_storage, interrupted, i, tv, dual, iterations, gap);
}
