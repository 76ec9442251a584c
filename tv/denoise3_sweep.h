// The fused sweeps of the fast volume denoising solver.
//
// As for images (tv/denoise_sweep.h): one sweep per iteration blends the
// previous iteration's two points into u (a slice and a column ahead of
// the TV terms, which read the next column and the next slice), forms the
// terms of tv_pass3 and each voxel's final gradient, and from it tmp, the
// updated acc and every running sum of the iteration, each sum one chain in
// voxel order. y, z and the gradient are never stored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/kernel_sets.h"
#include "tv/denoise_sweep.h"
#include "tv/solve_frame.h"
#include "tv/solve_status.h"
#include "tv/volume.h"

// Work arrays of a solve: tmp and acc over all voxels; `left` (M doubles)
// and `back` (M N doubles, none when P is 1), the contributions a voxel
// receives from the terms of the previous column and slice until its own
// column is reached.
struct denoise3_work {
    double* tmp;
    double* acc;
    double* left;
    double* back;
};

// One iteration: the pending blend into u, then the evaluation of the
// iterate: u after a blend, else u_in (u itself, or f before any blend has
// written u, which then is neither read nor written). acc and tmp are
// updated with weight a_i even if the caller's stopping test then ends the
// solve.
using denoise3_sweep_fn = void (*)(double* u, const double* u_in, const double* f,
                                   const denoise3_work& work, std::int32_t M, std::int32_t N,
                                   std::int32_t P, const axis_weights& w, double eps, double L,
                                   double neg_L, double a_i, const denoise_blend& blend,
                                   denoise_sums& sums);

// The pending blend alone is that of images (denoise_blend_fn).
struct denoise3_kernels {
    denoise3_sweep_fn sweep;
    denoise_blend_fn blend;
};

// The volume denoising solver's kernel sets ("avx2", "portable");
// solve_denoise3 takes one per solve.
kernel_table<denoise3_kernels> denoise3_kernel_table();

// solve_denoise3 with the given kernels; every kernel set gives the same
// bits.
solve_status solve_denoise3_using(const denoise3_kernels& kernels, double* u, const double* f,
                                  double alpha, double tol, double L, double eps,
                                  std::int32_t M, std::int32_t N, std::int32_t P,
                                  const double spacing[3], std::int32_t max_iter,
                                  double& iterations, double& gap, weight_schedule schedule);
