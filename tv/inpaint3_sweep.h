// The fused sweeps of the fast volume inpainting solvers.
//
// Lists that both increase strictly (as a host's find gives them) list
// each voxel at most once and in voxel order, so every running sum over a
// list, a chain in list order, is also one in voxel order. Then one sweep
// per iteration blends the previous iteration's points into u (a slice and
// a column ahead of the TV terms), forms the terms of tv_pass3 and each
// voxel's final gradient and, at once, that voxel's share of every sum,
// from one flag byte per voxel; y and z are never stored. Other lists are
// taken in list order after a pass of tv_pass3 (the solvers' own files),
// which the kernel sets supply too. The scalars, blends and sums are those
// of the image sweeps (tv/inpaint_sweep.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/kernel_sets.h"
#include "tv/inpaint_sweep.h"
#include "tv/list_runs.h"
#include "tv/solve_status.h"
#include "tv/tv_pass3_kernels.h"
#include "tv/volume.h"

// The flag byte of a voxel.
enum : unsigned char { voxel_in_data = 1, voxel_in_region = 2 };

// ---- fixed data --------------------------------------------------------------

// step (L u - grad - L centre) and acc per region entry; `left` and
// `back` keep what a voxel receives from the previous column and slice
// (tv/volume_sweep_each_set.h).
struct fixed3_work {
    double* step;                // n_region
    double* acc;                 // n_region
    double* left;                // M
    double* back;                // M N, none when P is 1
    const unsigned char* flags;  // n
    list_runs region;            // the region list's runs, which the blend walks
    std::int32_t n_region;
};

// The pending blend into the region voxels of u, then tv_pass3 of the
// iterate and the sums; step and acc are written ahead of the caller's
// stopping test. u_in is the iterate: u itself, or, before u is written,
// f, which the sweep then copies into u column by column (no blend is
// pending then).
using fixed3_sweep_fn = void (*)(double* u, const double* u_in, const double* f,
                                 const fixed3_work& work, std::int32_t M, std::int32_t N,
                                 std::int32_t P, const axis_weights& w, const inpaint_consts& k,
                                 const fixed_blend& blend, fixed_sums& sums);
// The pending blend alone, at the region voxels of the n.
using fixed3_blend_fn = void (*)(double* u, const fixed3_work& work, std::int64_t n,
                                 const fixed_blend& blend);

// ---- two balls -----------------------------------------------------------------

// grad and acc over all voxels; grad also carries what a voxel receives
// from earlier columns and slices until its own column is reached. The
// flags say which voxels are observed (their data ball's values stand) and
// which are in the region.
struct balls3_work {
    double* grad;                // n
    double* acc;                 // n
    const unsigned char* flags;  // n
};

// The pending blend into u (from u_in, the previous gradient and acc), then
// tv_pass3 of the iterate into grad, acc += a_i grad at every voxel, and
// the sums. u_in is the iterate as it stands (u itself, or f before any
// blend has written u): the sweep evaluates u after a blend, else u_in (u
// then is neither read nor written).
using balls3_sweep_fn = void (*)(double* u, const double* u_in, const double* f,
                                 const balls3_work& work, std::int32_t M, std::int32_t N,
                                 std::int32_t P, const axis_weights& w, const inpaint_consts& k,
                                 const balls_blend& blend, balls_sums& sums);
// The pending blend alone, from u_in into u over n voxels (any lists: it
// reads the observed flags only).
using balls3_blend_fn = void (*)(double* u, const double* u_in, const double* f,
                                 const balls3_work& work, std::int64_t n,
                                 const balls_blend& blend);

struct inpaint3_kernels {
    fixed3_sweep_fn fixed_sweep;
    fixed3_blend_fn fixed_blend;
    balls3_sweep_fn balls_sweep;
    balls3_blend_fn balls_blend;
    tv_pass3_fn pass;  // for lists in any other order
};

// The volume inpainting solvers' kernel sets ("avx2", "portable"); each
// solve takes one.
kernel_table<inpaint3_kernels> inpaint3_kernel_table();

// The solvers with the given kernels; every kernel set gives the same bits.
solve_status solve_inpaint_fixed3_using(const inpaint3_kernels& kernels, double* u,
                                        const double* f, const std::int32_t* region_idx,
                                        const std::int32_t* data_idx, double region_radius,
                                        double region_centre, double tol, double L, double eps,
                                        std::int32_t M, std::int32_t N, std::int32_t P,
                                        const double spacing[3], std::int32_t n_region,
                                        std::int32_t n_data, std::int32_t max_iter,
                                        double& iterations, double& gap);
solve_status solve_inpaint_balls3_using(const inpaint3_kernels& kernels, double* u,
                                        const double* f, const std::int32_t* region_idx,
                                        const std::int32_t* data_idx, double data_radius,
                                        double region_radius, double region_centre, double tol,
                                        double L, double eps, std::int32_t M, std::int32_t N,
                                        std::int32_t P, const double spacing[3],
                                        std::int32_t n_region, std::int32_t n_data,
                                        std::int32_t max_iter, double& iterations, double& gap);
