// Reference denoising solver: one pass over the image per step (tv_pass, a
// kernel call per dot, norm and update, a copy per point), in the order the
// fast solver must reproduce bit for bit.
#pragma once

#include <cstdint>

#include "tv/solve_frame.h"
#include "tv/solve_status.h"

// Same contract as solve_denoise. Work storage: 5 * M * N + 2 doubles.
solve_status ref_solve_denoise(double* u, const double* f, double alpha, double tol,
                               double L, double eps, std::int32_t M, std::int32_t N,
                               std::int32_t max_iter, double& iterations, double& gap,
                               weight_schedule schedule);
