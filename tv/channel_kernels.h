// Kernels of the multichannel denoising solver: one fused sweep per
// iteration over all channels, then the channels after the first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/kernel_sets.h"
#include "tv/denoise_sweep.h"
#include "tv/list_runs.h"
#include "tv/solve_frame.h"
#include "tv/solve_status.h"

// An M x N x C image as the kernels walk it: channel c of the caller's
// images at c * plane (plane = M * N), of grad at c * grad_plane, a few
// cache lines further apart (see channel_grad_plane).
struct channel_shape {
    std::int32_t M, N, C;
    std::ptrdiff_t plane, grad_plane;
};

// Work arrays of a solve: tmp and acc over all entries (channel c at
// c * plane), grad over all channels, and room for C doubles.
struct channel_work {
    double* grad;
    double* tmp;
    double* acc;
    double* r_last;
};

// The coupled TV pass alone: tv, and grad over every channel. The term
// bases are those of the grey pass; each term's magnitude is taken over the
// differences of every channel, which then share its denominator.
using channels_tv_pass_fn = double (*)(const double* u, channel_shape shape, double eps,
                                       double* grad, double* r_last);

// One iteration's sweep: the pending blend into u (a column ahead of the
// terms), the coupled TV pass into grad, and for channel 0, column by
// column once its gradient is final, tmp = L f + ((-L) u + grad), acc =
// a_i grad + acc and the four sums of denoise_sums (and tv), each in index
// order. The channels after the first wait for denoise_finish_rest: their
// sums continue channel 0's.
using channels_sweep_fn = void (*)(double* u, const double* f, const channel_work& work,
                                   channel_shape shape, double eps, double L, double neg_L,
                                   double a_i, const denoise_blend& blend, denoise_sums& sums);

// tmp, acc and the four sums over channels 1 ... C - 1 in index order, the
// sums continuing from those in `sums`.
using channels_finish_fn = void (*)(const double* u, const double* f, const channel_work& work,
                                    channel_shape shape, double L, double neg_L, double a_i,
                                    denoise_sums& sums);

// Which list a pixel's value comes from in the two-balls solver's blend:
// the data wins over the region (its values are written last).
enum : unsigned char { listed_nowhere = 0, listed_in_region = 1, listed_in_data = 2 };

// The two-balls blend of the previous iteration; pending is false when u
// already holds the iterate. Per pixel, by its list: u = complement * y +
// tau * z with, in the region, t = (L u - grad) - L centre, y = s_y t +
// centre, z = s_z (-acc) + centre, and in the data t = L (u - f) - grad,
// y = s_y t + f, z = f + s_z (-acc); a pixel in no list keeps its value.
// u, grad and acc are those the sums were formed from, so t is the step
// vector's entry, formed again rather than stored.
struct channel_balls_blend {
    bool pending;
    double L, s_y_region, s_z_region, s_y_data, s_z_data, tau, complement;
};

// The two-balls sweep: the pending blend into u (a column ahead of the
// terms, which read the next column), the coupled TV pass into grad
// (returning tv) and acc = a_i grad + acc at every entry (channel c at
// c * plane), each column once its gradient is final. `listed` holds a
// pixel's list (above), centre the region ball's centre per channel.
using channels_balls_pass_fn = double (*)(double* u, const double* f,
                                          const unsigned char* listed, const channel_shape& shape,
                                          const double* centre, double eps, double a_i,
                                          double* grad, double* acc, double* r_last,
                                          const channel_balls_blend& blend);

// The pending blend alone, for the last iteration.
using channels_balls_blend_fn = void (*)(double* u, const double* f,
                                         const unsigned char* listed, const double* grad,
                                         const double* acc, const channel_shape& shape,
                                         const double* centre, const channel_balls_blend& blend);

// The pixel lists of an inpainting solve as runs, and their lengths.
struct channel_lists {
    list_runs region, data;
    std::int32_t n_region, n_data;
};

// The inpainting solvers' sums over the lists taken channel by channel.
// centre_dual is each channel's sum of its region gradient (in list order)
// times that channel's centre, the products added in channel order; the
// rest are running sums over all channels' entries of one list. The data
// sums other than inner belong to the two-balls solver.
struct channel_list_sums {
    double centre_dual;
    double region_sq, region_step_sq, region_acc_sq;
    double inner, data_sq, data_step_sq, data_acc_sq;
};

// Scales of the fixed-data blend: u = complement * y + tau * z over the
// region, with y = s_y step + centre and z = s_z (-acc) + centre.
struct channel_list_blend {
    double s_y_region, s_z_region, tau, complement;
};

// Fixed data, over the region: step = (L u - grad) - L centre and acc =
// a_i grad + acc (region vectors, channel c's entries at c * n_region),
// the region sum, region_sq, region_step_sq, region_acc_sq; over the data
// inner = <grad, f>.
using channels_fixed_sums_fn = void (*)(const double* u, const double* f, const double* grad,
                                        const channel_shape& shape, const channel_lists& lists,
                                        const double* centre, double L, double a_i,
                                        double* step, double* acc, channel_list_sums& sums);

// Two balls, with acc already updated: over the region the step vector
// (L u - grad) - L centre, over the data L (u - f) - grad, and every sum.
using channels_balls_sums_fn = void (*)(const double* u, const double* f, const double* grad,
                                        const double* acc, const channel_shape& shape,
                                        const channel_lists& lists, const double* centre,
                                        double L, channel_list_sums& sums);

// The fixed-data blend into u over the region, in list order.
using channels_fixed_blend_fn = void (*)(double* u, const channel_shape& shape,
                                         const channel_lists& lists, const double* step,
                                         const double* acc, const double* centre,
                                         const channel_list_blend& blend);

struct channel_kernels {
    channels_tv_pass_fn tv_pass;
    channels_sweep_fn sweep;
    channels_finish_fn finish;
    denoise_blend_fn blend;
    channels_fixed_sums_fn fixed_sums;
    channels_fixed_blend_fn fixed_blend;
    channels_balls_pass_fn balls_pass;
    channels_balls_sums_fn balls_sums;
    channels_balls_blend_fn balls_blend;
};

// One source compiled for each kernel set (tv/channel_kernels.cpp).
kernel_table<channel_kernels> channel_kernel_table();

// The distance between grad's channel planes: the C planes of the caller's
// images start at the same address modulo 4 KiB when M * N is a multiple of
// 512, and a store to one channel's gradient would then wait on loads of
// the others (4 KiB aliasing); planes spread over those 4 KiB do not.
inline std::ptrdiff_t channel_grad_plane(std::ptrdiff_t plane, std::int32_t C)
{
    const std::ptrdiff_t spread = (512 / (C > 0 ? C : 1) + 7) / 8 * 8;
    return plane + spread;
}

// The multichannel solvers (tv/solve_channels.h) with the given kernels and
// more than one channel; every kernel set gives the same bits.
solve_status solve_denoise_channels_using(const channel_kernels& kernels, double* u,
                                          const double* f, double alpha, double tol, double L,
                                          double eps, std::int32_t M, std::int32_t N,
                                          std::int32_t C, std::int32_t max_iter,
                                          double& iterations, double& gap,
                                          weight_schedule schedule);

solve_status solve_inpaint_fixed_channels_using(
    const channel_kernels& kernels, double* u, const double* f, const std::int32_t* region_idx,
    const std::int32_t* data_idx, double region_radius, const double* region_centre, double tol,
    double L, double eps, std::int32_t M, std::int32_t N, std::int32_t C, std::int32_t n_region,
    std::int32_t n_data, std::int32_t max_iter, double& iterations, double& gap);

solve_status solve_inpaint_balls_channels_using(
    const channel_kernels& kernels, double* u, const double* f, const std::int32_t* region_idx,
    const std::int32_t* data_idx, double data_radius, double region_radius,
    const double* region_centre, double tol, double L, double eps, std::int32_t M,
    std::int32_t N, std::int32_t C, std::int32_t n_region, std::int32_t n_data,
    std::int32_t max_iter, double& iterations, double& gap);
