// Reference volume denoising solver: the reference denoising solver step
// for step, over a volume, with ref_tv_pass3 for the TV pass and the
// constant image taken at once when it lies in the ball.
#pragma once

#include <cstdint>

#include "tv/solve_frame.h"
#include "tv/solve_status.h"

// Same contract as solve_denoise3, for volumes of fewer than 2^31 voxels.
// Work storage: 5 M N P doubles.
solve_status ref_solve_denoise3(double* u, const double* f, double alpha, double tol, double L,
                                double eps, std::int32_t M, std::int32_t N, std::int32_t P,
                                const double spacing[3], std::int32_t max_iter,
                                double& iterations, double& gap, weight_schedule schedule);
