#include "tv/solve_channels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/work_storage.h"
#include "tv/ball_scale_norm.h"
#include "tv/channel_kernels.h"
#include "tv/denoise_constant.h"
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
    frame_finish();
    return frame_results(have_storage, i, tv, dual, iterations, gap);
}

namespace {

// Per channel the sum of the listed entries of grad (in list order), times
// that channel's centre, the products added in channel order: the centre
// part of the dual value.
double centre_part(const double* grad, const std::int32_t* idx, std::int32_t count,
                   const channel_shape& shape, const double* centre)
{
    double dual = 0.0;
    for (std::int32_t c = 0; c < shape.C; ++c) {
        const double* g = grad + c * shape.grad_plane;
        double part = 0.0;
        for (std::int32_t j = 0; j < count; ++j)
            part = part + g[idx[j]];
        dual = c == 0 ? part * centre[0] : dual + part * centre[c];
    }
    return dual;
}

// <grad, f> and ||grad||^2 over a list, channel by channel.
void list_sums(const double* grad, const double* f, const std::int32_t* idx, std::int32_t count,
               const channel_shape& shape, double& inner, double& sq)
{
    const std::ptrdiff_t plane = shape.plane;
    inner = 0.0;
    sq = 0.0;
    for (std::int32_t c = 0; c < shape.C; ++c) {
        const double* g = grad + c * shape.grad_plane;
        const double* fc = f + c * plane;
        for (std::int32_t j = 0; j < count; ++j) {
            const double x = g[idx[j]];
            inner = inner + x * fc[idx[j]];
            sq = sq + x * x;
        }
    }
}

} // namespace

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
    // Only the region moves: acc and the gradient-step vector w are region
    // vectors, entry c * n_region + j belonging to pixel region_idx[j] of
    // channel c.
    double* const grad = work_alloc(static_cast<std::size_t>(shape.grad_plane) * C);
    double* const w = work_alloc(work_count(entries));
    double* const acc = work_alloc_zeroed(work_count(entries));
    double* const r_last = work_alloc(work_count(C));
    const bool have_storage = grad && w && acc && r_last;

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
            double region_sq = 0.0, w_sq = 0.0, acc_sq = 0.0;
            for (std::int32_t c = 0; c < C; ++c) {
                const double* g = grad + c * shape.grad_plane;
                const double* uc = u + c * plane;
                const double L_centre = L * region_centre[c];
                for (std::int32_t j = 0; j < n_region; ++j) {
                    const std::int32_t r = region_idx[j];
                    const std::int32_t e = c * n_region + j;
                    region_sq = region_sq + g[r] * g[r];
                    w[e] = (L * uc[r] - g[r]) - L_centre;
                    w_sq = w_sq + w[e] * w[e];
                    acc[e] = a_i * g[r] + acc[e];
                    const double neg_acc = -acc[e];
                    acc_sq = acc_sq + neg_acc * neg_acc;
                }
            }
            double inner, data_sq;
            list_sums(grad, f, data_idx, n_data, shape, inner, data_sq);
            const double bracket = inner - region_radius * std::sqrt(region_sq);
            dual = centre_part(grad, region_idx, n_region, shape, region_centre) + bracket;
            if (frame_should_stop(tol, tv, dual))
                break;

            const double s_y = ball_scale_of_norm(std::sqrt(w_sq), region_radius, L);
            const double s_z = ball_scale_of_norm(std::sqrt(acc_sq), region_radius, L);
            frame_advance(schedule_linear, i, A, tau);
            const double complement = 1.0 - tau;
            for (std::int32_t c = 0; c < C; ++c) {
                double* uc = u + c * plane;
                const double centre = region_centre[c];
                for (std::int32_t j = 0; j < n_region; ++j) {
                    const std::int32_t e = c * n_region + j;
                    const double y = s_y * w[e] + centre;
                    const double z = s_z * -acc[e] + centre;
                    const double tau_z = tau * z;
                    uc[region_idx[j]] = complement * y + tau_z;
                }
            }
        }
    }

    work_release(r_last);
    work_release(acc);
    work_release(w);
    work_release(grad);
    frame_finish();
    return frame_results(have_storage, i, tv, dual, iterations, gap);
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
    const std::int32_t region_entries = n_region * C;
    const std::int32_t data_entries = n_data * C;
    const channel_shape shape{M, N, C, plane, channel_grad_plane(plane, C)};

    frame_start();
    // Every pixel moves: acc over the whole image; the gradient-step
    // vectors of the two balls over their lists, channel by channel.
    double* const grad = work_alloc(static_cast<std::size_t>(shape.grad_plane) * C);
    double* const acc = work_alloc_zeroed(work_count(n));
    double* const w_region = work_alloc(work_count(region_entries));
    double* const w_data = work_alloc(work_count(data_entries));
    double* const r_last = work_alloc(work_count(C));
    const bool have_storage = grad && acc && w_region && w_data && r_last;

    double tv = 0.0;
    double dual = 0.0;
    std::int32_t i = 0;
    if (have_storage) {
        frame_copy_image(u, f, n);
        double A = 0.5;
        double tau = 0.0;
        for (; i < max_iter; ++i) {
            tv = kernels.tv_pass(u, shape, eps, grad, r_last);

            // The dual value's sums, and ahead of the stopping test both
            // balls' gradient-step vectors and their norms.
            double region_sq = 0.0, w_region_sq = 0.0;
            for (std::int32_t c = 0; c < C; ++c) {
                const double* g = grad + c * shape.grad_plane;
                const double* uc = u + c * plane;
                const double L_centre = L * region_centre[c];
                for (std::int32_t j = 0; j < n_region; ++j) {
                    const std::int32_t r = region_idx[j];
                    double& w = w_region[c * n_region + j];
                    region_sq = region_sq + g[r] * g[r];
                    w = (L * uc[r] - g[r]) - L_centre;
                    w_region_sq = w_region_sq + w * w;
                }
            }
            double inner = 0.0, data_sq = 0.0, w_data_sq = 0.0;
            for (std::int32_t c = 0; c < C; ++c) {
                const double* g = grad + c * shape.grad_plane;
                const double* uc = u + c * plane;
                const double* fc = f + c * plane;
                for (std::int32_t j = 0; j < n_data; ++j) {
                    const std::int32_t d = data_idx[j];
                    double& w = w_data[c * n_data + j];
                    inner = inner + g[d] * fc[d];
                    data_sq = data_sq + g[d] * g[d];
                    w = L * (uc[d] - fc[d]) - g[d];
                    w_data_sq = w_data_sq + w * w;
                }
            }
            const double bracket = (inner - region_radius * std::sqrt(region_sq)) -
                                   data_radius * std::sqrt(data_sq);
            dual = centre_part(grad, region_idx, n_region, shape, region_centre) + bracket;
            if (frame_should_stop(tol, tv, dual))
                break;

            const double s_y_region = ball_scale_of_norm(std::sqrt(w_region_sq), region_radius, L);
            const double s_y_data = ball_scale_of_norm(std::sqrt(w_data_sq), data_radius, L);
            const double a_i = schedule_weight(schedule_linear, i);
            for (std::int32_t c = 0; c < C; ++c) {
                const double* g = grad + c * shape.grad_plane;
                double* ac = acc + c * plane;
                for (std::ptrdiff_t p = 0; p < plane; ++p)
                    ac[p] = a_i * g[p] + ac[p];
            }
            double acc_region_sq = 0.0, acc_data_sq = 0.0;
            for (std::int32_t c = 0; c < C; ++c) {
                const double* ac = acc + c * plane;
                for (std::int32_t j = 0; j < n_region; ++j) {
                    const double x = -ac[region_idx[j]];
                    acc_region_sq = acc_region_sq + x * x;
                }
            }
            for (std::int32_t c = 0; c < C; ++c) {
                const double* ac = acc + c * plane;
                for (std::int32_t j = 0; j < n_data; ++j) {
                    const double x = -ac[data_idx[j]];
                    acc_data_sq = acc_data_sq + x * x;
                }
            }
            const double s_z_region = ball_scale_of_norm(std::sqrt(acc_region_sq), region_radius, L);
            const double s_z_data = ball_scale_of_norm(std::sqrt(acc_data_sq), data_radius, L);
            frame_advance(schedule_linear, i, A, tau);
            const double complement = 1.0 - tau;
            // Region first, then the data: a pixel in both lists ends with
            // the data ball's values.
            for (std::int32_t c = 0; c < C; ++c) {
                double* uc = u + c * plane;
                const double* ac = acc + c * plane;
                const double centre = region_centre[c];
                for (std::int32_t j = 0; j < n_region; ++j) {
                    const std::int32_t r = region_idx[j];
                    const double y = s_y_region * w_region[c * n_region + j] + centre;
                    const double z = s_z_region * -ac[r] + centre;
                    const double tau_z = tau * z;
                    uc[r] = complement * y + tau_z;
                }
            }
            for (std::int32_t c = 0; c < C; ++c) {
                double* uc = u + c * plane;
                const double* ac = acc + c * plane;
                const double* fc = f + c * plane;
                for (std::int32_t j = 0; j < n_data; ++j) {
                    const std::int32_t d = data_idx[j];
                    const double y = s_y_data * w_data[c * n_data + j] + fc[d];
                    const double z = fc[d] + s_z_data * -ac[d];
                    const double tau_z = tau * z;
                    uc[d] = complement * y + tau_z;
                }
            }
        }
    }

    work_release(r_last);
    work_release(w_data);
    work_release(w_region);
    work_release(acc);
    work_release(grad);
    frame_finish();
    return frame_results(have_storage, i, tv, dual, iterations, gap);
}
