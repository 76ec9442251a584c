// Constrained TV denoising of a volume: among the volumes within distance
// alpha of f, one of least total variation, with voxels of the given size.
#pragma once

#include <cstdint>

#include "tv/solve_frame.h"
#include "tv/solve_status.h"

// u and f hold M*N*P doubles, column-major (voxel (k, j, l) at k + j M +
// l M N); f is only read. spacing holds the voxel's size along rows,
// columns and slices (h_r, h_c, h_s); the differences along an axis are
// weighted by 1 / h (tv/tv_pass3.h). A side of 0 or below makes the volume
// empty. On solve_ok, u holds the last iterate, iterations the number of
// completed updates and gap the last duality gap, as for solve_denoise. On
// solve_no_memory nothing is written.
//
// When max_iter >= 1 and alpha is at least the distance from f to its mean
// c (tv/denoise_constant.h), the ball holds the constant volume c: u = c
// everywhere, iterations = 0 and gap = 0 at once, without work storage. An
// empty volume never takes this path.
solve_status solve_denoise3(double* u, const double* f, double alpha, double tol, double L,
                            double eps, std::int32_t M, std::int32_t N, std::int32_t P,
                            const double spacing[3], std::int32_t max_iter, double& iterations,
                            double& gap, weight_schedule schedule);
