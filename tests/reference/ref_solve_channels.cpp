/*
 * Searches for the multichannel image of least total variation within norm balls, once for
 * denoising and twice for filling a region. Each solver starts u at f and repeats one step: the TV
 * pass gives value and gradient at u, the dual value and stop test follow, the gradient yields a
 * point y, the weighted sum of all gradients so far yields a point z, and their blend is the next
 * u. Channels are consecutive planes, but a ball's norm runs over its entries in all channels
 * together, so they cannot be solved one by one. The region solvers depend on the entry order that
 * list_over_channels sets.
 */
#include "tests/reference/ref_solve_channels.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "core/vec_kernels.h"
#include "tests/reference/ref_tv_pass_channels.h"
#include "tv/ball_scale.h"

namespace {

using doubles = std::vector<double>;

// A pixel list over every channel: channel 0's entries in list order, then
// channel 1's, ...; entry j of the result belongs to channel j / count.
std::vector<std::int32_t> list_over_channels(const std::int32_t* idx, std::int32_t count,
                                             std::int32_t plane, std::int32_t C)
{
    // With plane = 6, C = 2 and idx = {1, 4} the result is {1, 4, 7, 10}; entry 3 belongs to
    // channel 3 / 2 = 1.
    std::vector<std::int32_t> out;
    for (std::int32_t c = 0; c < C; ++c)
        for (std::int32_t j = 0; j < count; ++j)
            out.push_back(idx[j] + c * plane);
    return out;
}

// The dual value's centre term: per channel the sum of its entries of v,
// times that channel's centre, the channels' products added in order.
double centre_term(const doubles& v, std::int32_t count, std::int32_t C, const double* centre)
{
    // Reads v in the order of list_over_channels: channel c owns entries c * count up to (c + 1) *
    // count - 1.
    double dual = 0.0;
    for (std::int32_t c = 0; c < C; ++c) {
        double part = 0.0;
        for (std::int32_t j = 0; j < count; ++j)
            part = part + v[static_cast<std::size_t>(c * count + j)];
        // The first product is taken as it stands: adding it to 0.0 would turn a negative zero
        // into a positive one, and C = 1 would no longer be plainly sum times centre.
        dual = (c == 0) ? part * centre[0] : dual + part * centre[c];
    }
    return dual;
}

} // namespace

// Keeps the norm of u - f, taken over all channels, within alpha. The count of finished steps goes
// to iterations; a cap of 0 leaves u equal to f with a gap of 0.
solve_status ref_solve_denoise_channels(double* u, const double* f, double alpha, double tol,
                                        double L, double eps, std::int32_t M, std::int32_t N,
                                        std::int32_t C, std::int32_t max_iter,
                                        double& iterations, double& gap,
                                        weight_schedule schedule)
{
    const std::int32_t plane = M * N;
    // The product is formed in 32 bits, so M * N * C must stay below 2^31.
    const std::int32_t n = plane * C;
    const std::int32_t one = 1;
    const double neg_L = -L;

    // A ball that holds an image constant in each channel: that image has
    // TV 0, so it is the answer (a cap of 0 still returns f).
    if (max_iter > 0 && n > 0) {
        doubles means(static_cast<std::size_t>(C));
        doubles centred(static_cast<std::size_t>(n));
        for (std::int32_t c = 0; c < C; ++c) {
            double sum = 0.0;
            for (std::int32_t p = 0; p < plane; ++p)
                sum = sum + f[c * plane + p];
            means[c] = sum / plane;
            for (std::int32_t p = 0; p < plane; ++p)
                centred[c * plane + p] = f[c * plane + p] - means[c];
        }
        // The channel means are the nearest channelwise constant image to f, so r is the smallest
        // alpha whose ball holds one. For channels {1, 3} and {10, 10} the means are 2 and 10, and
        // r is sqrt(2), about 1.41; alpha = 1.5 returns {2, 2, 10, 10}.
        const double r = vec_norm2(n, centred.data(), one);
        if (alpha >= r) {
            for (std::int32_t c = 0; c < C; ++c)
                for (std::int32_t p = 0; p < plane; ++p)
                    u[c * plane + p] = means[c];
            iterations = 0.0;
            gap = 0.0;
            return solve_ok;
        }
    }

    // Comes after the early return, so that path has no frame_finish to match.
    frame_start();
    // acc must start at zero because it sums over all steps; y, z and tmp are rebuilt in each one.
    // A failed allocation throws here instead of giving a status.
    doubles grad(n), y(n), acc(n, 0.0), z(n), tmp(n);
    for (std::int32_t p = 0; p < n; ++p)
        u[p] = f[p];
    double tv = 0.0;
    double dual = 0.0;
    // A and tau are handed to frame_advance in each step, so they have to outlive the loop body.
    double A = 0.5;
    double tau = 0.0;
    std::int32_t i = 0;
    for (; i < max_iter; ++i) {
        tv = ref_tv_pass_channels(u, M, N, C, eps, grad.data());
        const double inner = vec_dot(n, grad.data(), one, f, one);
        const double norm = vec_norm2(n, grad.data(), one);
        // The least value of grad . x over the ball, reached at f - alpha * grad / norm. With grad
        // = (3, 4), f = (1, 1) and alpha = 2 it is 7 - 10 = -3.
        dual = inner - alpha * norm;
        // Tested before u changes, so after a break tv and dual still describe the returned u.
        if (frame_should_stop(tol, tv, dual))
            break;

        // Gradient-step point: y = f + s * (grad + (-L) u + L f).
        tmp = grad;
        vec_axpy(n, neg_L, u, one, tmp.data(), one);
        vec_axpy(n, L, f, one, tmp.data(), one);
        // tmp equals -L * ((u - grad/L) - f), hence the minus sign. With L = 2, u = 3, f = 1 and
        // grad = 2 it is 2 - 6 + 2 = -2, while u - grad/L lies 1 above f.
        double s = -ball_scale(tmp.data(), n, alpha, L);
        for (std::int32_t p = 0; p < n; ++p)
            y[p] = f[p];
        vec_axpy(n, s, tmp.data(), one, y.data(), one);

        const double a_i = schedule_weight(schedule, i);
        // acc becomes the sum of a_k * grad_k for steps 0 to i, this one included, before z is
        // made from it.
        vec_axpy(n, a_i, grad.data(), one, acc.data(), one);

        for (std::int32_t p = 0; p < n; ++p)
            z[p] = f[p];
        // z starts from f, not from u: it depends on the path only through acc.
        s = -ball_scale(acc.data(), n, alpha, L);
        vec_axpy(n, s, acc.data(), one, z.data(), one);

        // Must run before the blend, which uses this step's tau.
        frame_advance(schedule, i, A, tau);
        frame_blend(u, z.data(), y.data(), tau, n);
    }
    frame_finish();
    iterations = static_cast<double>(i);
    // When the step cap ends the loop, tv and dual were measured before the last blend, so the gap
    // belongs to the point that blend started from.
    gap = tv - dual;
    return solve_ok;
}

// Only region pixels move; all others keep their f values. The dual value sums over listed pixels
// alone, so the two lists must together name each pixel once for the gap to bound the error.
solve_status ref_solve_inpaint_fixed_channels(
    double* u, const double* f, const std::int32_t* region_idx, const std::int32_t* data_idx,
    double region_radius, const double* region_centre, double tol, double L, double eps,
    std::int32_t M, std::int32_t N, std::int32_t C, std::int32_t n_region_pixels,
    std::int32_t n_data_pixels, std::int32_t max_iter, double& iterations, double& gap)
{
    const std::int32_t plane = M * N;
    const std::int32_t n = plane * C;
    const std::int32_t one = 1;
    const std::vector<std::int32_t> region = list_over_channels(region_idx, n_region_pixels, plane, C);
    const std::vector<std::int32_t> data = list_over_channels(data_idx, n_data_pixels, plane, C);
    const std::int32_t n_region = n_region_pixels * C;
    const std::int32_t n_data = n_data_pixels * C;
    // Entry j's centre, and L times it.
    doubles centre(static_cast<std::size_t>(n_region)), L_centre(static_cast<std::size_t>(n_region));
    for (std::int32_t j = 0; j < n_region; ++j) {
        // With 3 region pixels, entries 0 to 2 take centre 0 and entries 3 to 5 centre 1. An empty
        // region skips the loop, so there is no division by zero.
        centre[j] = region_centre[j / n_region_pixels];
        L_centre[j] = L * centre[j];
    }

    frame_start();
    // The moving vectors have one entry per region entry, not per pixel; only grad spans the
    // image.
    doubles grad(n), y(n_region), acc(n_region, 0.0), z(n_region), region_tmp(n_region),
        data_tmp(n_data), f_data(n_data);
    for (std::int32_t p = 0; p < n; ++p)
        u[p] = f[p];
    // f does not change, so its data values are gathered once, ahead of the loop.
    for (std::int32_t j = 0; j < n_data; ++j)
        f_data[j] = f[data[j]];
    double tv = 0.0;
    double dual = 0.0;
    double A = 0.5;
    double tau = 0.0;
    std::int32_t i = 0;
    for (; i < max_iter; ++i) {
        tv = ref_tv_pass_channels(u, M, N, C, eps, grad.data());

        for (std::int32_t j = 0; j < n_region; ++j)
            region_tmp[j] = grad[region[j]];
        dual = centre_term(region_tmp, n_region_pixels, C, region_centre);
        for (std::int32_t j = 0; j < n_data; ++j)
            data_tmp[j] = grad[data[j]];
        const double inner = vec_dot(n_data, data_tmp.data(), one, f_data.data(), one);
        const double region_norm = vec_norm2(n_region, region_tmp.data(), one);
        // Summed apart from the centre term and added to it afterwards; another grouping would
        // round differently and change the bits.
        const double bracket = inner - region_radius * region_norm;
        dual = dual + bracket;
        if (frame_should_stop(tol, tv, dual))
            break;

        for (std::int32_t j = 0; j < n_region; ++j) {
            const std::int32_t r = region[j];
            // This is L * ((u - grad/L) - centre) without a division: L = 4, u = 2, grad = 4 and
            // centre = 0.5 give (8 - 4) - 2 = 2.
            region_tmp[j] = (L * u[r] - grad[r]) - L_centre[j];
        }
        double s = ball_scale(region_tmp.data(), n_region, region_radius, L);
        for (std::int32_t j = 0; j < n_region; ++j)
            y[j] = s * region_tmp[j] + centre[j];

        const double a_i = schedule_weight(schedule_linear, i);
        // region_tmp was overwritten by the step vector above, so the region's gradient is
        // gathered again before it is added to acc.
        for (std::int32_t j = 0; j < n_region; ++j)
            region_tmp[j] = grad[region[j]];
        vec_axpy(n_region, a_i, region_tmp.data(), one, acc.data(), one);

        for (std::int32_t j = 0; j < n_region; ++j)
            region_tmp[j] = -acc[j];
        s = ball_scale(region_tmp.data(), n_region, region_radius, L);
        for (std::int32_t j = 0; j < n_region; ++j)
            z[j] = s * region_tmp[j] + centre[j];

        frame_advance(schedule_linear, i, A, tau);
        // The region's pixels are scattered in u, so the blend is made in list order and then
        // written back.
        frame_blend(region_tmp.data(), z.data(), y.data(), tau, n_region);
        for (std::int32_t j = 0; j < n_region; ++j)
            u[region[j]] = region_tmp[j];
    }
    frame_finish();
    iterations = static_cast<double>(i);
    gap = tv - dual;
    return solve_ok;
}

// Here the data pixels move too, within data_radius of f, while the region stays within
// region_radius of its centres. Each part has its own ball, norm and scale.
solve_status ref_solve_inpaint_balls_channels(
    double* u, const double* f, const std::int32_t* region_idx, const std::int32_t* data_idx,
    double data_radius, double region_radius, const double* region_centre, double tol, double L,
    double eps, std::int32_t M, std::int32_t N, std::int32_t C, std::int32_t n_region_pixels,
    std::int32_t n_data_pixels, std::int32_t max_iter, double& iterations, double& gap)
{
    const std::int32_t plane = M * N;
    const std::int32_t n = plane * C;
    const std::int32_t one = 1;
    const std::vector<std::int32_t> region = list_over_channels(region_idx, n_region_pixels, plane, C);
    const std::vector<std::int32_t> data = list_over_channels(data_idx, n_data_pixels, plane, C);
    const std::int32_t n_region = n_region_pixels * C;
    const std::int32_t n_data = n_data_pixels * C;
    doubles centre(static_cast<std::size_t>(n_region)), L_centre(static_cast<std::size_t>(n_region));
    for (std::int32_t j = 0; j < n_region; ++j) {
        centre[j] = region_centre[j / n_region_pixels];
        L_centre[j] = L * centre[j];
    }

    frame_start();
    // y and z are written at listed pixels only but blended over all n entries, so the two lists
    // must together cover the image.
    doubles grad(n), y(n), acc(n, 0.0), z(n), region_tmp(n_region), data_tmp(n_data),
        f_data(n_data);
    for (std::int32_t p = 0; p < n; ++p)
        u[p] = f[p];
    for (std::int32_t j = 0; j < n_data; ++j)
        f_data[j] = f[data[j]];
    double tv = 0.0;
    double dual = 0.0;
    double A = 0.5;
    double tau = 0.0;
    std::int32_t i = 0;
    for (; i < max_iter; ++i) {
        tv = ref_tv_pass_channels(u, M, N, C, eps, grad.data());

        for (std::int32_t j = 0; j < n_region; ++j)
            region_tmp[j] = grad[region[j]];
        dual = centre_term(region_tmp, n_region_pixels, C, region_centre);
        for (std::int32_t j = 0; j < n_data; ++j)
            data_tmp[j] = grad[data[j]];
        const double inner = vec_dot(n_data, data_tmp.data(), one, f_data.data(), one);
        const double region_norm = vec_norm2(n_region, region_tmp.data(), one);
        const double data_norm = vec_norm2(n_data, data_tmp.data(), one);
        // Each ball lowers the bound by its radius times the norm of the gradient over its own
        // entries. A data_radius of 0 leaves the bound of the fixed-data solver.
        const double bracket = (inner - region_radius * region_norm) - data_radius * data_norm;
        dual = dual + bracket;
        if (frame_should_stop(tol, tv, dual))
            break;

        // The data part is written last, so it wins at pixels in both lists.
        for (std::int32_t j = 0; j < n_region; ++j) {
            const std::int32_t r = region[j];
            region_tmp[j] = (L * u[r] - grad[r]) - L_centre[j];
        }
        for (std::int32_t j = 0; j < n_data; ++j) {
            const std::int32_t d = data[j];
            // The same kind of vector as for the region, with f as the centre: L * ((u - grad/L) -
            // f).
            data_tmp[j] = L * (u[d] - f[d]) - grad[d];
        }
        double s_region = ball_scale(region_tmp.data(), n_region, region_radius, L);
        double s_data = ball_scale(data_tmp.data(), n_data, data_radius, L);
        for (std::int32_t j = 0; j < n_region; ++j)
            y[region[j]] = s_region * region_tmp[j] + centre[j];
        for (std::int32_t j = 0; j < n_data; ++j) {
            const std::int32_t d = data[j];
            y[d] = s_data * data_tmp[j] + f[d];
        }

        const double a_i = schedule_weight(schedule_linear, i);
        // Accumulates over the whole image, so one acc serves both lists, which gather their parts
        // from it below.
        vec_axpy(n, a_i, grad.data(), one, acc.data(), one);

        for (std::int32_t j = 0; j < n_region; ++j)
            region_tmp[j] = -acc[region[j]];
        for (std::int32_t j = 0; j < n_data; ++j)
            data_tmp[j] = -acc[data[j]];
        s_region = ball_scale(region_tmp.data(), n_region, region_radius, L);
        s_data = ball_scale(data_tmp.data(), n_data, data_radius, L);
        for (std::int32_t j = 0; j < n_region; ++j)
            z[region[j]] = s_region * region_tmp[j] + centre[j];
        for (std::int32_t j = 0; j < n_data; ++j) {
            const std::int32_t d = data[j];
            z[d] = f[d] + s_data * data_tmp[j];
        }

        frame_advance(schedule_linear, i, A, tau);
        frame_blend(u, z.data(), y.data(), tau, n);
    }
    frame_finish();
    iterations = static_cast<double>(i);
    gap = tv - dual;
    return solve_ok;
}
