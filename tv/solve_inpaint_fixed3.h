// TV inpainting of a volume with the observed voxels held fixed: only the
// region voxels change, confined as one vector to a ball around a constant
// value.
#pragma once

#include <cstdint>

#include "tv/solve_status.h"

// u and f hold M*N*P doubles, column-major (voxel (k, j, l) at k + j M +
// l M N); f is only read. spacing holds the voxel's size along rows,
// columns and slices (h_r, h_c, h_s); the differences along an axis are
// weighted by 1 / h (tv/tv_pass3.h). region_idx and data_idx hold n_region
// and n_data 0-based voxel indices; they are only read. Every voxel outside
// region_idx keeps its f value. On solve_ok, u holds the last iterate,
// iterations the number of completed updates and gap the last duality gap,
// as for solve_inpaint_fixed. On solve_no_memory nothing is written.
solve_status solve_inpaint_fixed3(double* u, const double* f, const std::int32_t* region_idx,
                                  const std::int32_t* data_idx, double region_radius,
                                  double region_centre, double tol, double L, double eps,
                                  std::int32_t M, std::int32_t N, std::int32_t P,
                                  const double spacing[3], std::int32_t n_region,
                                  std::int32_t n_data, std::int32_t max_iter,
                                  double& iterations, double& gap);
