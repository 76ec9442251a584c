// TV inpainting with the observed pixels held fixed: only the region pixels
// change, confined as one vector to a ball around a constant value.
#pragma once

#include <cstdint>

#include "tv/solve_status.h"

// u and f hold M*N doubles, column-major; f is only read. region_idx and
// data_idx hold n_region and n_data 0-based pixel indices; they are only read.
// Every pixel outside region_idx keeps its f value. On solve_ok, u holds the
// last iterate, iterations the number of completed updates and gap the last
// duality gap. On solve_no_memory nothing is written.
solve_status solve_inpaint_fixed(double* u, const double* f,
                                 const std::int32_t* region_idx,
                                 const std::int32_t* data_idx,
                                 double region_radius, double region_centre,
                                 double tol, double L, double eps,
                                 std::int32_t M, std::int32_t N,
                                 std::int32_t n_region, std::int32_t n_data,
                                 std::int32_t max_iter, double& iterations,
                                 double& gap);
