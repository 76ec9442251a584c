// The TV solvers on multichannel images (colour: C = 3): f is M rows by N
// columns by C channels, column-major, channel c's image at c * M * N. Each
// TV term couples the channels of its pixel: its magnitude is taken over
// the differences of every channel, so the channels' edges stay in one
// place. Everything else is the grey solver's over all M * N * C entries.
// With C = 1 each is the grey solver, bit for bit.
#pragma once

#include <cstdint>

#include "tv/solve_frame.h"
#include "tv/solve_status.h"

// solve_denoise over all channels: the ball of radius alpha around f in the
// norm of all entries. A ball that holds an image constant in each channel
// (each channel's mean, summed in index order) gives that image at once,
// with iterations 0 and gap 0.
solve_status solve_denoise_channels(double* u, const double* f, double alpha, double tol,
                                    double L, double eps, std::int32_t M, std::int32_t N,
                                    std::int32_t C, std::int32_t max_iter, double& iterations,
                                    double& gap, weight_schedule schedule);

// The inpainting solvers over all channels. region_idx and data_idx name
// pixels (0 ... M*N - 1), each listed pixel in every channel; region_centre
// holds C values, the region ball's centre in each channel. The lists are
// taken channel by channel (channel 0's pixels in list order, then channel
// 1's, ...), and every sum over them runs in that order.
solve_status solve_inpaint_fixed_channels(double* u, const double* f,
                                          const std::int32_t* region_idx,
                                          const std::int32_t* data_idx, double region_radius,
                                          const double* region_centre, double tol, double L,
                                          double eps, std::int32_t M, std::int32_t N,
                                          std::int32_t C, std::int32_t n_region,
                                          std::int32_t n_data, std::int32_t max_iter,
                                          double& iterations, double& gap);

solve_status solve_inpaint_balls_channels(double* u, const double* f,
                                          const std::int32_t* region_idx,
                                          const std::int32_t* data_idx, double data_radius,
                                          double region_radius, const double* region_centre,
                                          double tol, double L, double eps, std::int32_t M,
                                          std::int32_t N, std::int32_t C, std::int32_t n_region,
                                          std::int32_t n_data, std::int32_t max_iter,
                                          double& iterations, double& gap);
