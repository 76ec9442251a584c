// Reference inpainting solver with fixed data: one pass per step (tv_pass,
// a gather per region vector, a kernel call per dot, norm and update, a copy
// per point), in the order the fast solver must reproduce bit for bit.
#pragma once

#include <cstdint>

#include "tv/solve_status.h"

// Same contract as solve_inpaint_fixed. Work storage: M * N + 4 * n_region +
// 2 * n_data + 2 doubles.
solve_status ref_solve_inpaint_fixed(double* u, const double* f,
                                     const std::int32_t* region_idx,
                                     const std::int32_t* data_idx,
                                     double region_radius, double region_centre,
                                     double tol, double L, double eps,
                                     std::int32_t M, std::int32_t N,
                                     std::int32_t n_region, std::int32_t n_data,
                                     std::int32_t max_iter, double& iterations,
                                     double& gap);
