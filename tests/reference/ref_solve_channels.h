// Reference solvers of multichannel images: the grey references' steps with
// n = M * N * C entries and the multichannel TV pass. Index lists name
// pixels (0 ... M*N - 1); inside the solve a list covers every channel,
// channel 0's listed pixels in list order, then channel 1's, and so on, and
// every sum over a list runs in that order. region_centre holds C values,
// the centre of the region ball in each channel. With C = 1 each gives the
// grey reference's bits.
#pragma once

#include <cstdint>

#include "tv/solve_frame.h"
#include "tv/solve_status.h"

solve_status ref_solve_denoise_channels(double* u, const double* f, double alpha, double tol,
                                        double L, double eps, std::int32_t M, std::int32_t N,
                                        std::int32_t C, std::int32_t max_iter,
                                        double& iterations, double& gap,
                                        weight_schedule schedule);

solve_status ref_solve_inpaint_fixed_channels(
    double* u, const double* f, const std::int32_t* region_idx, const std::int32_t* data_idx,
    double region_radius, const double* region_centre, double tol, double L, double eps,
    std::int32_t M, std::int32_t N, std::int32_t C, std::int32_t n_region, std::int32_t n_data,
    std::int32_t max_iter, double& iterations, double& gap);

solve_status ref_solve_inpaint_balls_channels(
    double* u, const double* f, const std::int32_t* region_idx, const std::int32_t* data_idx,
    double data_radius, double region_radius, const double* region_centre, double tol, double L,
    double eps, std::int32_t M, std::int32_t N, std::int32_t C, std::int32_t n_region,
    std::int32_t n_data, std::int32_t max_iter, double& iterations, double& gap);
