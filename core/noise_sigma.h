// The standard deviation of additive white Gaussian noise in an image, in
// each channel of one, or in a volume, estimated from its flattest patches.
//
// Patches of 6 by 6 pixels on a grid of step 3 (in every slice of a
// volume) are ranked by their gradient energy (the sum of the squares of
// the differences between neighbours inside the patch). The noise variance
// is read off the covariance of the mean-free patches of a prefix of that
// ranking: its 35 largest eigenvalues (the 36th belongs to the removed
// mean), of which those in the noise's band are averaged (the ones whose
// tail has a mean at most its median, widened to the Marchenko-Pastur edge
// of pure noise). The prefix is then the patches whose energy lies below
// the 0.995 quantile of pure noise of that variance, and so on until the
// prefix repeats (at most 10 rounds), starting from the flatter half of
// all patches. Texture has more gradient energy than noise of its
// patch's level, so it falls out of the prefix; what is left mainly lies
// in the covariance's largest eigenvalues, outside the band.
//
// Every sum runs in a fixed order (the patches of a prefix in their
// ranking, ties by position; the pixels of a patch in column order), and
// the eigenvalues come from core/symmetric_eigen.h: the result is the same
// bits on every platform.
#pragma once

#include <cstdint>

constexpr std::int32_t noise_patch_side = 6;
constexpr std::int32_t noise_patch_step = 3;
// Fewer patches than this give no estimate.
constexpr std::int64_t noise_min_patches = 50;
// The smallest square image that gives noise_min_patches patches.
constexpr std::int32_t noise_min_square_side = 27;

enum noise_status {
    noise_ok = 0,
    noise_too_small = 1,  // fewer than noise_min_patches patches: nothing written
    noise_no_memory = 2   // work storage could not be had: nothing written
};

// The number of patches of P slices of M by N pixels.
std::int64_t noise_patch_count(std::int32_t M, std::int32_t N, std::int32_t P);

// sigma of the P slices of M by N pixels in f (column-major, slice after
// slice), pooled. Patches with a non-finite pixel (or whose energy
// overflows) are left out; when fewer than noise_min_patches are left,
// sigma is NaN. A constant image gives 0.
noise_status noise_sigma(const double* f, std::int32_t M, std::int32_t N, std::int32_t P,
                         double& sigma);
