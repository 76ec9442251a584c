// Reference inpainting solver with two balls: one pass per step (tv_pass, a
// gather per list, a kernel call per dot, norm and update, a scatter per
// point, the blend over the whole image), in the order the fast solver must
// reproduce bit for bit.
#pragma once

#include <cstdint>

#include "tv/solve_status.h"

// Same contract as solve_inpaint_balls. Work storage: 4 * M * N + n_region +
// 2 * n_data + 2 doubles.
solve_status ref_solve_inpaint_balls(double* u, const double* f,
                                     const std::int32_t* region_idx,
                                     const std::int32_t* data_idx,
                                     double data_radius, double region_radius,
                                     double region_centre, double tol, double L,
                                     double eps, std::int32_t M, std::int32_t N,
                                     std::int32_t n_region, std::int32_t n_data,
                                     std::int32_t max_iter, double& iterations,
                                     double& gap);
