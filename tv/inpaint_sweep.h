// The fused sweeps of the fast inpainting solvers.
//
// The plain solvers walk the image and the two index lists a dozen times
// per iteration. Here one sweep per iteration forms the TV terms and the
// final gradient and, as soon as a listed pixel's gradient is final, that
// list entry's share of every running sum: the dual sums, the norms of the
// two gradient-step vectors and of the updated accumulator. Each sum is one
// chain in list order, so every value equals the plain solver's bit for bit.
// A list cursor takes its entries in list order and waits at an entry whose
// pixel the sweep has not finished yet; lists in increasing pixel order (the
// usual case) are thus consumed while their pixels are in cache, any other
// order is finished after the sweep. Points that are formed only to be
// blended (y, z) are never stored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/kernel_sets.h"
#include "tv/list_runs.h"
#include "tv/solve_status.h"

struct inpaint_lists {
    const std::int32_t* region_idx;
    const std::int32_t* data_idx;
    std::int32_t n_region, n_data;
    // region_idx strictly increasing (no repeats) and data_idx never
    // decreasing: every entry is taken while its column is in cache.
    bool in_order;
    // The lists as runs, which the sweeps walk.
    list_runs region_runs, data_runs;
};

// Scalars of one sweep: the smoothing threshold, L, L * region_centre and
// the weight a_i of the accumulator update.
struct inpaint_consts {
    double eps, L, L_centre, a_i;
};

// ---- fixed data --------------------------------------------------------------
// Region vectors (entry j belongs to pixel region_idx[j]): step, the
// gradient-step vector L u - grad - L centre, and acc. The observed pixels
// only enter the inner product <grad, f>.

struct fixed_sums {
    double tv;
    double region_sum;  // sum of the region's gradient entries
    double region_sq;   // their squares
    double step_sq;     // squares of step
    double acc_sq;      // squares of acc after acc += a_i grad
    double inner;       // <grad, f> over the observed pixels
};

struct fixed_work {
    double* grad;     // n, or 3 M when `ring`
    double* step;     // n_region
    double* acc;      // n_region
    // grad holds three columns only, column c at (c % 3) * ring_stride:
    // with lists in order every entry is taken before its column is
    // overwritten.
    bool ring;
    std::int32_t ring_stride;
};

// u = complement * (s_y step + centre) + tau * (s_z (-acc) + centre) at
// every region pixel, the blend of y and z. pending is false when u
// already holds the iterate to evaluate.
struct fixed_blend {
    bool pending;
    double s_y, s_z, tau, complement, centre;
};

// The pending blend into u, then tv_pass of the iterate into grad and the
// sums; step and acc are written ahead of the caller's stopping test (it
// discards them when the solve ends). With a strictly increasing region
// list the blend runs inside the sweep, a column ahead of the TV terms;
// otherwise first. u_in is the iterate: u itself, or, before u is written,
// f, which the sweep then copies into u column by column while the column
// is in cache (no blend is pending then).
using fixed_sweep_fn = void (*)(double* u, const double* u_in, const double* f,
                                const inpaint_lists& lists, const fixed_work& work,
                                std::int32_t M, std::int32_t N, const inpaint_consts& k,
                                const fixed_blend& blend, fixed_sums& sums);
// The pending blend alone, scattered into u at the region pixels, for the
// last iteration.
using fixed_blend_fn = void (*)(double* u, const inpaint_lists& lists, const fixed_work& work,
                                const fixed_blend& blend);

// ---- two balls -----------------------------------------------------------------
// Every pixel moves. y and z at a pixel follow from u, grad, f and acc there
// and from whether the pixel is listed as observed (then the data ball's
// values stand), so the blend is done pixel by pixel in the next sweep, one
// column ahead of the TV terms, from the previous gradient, which the sweep
// overwrites only behind the blend.

struct balls_sums {
    double tv;
    double region_sum, region_sq, region_step_sq, region_acc_sq;
    double inner, data_sq, data_step_sq, data_acc_sq;
};

struct balls_work {
    double* grad;                 // n
    double* acc;                  // n
    const unsigned char* in_data; // n flags: the pixel is in data_idx
    double* columns;              // M: d_col / den of the previous column's terms
};

// The blend of the previous iteration; pending is false when u already
// holds the iterate to evaluate.
struct balls_blend {
    bool pending;
    double s_y_region, s_y_data, s_z_region, s_z_data, tau, complement, centre, L, L_centre;
};

// The pending blend into u, then tv_pass of the iterate into grad, acc +=
// a_i grad at every pixel, and the sums. u_in is the iterate as it stands
// (u itself, or f before any blend has written u): the blend reads it and
// writes u, and the sweep evaluates u after a blend, else u_in (u then is
// neither read nor written).
using balls_sweep_fn = void (*)(double* u, const double* u_in, const double* f,
                                const inpaint_lists& lists, const balls_work& work,
                                std::int32_t M, std::int32_t N, const inpaint_consts& k,
                                const balls_blend& blend, balls_sums& sums);
// The pending blend alone, from u_in into u over n pixels, for the last
// iteration.
using balls_blend_fn = void (*)(double* u, const double* u_in, const double* f,
                                const balls_work& work, std::int32_t n,
                                const balls_blend& blend);

struct inpaint_kernels {
    fixed_sweep_fn fixed_sweep;
    fixed_blend_fn fixed_blend;
    balls_sweep_fn balls_sweep;
    balls_blend_fn balls_blend;
};

// The inpainting solvers' kernel sets ("avx2", "portable"); each solve
// takes one.
kernel_table<inpaint_kernels> inpaint_kernel_table();

// The solvers with the given kernels; every kernel set gives the same bits.
solve_status solve_inpaint_fixed_using(const inpaint_kernels& kernels, double* u,
                                       const double* f, const std::int32_t* region_idx,
                                       const std::int32_t* data_idx, double region_radius,
                                       double region_centre, double tol, double L, double eps,
                                       std::int32_t M, std::int32_t N, std::int32_t n_region,
                                       std::int32_t n_data, std::int32_t max_iter,
                                       double& iterations, double& gap);
solve_status solve_inpaint_balls_using(const inpaint_kernels& kernels, double* u,
                                       const double* f, const std::int32_t* region_idx,
                                       const std::int32_t* data_idx, double data_radius,
                                       double region_radius, double region_centre, double tol,
                                       double L, double eps, std::int32_t M, std::int32_t N,
                                       std::int32_t n_region, std::int32_t n_data,
                                       std::int32_t max_iter, double& iterations, double& gap);
