// Reference volume inpainting solver with fixed data: the reference
// inpainting solver step for step, over a volume, with ref_tv_pass3 for
// the TV pass.
#pragma once

#include <cstdint>

#include "tv/solve_status.h"

// Same contract as solve_inpaint_fixed3, for volumes of fewer than 2^31
// voxels. Work storage: M N P + 4 n_region + 2 n_data doubles.
solve_status ref_solve_inpaint_fixed3(double* u, const double* f, const std::int32_t* region_idx,
                                      const std::int32_t* data_idx, double region_radius,
                                      double region_centre, double tol, double L, double eps,
                                      std::int32_t M, std::int32_t N, std::int32_t P,
                                      const double spacing[3], std::int32_t n_region,
                                      std::int32_t n_data, std::int32_t max_iter,
                                      double& iterations, double& gap);
