// The pieces of the noise estimate (core/noise_sigma.h) that its fast form
// and its reference share: one patch's values and energy, the sums of a
// patch's mean-free values, and the variance read off their covariance.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/noise_sigma.h"

constexpr std::int32_t noise_patch_pixels = noise_patch_side * noise_patch_side;  // 36
// The entries of the upper triangle of the covariance, row by row.
constexpr std::int32_t noise_pair_count = noise_patch_pixels * (noise_patch_pixels + 1) / 2;
// The 0.995 quantile of the gradient energy of a patch of pure noise of
// variance 1, in the gamma approximation of that energy's distribution
// (shape 36/2, scale 2*120/36; 120 = 4*6*5 is the trace of the difference
// operator's square).
constexpr double noise_energy_quantile = 205.27059704919085;
// The rounds of selection after the first.
constexpr int noise_max_rounds = 10;

// Positions of the patches: patch k of a grid of rows x cols patches per
// slice lies in slice k / (rows*cols), then column block, then row block.
struct noise_grid {
    std::int32_t M, N;
    std::int64_t rows, cols, count;
};
noise_grid noise_grid_of(std::int32_t M, std::int32_t N, std::int32_t P);

// x[0..36) = the patch's pixels in column order.
void noise_patch_values(const double* f, const noise_grid& grid, std::int64_t k, double* x);

// The patch's gradient energy: the squared differences down each column
// (column by column), then those across each row pair of columns, in one
// running sum.
double noise_patch_energy(const double* x);

// The running sums of mean-free patches: s1 (36) and s2 (the upper
// triangle, noise_pair_count entries) += those of the patch x.
void noise_add_patch(const double* x, double* s1, double* s2);

// The noise variance from the sums over `count` patches (at least 2).
// scratch holds 36*36 doubles.
double noise_variance_of_sums(const double* s1, const double* s2, std::int64_t count,
                              double* scratch);
